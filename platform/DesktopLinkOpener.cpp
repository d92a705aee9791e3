#include "platform/DesktopLinkOpener.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {

constexpr std::size_t kMaxLength = 8192;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// The address as it can go into a log line: control bytes shown as \xNN.
std::string printable(std::string_view url) {
    std::string out;
    for (const char ch : url.substr(0, 300)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        } else {
            out += ch;
        }
    }
    if (url.size() > 300) {
        out += "...";
    }
    return out;
}

// A mail address is handed on with its recipient and, at most, a subject and a body: the other
// fields a mail program takes ("attach" adds a local file to the mail, "cc" and "bcc" add
// recipients unseen) are tricks no link of the game needs.
std::optional<std::string> mailRefusal(std::string_view rest) {
    const std::size_t query = rest.find('?');
    if (query == 0) {
        return std::string("mail address has no recipient");
    }
    if (query == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view fields = rest.substr(query + 1);
    while (!fields.empty()) {
        const std::size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        std::string name(field.substr(0, field.find('=')));
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name != "subject" && name != "body") {
            return "mail field '" + printable(name) + "' is not passed on";
        }
        fields = amp == std::string_view::npos ? std::string_view() : fields.substr(amp + 1);
    }
    return std::nullopt;
}

// A store address is a game's page: "details?id=" and the package name, nothing more.
std::optional<std::string> storeRefusal(std::string_view rest) {
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
    }
    constexpr std::string_view kDetails = "details?id=";
    const std::string_view id = rest.substr(std::min(rest.size(), kDetails.size()));
    const bool package = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
    });
    if (!rest.starts_with(kDetails) || !package) {
        return std::string("store address is not a game's page (details?id=PACKAGE)");
    }
    return std::nullopt;
}

struct SpawnActions {
    posix_spawn_file_actions_t actions{};
    bool ready = false;
    SpawnActions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
    ~SpawnActions() {
        if (ready) {
            posix_spawn_file_actions_destroy(&actions);
        }
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

} // namespace

DesktopLinkOpener::DesktopLinkOpener(Launcher launcher, Logger logger, Clock clock)
    : launcher_(launcher ? std::move(launcher) : Launcher(&DesktopLinkOpener::spawn)),
      logger_(logger ? std::move(logger)
                     : Logger([](const std::string& line) { std::cerr << line << '\n'; })),
      clock_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {}

std::optional<std::string> DesktopLinkOpener::refusal(std::string_view url) {
    if (url.empty()) {
        return "empty address";
    }
    if (url.size() > kMaxLength) {
        return "address longer than " + std::to_string(kMaxLength) + " characters";
    }
    if (url.front() == '-') {
        return "address starts with '-'";
    }
    if (std::any_of(url.begin(), url.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c < 0x20 || c == 0x7F;
        })) {
        return "address contains control characters";
    }
    if (url.front() == ' ' || url.back() == ' ') {
        return "address starts or ends with a space";
    }
    struct Allowed {
        std::string_view prefix;
        bool needsHost;
    };
    static constexpr Allowed kAllowed[] = {
        {"https://", true}, {"http://", true}, {"mailto:", false}, {"market:", false}};
    for (const Allowed& a : kAllowed) {
        if (!startsWithNoCase(url, a.prefix)) {
            continue;
        }
        const std::string_view rest = url.substr(a.prefix.size());
        if (rest.empty() ||
            (a.needsHost && (rest.front() == '/' || rest.front() == '?' || rest.front() == '#'))) {
            return "address has nothing after its scheme";
        }
        if (a.prefix == "mailto:") {
            return mailRefusal(rest);
        }
        if (a.prefix == "market:") {
            return storeRefusal(rest);
        }
        return std::nullopt;
    }
    const std::size_t colon = url.find(':');
    const std::string scheme =
        colon == std::string_view::npos ? std::string() : std::string(url.substr(0, colon));
    return scheme.empty() ? std::string("address has no scheme")
                          : "scheme '" + printable(scheme) + "' is not opened";
}

bool DesktopLinkOpener::open(const std::string& url) {
    if (const auto why = refusal(url)) {
        logger_("Link refused (" + *why + "): " + printable(url));
        return false;
    }
    const auto now = clock_();
    if (lastOpened_ && now - *lastOpened_ < kMinInterval) {
        logger_("Link dropped (another was opened less than " +
                std::to_string(kMinInterval.count()) + " ms ago): " + printable(url));
        return false;
    }
    lastOpened_ = now;
    if (!launcher_({"xdg-open", url})) {
        logger_("Link not opened (xdg-open could not be started): " + printable(url));
        return false;
    }
    return true;
}

bool DesktopLinkOpener::spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    SpawnActions files;
    if (!files.ready ||
        posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0) != 0) {
        return false;
    }
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &files.actions, nullptr, args.data(), environ) != 0) {
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace platform
