/*
 * Answers the calls a game makes to its host, and maps locale names to the game's own language
 * names. A call is checked for a known method, the right number of arguments and text arguments;
 * answer() then gives the standard reply, perform() lets a derived host add to it, and
 * recordCall() is told how it ended. Replies that are not return values go through send() to the
 * sink installed with setSink(). The sink and the stopped flag share one mutex, and shutdown()
 * ends delivery for good.
 */
#include "platform/HostAnswers.h"

#include "engine/Services.h"
#include "host/HostProtocol.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

struct LanguageMapping {
    std::string_view iso; // ISO 639-1 (and the old "in" for Indonesian)
    std::string_view game;
};

// The game's 25 languages by the locale's language code.
constexpr std::array<LanguageMapping, 26> kLanguages{{
    {"en", "local_en"}, {"bg", "local_bl"}, {"cs", "local_cz"}, {"de", "local_de"},
    {"el", "local_el"}, {"fr", "local_fr"}, {"hr", "local_hr"}, {"hu", "local_hu"},
    {"nl", "local_nl"}, {"pl", "local_pl"}, {"ru", "local_ru"}, {"sr", "local_sr"},
    {"sv", "local_sw"}, {"ar", "local_ar"}, {"es", "local_es"}, {"it", "local_it"},
    {"pt", "local_pt"}, {"ro", "local_ro"}, {"tr", "local_tr"}, {"id", "local_in"},
    {"in", "local_in"}, {"ko", "local_ko"}, {"ms", "local_ms"}, {"th", "local_th"},
    {"vi", "local_vi"}, {"zh", "local_zh"},
}};

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::optional<std::string> knownGameLanguage(std::string_view localeOrCode) {
    const std::string text = lower(localeOrCode);
    // Game names are tried before the text is cut, because cutting "local_de" at the underscore
    // would leave "local", which matches nothing.
    for (const auto& l : kLanguages)
        if (text == l.game)
            return std::string(l.game);
    // "de_DE.UTF-8@euro", "pt-BR", "sr@latin": the language is what comes before the first
    // separator.
    const std::string code = text.substr(0, text.find_first_of("_-.@"));
    // "pt-BR" arrives here as "pt" and gives "local_pt". Text without a separator stays whole,
    // since find_first_of() then returns npos.
    for (const auto& l : kLanguages)
        if (code == l.iso)
            return std::string(l.game);
    return std::nullopt;
}

std::string languageTag(std::string_view gameLanguageName) {
    const std::string name = lower(gameLanguageName);
    // The first match wins, so "local_in" gives "id" only because that entry stands before "in" in
    // the table.
    for (const auto& l : kLanguages)
        if (name == l.game)
            return std::string(l.iso);
    return "en";
}

std::string gameLanguage(std::string_view localeOrCode) {
    return knownGameLanguage(localeOrCode).value_or("local_en");
}

std::string desktopLanguage(const std::function<const char*(const char*)>& getenv) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv ? getenv(name) : std::getenv(name);
        // The first variable that is set and not empty decides, even if the game lacks its
        // language: LC_ALL "C" with LANG "de_DE" gives "local_en", not "local_de".
        if (value && *value)
            return gameLanguage(value);
    }
    return "local_en";
}

std::set<std::string> parseDenyList(std::string_view list) {
    std::set<std::string> kinds;
    // Needed because the loop below would read "" as one empty kind and throw.
    if (list.empty())
        return kinds; // nothing denied
    std::size_t start = 0;
    // The <= makes a trailing comma count: for "camera," start becomes 7, equal to the size, so an
    // empty last kind is read and refused. For "camera" start also becomes 7, but the size is 6
    // and the loop ends.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string kind(list.substr(start, end - start));
        // Spaces are not trimmed and case counts, so " storage" and "Camera" are refused too.
        if (kind != "camera" && kind != "storage")
            throw std::invalid_argument("--host-deny: unknown permission \"" + kind +
                                        "\" (expected camera, storage)");
        kinds.insert(kind);
        start = end + 1;
    }
    return kinds;
}

HostAnswers::HostAnswers(HostOptions options) : options_(std::move(options)) {}

HostAnswers::~HostAnswers() {
    // A derived class's members are already gone when this runs, so a derived host whose sends or
    // sink depend on them has to call shutdown() in its own destructor.
    shutdown();
}

std::optional<int> HostAnswers::argumentCount(std::string_view method) {
    for (const auto& m : game::kHostMethods)
        if (m.name == method)
            return m.arguments;
    return std::nullopt;
}

void HostAnswers::setSink(Sink sink) {
    // Read before the move below, which leaves the parameter in an unspecified state.
    const bool installing = static_cast<bool>(sink);
    {
        // The lock ends with this block, so installed() may call send(), which takes the same
        // non-recursive mutex.
        std::lock_guard lock(sinkMutex_);
        sink_ = std::move(sink);
    }
    // Taking the sink away (the runtime going, or another host coming) installs nothing.
    if (installing)
        installed();
}

void HostAnswers::setClock(HostClock clock) {
    options_.clock = std::move(clock);
}

HostClockReading HostAnswers::now() const {
    return options_.clock ? options_.clock() : HostClockReading{};
}

void HostAnswers::send(const std::string& object, std::string_view message,
                       const std::string& arg) {
    // The sink runs with the mutex held: it must not call send(), setSink() or shutdown() on the
    // same thread. In return, no call into it can still be running once shutdown() has returned.
    std::lock_guard lock(sinkMutex_);
    if (sink_ && !stopped_)
        sink_(object, std::string(message), arg);
}

void HostAnswers::sendOutcome(std::string_view method, std::string_view outcome) {
    send(options_.receivers.messenger, game::hostcallback::kActionOutcome,
         std::string(method) + ":" + std::string(outcome));
}

void HostAnswers::shutdown() {
    std::lock_guard lock(sinkMutex_);
    // Nothing resets this flag, so a sink installed later receives no messages either.
    stopped_ = true;
    sink_ = nullptr;
}

void HostAnswers::log(engine::LogLevel level, std::string_view text) const {
    if (options_.log)
        options_.log(level, text);
    else
        std::cerr << "host: " << text << '\n';
}

std::optional<std::string> HostAnswers::configuredLanguage() const {
    if (!options_.language)
        return std::nullopt;
    // Asks knownGameLanguage() rather than gameLanguage(), whose fallback would hide the unknown
    // code that the warning has to name.
    if (auto known = knownGameLanguage(*options_.language))
        return known;
    log(engine::LogLevel::Warning,
        "host: language \"" + *options_.language + "\" is not known; using local_en");
    return std::string("local_en");
}

std::optional<engine::HostValue> HostAnswers::call(std::string_view method,
                                                   const std::vector<engine::HostValue>& args) {
    std::optional<engine::HostValue> result;
    try {
        const auto expected = argumentCount(method);
        if (!expected)
            throw engine::ServiceError("host: no method " + std::string(method));
        if (static_cast<int>(args.size()) != *expected)
            throw engine::ServiceError("host: " + std::string(method) + " takes " +
                                       std::to_string(*expected) + " argument(s), got " +
                                       std::to_string(args.size()));
        std::vector<std::string> texts;
        for (const auto& a : args) {
            if (!std::holds_alternative<std::string>(a))
                throw engine::ServiceError("host: " + std::string(method) +
                                           " takes text arguments only");
            texts.push_back(std::get<std::string>(a));
        }
        // The standard answer comes first, so its messages and grants stand even if perform() then
        // refuses the call by throwing. A value from perform() replaces the standard one; an empty
        // result leaves it alone.
        result = answer(method, texts);
        if (auto own = perform(method, texts))
            result = own;
    } catch (const std::exception& e) {
        const std::string what = e.what();
        recordCall(method, args, std::nullopt, &what);
        throw;
    }
    // Kept outside the try block, so an exception from the recorder is not recorded as a second,
    // refused call.
    recordCall(method, args, result, nullptr);
    return result;
}

std::optional<engine::HostValue> HostAnswers::answer(std::string_view method,
                                                     const std::vector<std::string>& args) {
    (void)args;
    const HostReceivers& to = options_.receivers;
    if (method == game::hostmethod::kRequestCamera) {
        if (denied("camera")) {
            send(to.facade, game::hostcallback::kCameraPermission, "false");
        } else {
            cameraGranted_ = true;
            send(to.facade, game::hostcallback::kCameraPermission, "true");
            send(to.playController, game::hostcallback::kCameraPermission, "true");
        }
    } else if (method == game::hostmethod::kRequestStorage) {
        if (denied("storage")) {
            send(to.facade, game::hostcallback::kGalleryPermission, "false");
        } else {
            storageGranted_ = true;
            send(to.facade, game::hostcallback::kGalleryPermission, "true");
        }
    } else if (method == game::hostmethod::kRequestReadWrite) {
        // A refusal sends no message here, unlike the camera and storage requests.
        if (!denied("storage")) {
            storageGranted_ = true;
            send(to.playController, game::hostcallback::kReadWritePermission, "true");
        }
    } else if (method == game::hostmethod::kHasCamera) {
        // False until a camera request has been granted, even when the camera is not on the deny
        // list.
        return engine::HostValue(cameraGranted_ && !denied("camera"));
    } else if (method == game::hostmethod::kHasReadWrite) {
        return engine::HostValue(storageGranted_ && !denied("storage"));
    } else if (method == game::hostmethod::kShowContinue) {
        send(to.loader, game::hostcallback::kContinue, "");
    } else if (method == game::hostmethod::kPickImage) {
        if (pickInteractively())
            return std::nullopt;
        if (options_.pickImage)
            send(to.messenger, game::hostcallback::kPickedPicture, options_.pickImage->string());
        else
            log(engine::LogLevel::Warning,
                "host: pickImage: no picture to pick (give one with --pick-image FILE)");
    }
    // Known methods without a branch above also end here, with no standard answer, and are left to
    // perform().
    return std::nullopt;
}

std::optional<engine::HostValue> HostAnswers::perform(std::string_view,
                                                      const std::vector<std::string>&) {
    return std::nullopt;
}

void HostAnswers::recordCall(std::string_view, const std::vector<engine::HostValue>&,
                             const std::optional<engine::HostValue>&, const std::string*) {}

} // namespace platform
