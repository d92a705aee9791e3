/*
 * Turns the game's host calls into desktop actions: log lines, clipboard text, saved pictures, a
 * wallpaper, opened pages and ad placeholders. perform() picks the action by method name; outcomes
 * travel back through sendOutcome() or send(), not through its return value. Saving and wallpaper
 * calls first pass acceptedPhoto(), whose bytes are then looked up with sameContentIn() and, if
 * new, stored by writeWithoutOverwriting(). Helper programs run through runProgram(), which blocks
 * until they exit, so the file chooser gets a thread of its own. That thread shares only atomics
 * with the main one for its state, and the destructor must end it before the members go.
 */
#include "platform/DesktopHost.h"

#include "engine/FileAddress.h"
#include "engine/FileRead.h"
#include "engine/Services.h"
#include "host/HostProtocol.h"
#include "platform/ImageCodecs.h"

#include <SDL.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; runProgram() passes it on so that a helper sees
// the same environment (display, session, PATH) as the game.
extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

// Drops only the line ends a helper prints after its answer. Blanks stay, since a file name may
// end in one.
std::string trimLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// One line for a log file: control characters written as escapes, so a label is one line.
std::string oneLine(const std::string& text) {
    std::string out;
    // Read as unsigned, bytes from 0x80 up are not mistaken for control characters, so UTF-8 text
    // passes unchanged. A tab falls under 0x20 and becomes '?', which matters to
    // appendAnalytics(): it uses a tab as its separator.
    for (unsigned char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f)
            out += '?';
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Current time in UTC to the second. The text has 20 characters plus the terminator, so the buffer
// of 32 holds it; gmtime_r fills a local struct instead of the static one gmtime shares between
// threads.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// Both arguments are taken by value because they are lowered in place. A desktop name can be a
// list such as "ubuntu:GNOME", which is why callers look for a part of it and not for equality.
bool containsIgnoreCase(std::string haystack, std::string needle) {
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (auto* s : {&haystack, &needle})
        for (char& c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return haystack.find(needle) != std::string::npos;
}

// Whether `inner` lies inside `folder` (both canonical), compared name by name.
bool isInside(const fs::path& folder, const fs::path& inner) {
    auto f = folder.begin();
    auto i = inner.begin();
    // Whole names are compared, so /d/photos2/a.png is not inside /d/photos, though a plain text
    // prefix would match.
    for (; f != folder.end(); ++f, ++i) {
        if (f->empty() && std::next(f) == folder.end())
            break; // a trailing separator
        if (i == inner.end() || *f != *i)
            return false;
    }
    // Something must be left after the folder's own names: the folder does not lie inside itself.
    return i != inner.end();
}

} // namespace

// Scales a height chosen by screen size from 160 dpi to the real density. A screen 720 high at 160
// dpi gives 50; one 1280 high at 320 dpi gives 90 * 320 / 160 = 180, then 180 * 0.6 = 108. The cut
// to whole pixels comes before the 0.6, so dense screens can get a fraction: 720 at 300 dpi gives
// 93.75, cut to 93, then 55.8.
float bannerHeightPixels(int screenHeight, float dpi) {
    const int offset = screenHeight <= 400 ? 32 : (screenHeight <= 720 ? 50 : 90);
    float b = std::trunc(dpi * static_cast<float>(offset) / 160.0f);
    if (dpi >= 300)
        b *= 0.6f;
    return b;
}

// The answer is only a proposal: the name is free at the moment of the test and nothing reserves
// it, so writeWithoutOverwriting() still creates the file exclusively.
fs::path uniqueDestination(const fs::path& folder, const fs::path& source) {
    const fs::path name = source.filename();
    fs::path candidate = folder / name;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link counts as a taken name too. The
    // number goes before the last extension: "a.tar.gz" becomes "a.tar (2).gz".
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
        candidate = folder / (name.stem().string() + " (" + std::to_string(n) + ")" +
                              name.extension().string());
    return candidate;
}

fs::path copyWithoutOverwriting(const fs::path& source, const fs::path& folder) {
    std::string data;
    try {
        // The read is capped at the decoders' input limit, so a huge file is refused instead of
        // filling memory.
        data = engine::readRegularFile(source, engine::DecodeLimits().maxInputBytes);
    } catch (const engine::FileReadError& e) {
        // Callers of the copy functions handle a single error type, so the reader's own exception
        // is translated here.
        throw engine::ServiceError(e.what());
    }
    return writeWithoutOverwriting({data.begin(), data.end()}, source, folder);
}

fs::path writeWithoutOverwriting(const std::vector<std::uint8_t>& bytes, const fs::path& source,
                                 const fs::path& folder) {
    std::error_code ec;
    // An error here is not reported at once: without the folder the open below fails and names the
    // reason.
    fs::create_directories(folder, ec);
    // A further round happens only when another process took the name between the test and the
    // open. The bound keeps a steady loser of that race from looping forever.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path target = uniqueDestination(folder, source);
        // O_EXCL: if another process took the name meanwhile, pick the next one.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw engine::ServiceError("cannot create " + target.string() + ": " +
                                       std::strerror(errno));
        }
        bool ok = true;
        const std::uint8_t* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            // write may take fewer bytes than asked, so the loop advances by what was written.
            // With no bytes at all it is skipped and an empty file results.
            const ssize_t written = ::write(fd, p, left);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            p += written;
            left -= static_cast<std::size_t>(written);
        }
        // Some file systems report a failed write only at close, so its result decides over
        // success as well.
        if (::close(fd) != 0)
            ok = false;
        if (!ok) {
            // A half-written picture must not stay behind under a name that looks like a finished
            // copy.
            fs::remove(target, ec);
            throw engine::ServiceError("cannot write " + target.string());
        }
        return target;
    }
    throw engine::ServiceError("no free file name in " + folder.string());
}

std::optional<fs::path> sameContentIn(const fs::path& folder,
                                      const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // A missing folder sets ec at once, the loop does not run and the answer is "none". A later
    // error on a single entry only skips that entry, because a successful increment clears ec
    // again.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Only files of the same size are read, and only regular files (no links followed).
        const fs::file_status status = it->symlink_status(ec);
        if (ec || !fs::is_regular_file(status))
            continue;
        // The size test spares reading most files: only one with an equal byte count can match.
        const auto size = it->file_size(ec);
        if (ec || size != bytes.size())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::vector<std::uint8_t> other{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        if (other == bytes)
            return it->path();
    }
    return std::nullopt;
}

// Tests the PATH folders in order. A name with a slash is refused because it would be a path, not
// something to look up.
bool programExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.find('/') != std::string::npos)
        return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // By convention an empty PATH entry means the current directory; it is passed over here.
        if (!dir.empty()) {
            const fs::path candidate = fs::path(std::string(dir)) / name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return true;
        }
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

// Blocks until the program exits, so a slow helper holds up the calling thread. The result is -1
// also when a signal ended the program, which callers treat like any other failure.
int runProgram(const std::vector<std::string>& argv, std::string* output,
               const std::function<void(pid_t)>& onStart) {
    if (argv.empty())
        return -1;
    int pipeFds[2] = {-1, -1};
    // With O_CLOEXEC neither pipe end leaks into the child, or into another program started
    // meanwhile. The copy that dup2 makes as standard output does not carry the flag and stays
    // open.
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input comes from /dev/null, so a helper that asks a question gets end of file instead of
    // waiting on the game's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> args;
    // The pointers refer to the strings in argv, which must stay unchanged until the spawn below
    // returns.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading: while it is open the pipe never
    // reports end of file and the loop below would hang.
    if (output)
        ::close(pipeFds[1]);
    if (rc != 0) {
        if (output)
            ::close(pipeFds[0]);
        return -1;
    }
    // Called on this thread before the output is read, so another thread can learn the id while
    // the program still runs.
    if (onStart)
        onStart(pid);
    // Reading comes before waiting: a program that fills the pipe would block on its output while
    // the parent waited for its exit.
    if (output) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                output->append(buffer, static_cast<std::size_t>(n));
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
            if (output->size() > (1u << 20))
                break; // nothing we run says that much
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    // Collects the exit status, without which the child would remain a zombie. Only an interrupted
    // wait is repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The parameter is moved into the base first, so the two links are read from the stored options
// and not from the moved-from argument.
DesktopHost::DesktopHost(HostOptions options)
    : HostAnswers(std::move(options)), socialPage_(this->options().socialPage),
      developerPage_(this->options().developerPage) {}

void DesktopHost::setLinks(std::string socialPage, std::string developerPage) {
    socialPage_ = std::move(socialPage);
    developerPage_ = std::move(developerPage);
}

void DesktopHost::setPhotoFolder(fs::path folder) {
    photoFolder_ = std::move(folder);
}

// Checks a path given by the game and returns the bytes that were checked. Callers store these
// bytes instead of opening the path again, so a file changed in between cannot slip in.
DesktopHost::Photo DesktopHost::acceptedPhoto(const std::string& path,
                                              std::string_view purpose) const {
    // Logs the refusal and returns the exception instead of throwing it, so that each check reads
    // as "throw refuse(...)".
    auto refuse = [&](const std::string& why) {
        const std::string line =
            std::string(purpose) + " refused for '" + oneLine(path) + "': " + why;
        log(engine::LogLevel::Warning, "host: " + line);
        return engine::ServiceError(line);
    };
    if (path.empty())
        throw refuse("no picture path given");
    std::error_code ec;
    // Resolves links and ".." before the folder test, which compares names only. A link inside the
    // photo folder that points elsewhere is thus judged by its target.
    const fs::path file = fs::canonical(fs::path(path), ec);
    if (ec)
        throw refuse("no such file");
    if (!fs::is_regular_file(file, ec))
        throw refuse("not a regular file");
    // The weak form accepts a folder that does not exist yet. Both sides need the same canonical
    // form for isInside() to compare them.
    const fs::path folder =
        fs::weakly_canonical(photoFolder_.empty() ? options().dataDir : photoFolder_, ec);
    if (ec || folder.empty() || !isInside(folder, file))
        throw refuse("not one of the game's photos (they live in " + folder.string() + ")");
    const engine::DecodeLimits limits;
    Photo photo{file, {}};
    try {
        const std::string data = engine::readRegularFile(file, limits.maxInputBytes);
        photo.bytes.assign(data.begin(), data.end());
    } catch (const engine::FileReadError& e) {
        throw refuse(e.what());
    }
    try {
        // The decoded picture is thrown away; only whether decoding succeeds within the limits
        // matters.
        ImageCodecs().decode(photo.bytes, file.string(), limits);
    } catch (const std::exception& e) {
        throw refuse(std::string("not a picture: ") + e.what());
    }
    return photo;
}

DesktopHost::~DesktopHost() {
    shutdown();
    // The thread uses this object, and destroying a std::thread that is still joinable terminates
    // the process. Ending the chooser first keeps the join from waiting for the user to close it.
    if (picker_.joinable()) {
        // Zero means that no chooser is running; kill with pid 0 would signal the game's own
        // process group.
        if (const pid_t pid = pickerPid_.load(); pid > 0)
            ::kill(pid, SIGTERM);
        picker_.join();
    }
}

void DesktopHost::installed() {
    const std::string language = configuredLanguage().value_or(desktopLanguage());
    log(engine::LogLevel::Info, "host: language " + language);
    send(options().receivers.splash, game::hostcallback::kLanguage, language);
}

AdView DesktopHost::adView() const {
    std::lock_guard lock(adMutex_);
    AdView view = ads_;
    if (view.interstitialShown && now().time >= view.interstitialEndsAt)
        view.interstitialShown = false;
    return view;
}

// Tries xdg-user-dir, then $HOME/Pictures, then a folder beside the game's data when HOME is unset
// or empty. The folder may not exist yet; writeWithoutOverwriting() creates it.
fs::path DesktopHost::picturesFolder() const {
    std::string out;
    if (programExists("xdg-user-dir") && runProgram({"xdg-user-dir", "PICTURES"}, &out) == 0) {
        const fs::path folder = trimLine(out);
        const char* home = std::getenv("HOME");
        // xdg-user-dir answers $HOME itself when no Pictures folder is configured.
        if (folder.is_absolute() && !(home && folder == fs::path(home)))
            return folder;
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / "Pictures";
    return options().dataDir / "Pictures";
}

std::optional<engine::HostValue> DesktopHost::perform(std::string_view method,
                                                      const std::vector<std::string>& args) {
    // Only the first argument is used, and a missing one counts as an empty text. A method that
    // matches no branch does nothing here.
    const std::string arg = args.empty() ? std::string() : args.front();
    if (method == game::hostmethod::kCallFlurry) {
        appendAnalytics(arg);
    } else if (method == game::hostmethod::kShare) {
        // An empty result means a run without a clipboard, so no outcome is sent. Only a real
        // attempt reports copied or failed.
        if (const auto copied = toClipboard(arg, "share text"))
            sendOutcome(method, *copied ? game::hostoutcome::kCopied : game::hostoutcome::kFailed);
    } else if (method == game::hostmethod::kSharePhoto) {
        toClipboard(arg, "picture path");
    } else if (method == game::hostmethod::kSaveToGallery) {
        saveToGallery(arg);
    } else if (method == game::hostmethod::kWallpaper) {
        setWallpaper(arg);
    } else if (method == game::hostmethod::kRate) {
        // On the phone the host asks for a rating in its own way; the game then opens the
        // store page itself, so here a second copy of that page would only be in the way.
        log(engine::LogLevel::Info, "host: rating asked for " + arg + " (the game opens the page)");
    } else if (method == game::hostmethod::kOpenFacebook) {
        openLink(socialPage_, "social page");
    } else if (method == game::hostmethod::kMoreGames) {
        openLink(developerPage_, "developer page");
    } else if (method == game::hostmethod::kShowBanner || method == game::hostmethod::kHideBanner) {
        std::lock_guard lock(adMutex_);
        // One assignment serves both calls: true for show, false for hide.
        ads_.bannerShown = method == game::hostmethod::kShowBanner;
    } else if (method == game::hostmethod::kInterstitial) {
        std::lock_guard lock(adMutex_);
        ads_.interstitialShown = true;
        ads_.interstitialPlacement = arg;
        // A second interstitial before the first has ended replaces its placement and starts the
        // time anew.
        ads_.interstitialEndsAt = now().time + kInterstitialSeconds;
    } else if (method == game::hostmethod::kFaceLike) {
        log(engine::LogLevel::Info, "host: FaceLike " + oneLine(arg));
    }
    return std::nullopt;
}

void DesktopHost::appendAnalytics(const std::string& label) {
    std::error_code ec;
    fs::create_directories(options().dataDir, ec);
    // One write(2) of the whole line to a file opened for appending: a full disk or a removed
    // folder is an error the caller logs, never a line lost without a word.
    // Only to a regular file, opened without waiting: a FIFO or a device there is refused.
    engine::appendToFile(analyticsLog(), utcStamp() + '\t' + oneLine(label) + '\n');
}

std::optional<bool> DesktopHost::toClipboard(const std::string& text, std::string_view what) {
    // SDL's clipboard belongs to its video part, so an interactive run in which that was not
    // started is treated like a headless one.
    if (!options().interactive || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        log(engine::LogLevel::Info,
            "host: no clipboard in this run; the " + std::string(what) + " is: " + oneLine(text));
        return std::nullopt;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        log(engine::LogLevel::Warning,
            std::string("host: the clipboard refused the text: ") + SDL_GetError());
        return false;
    }
    log(engine::LogLevel::Info,
        "host: the " + std::string(what) + " is on the clipboard: " + oneLine(text));
    return true;
}

void DesktopHost::saveToGallery(const std::string& path) {
    // The check comes before the headless test, so a bad path fails in the same way in both kinds
    // of run.
    const Photo photo = acceptedPhoto(path, "saving to the Pictures folder");
    const fs::path& picture = photo.path;
    if (!options().interactive) {
        log(engine::LogLevel::Info,
            "host: headless run; " + picture.string() + " is not copied to the Pictures folder");
        return;
    }
    try {
        const fs::path folder = picturesFolder();
        // Saving the same picture twice gives one file, and the game hears "saved" both times.
        if (const auto copy = sameContentIn(folder, photo.bytes)) {
            log(engine::LogLevel::Info, "host: the picture is already saved as " + copy->string());
        } else {
            const fs::path saved = writeWithoutOverwriting(photo.bytes, picture, folder);
            log(engine::LogLevel::Info, "host: picture saved as " + saved.string());
        }
    } catch (const engine::ServiceError& e) {
        log(engine::LogLevel::Warning,
            std::string("host: the picture could not be saved: ") + e.what());
        // Logged here for the reader of the log, then passed on so that the call itself fails and
        // the line that reports success is not reached.
        throw;
    }
    sendOutcome(game::hostmethod::kSaveToGallery, game::hostoutcome::kSaved);
}

void DesktopHost::setWallpaper(const std::string& path) {
    const Photo photo = acceptedPhoto(path, "the wallpaper");
    const fs::path& picture = photo.path;
    if (!options().interactive) {
        log(engine::LogLevel::Info, "host: headless run; the wallpaper is not changed");
        return;
    }
    const char* desktopEnv = std::getenv("XDG_CURRENT_DESKTOP");
    const std::string desktop = desktopEnv ? desktopEnv : "";
    // The game overwrites nothing, but keep a copy the wallpaper can rely on (one per picture).
    const fs::path keptFolder = options().dataDir / "Wallpapers";
    // The copy is made before the desktop is examined, so it exists even where no wallpaper can be
    // set; the last log line tells the user where it lies.
    const auto already = sameContentIn(keptFolder, photo.bytes);
    const fs::path kept =
        already ? *already : writeWithoutOverwriting(photo.bytes, picture, keptFolder);
    // A desktop of this family without gsettings falls through to the next test, and from there to
    // "unsupported".
    if ((containsIgnoreCase(desktop, "gnome") || containsIgnoreCase(desktop, "unity") ||
         containsIgnoreCase(desktop, "budgie")) &&
        programExists("gsettings")) {
        // The URI holds no quote or blank (percent-encoded), so it is one quoted string value.
        const std::string value = "'" + engine::fileAddress(kept) + "'";
        int rc =
            runProgram({"gsettings", "set", "org.gnome.desktop.background", "picture-uri", value});
        // The dark variant's status is not looked at: a desktop that lacks this key still counts
        // as set when the first call worked.
        runProgram({"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", value});
        if (rc == 0)
            log(engine::LogLevel::Info, "host: wallpaper set to " + kept.string());
        else
            log(engine::LogLevel::Warning, "host: gsettings could not set the wallpaper");
        sendOutcome(game::hostmethod::kWallpaper,
                    rc == 0 ? game::hostoutcome::kWallpaperSet : game::hostoutcome::kFailed);
        return;
    }
    if (containsIgnoreCase(desktop, "kde") && programExists("plasma-apply-wallpaperimage")) {
        const bool set = runProgram({"plasma-apply-wallpaperimage", kept.string()}) == 0;
        if (set)
            log(engine::LogLevel::Info, "host: wallpaper set to " + kept.string());
        else
            log(engine::LogLevel::Warning, "host: plasma-apply-wallpaperimage failed");
        sendOutcome(game::hostmethod::kWallpaper,
                    set ? game::hostoutcome::kWallpaperSet : game::hostoutcome::kFailed);
        return;
    }
    log(engine::LogLevel::Warning,
        "host: this desktop (" + (desktop.empty() ? std::string("unknown") : desktop) +
            ") offers no way to set the wallpaper; the picture is kept at " + kept.string());
    sendOutcome(game::hostmethod::kWallpaper, game::hostoutcome::kUnsupported);
}

void DesktopHost::openLink(const std::string& url, std::string_view what) {
    if (url.empty()) {
        log(engine::LogLevel::Warning, "host: no " + std::string(what) + " configured");
        return;
    }
    // Scripted and headless runs only log the address, so no browser opens during them.
    if (!options().interactive || !options().links) {
        log(engine::LogLevel::Info, "host: would open the " + std::string(what) + " " + url);
        return;
    }
    if (options().links->open(url))
        log(engine::LogLevel::Info, "host: opened the " + std::string(what) + " " + url);
}

// True means that a chooser is open and the answer will come later by callback; false leaves the
// pick to the caller.
bool DesktopHost::pickInteractively() {
    if (!options().interactive)
        return false;
    std::vector<std::string> argv;
    if (programExists("zenity")) {
        argv = {"zenity", "--file-selection", "--title=Choose a picture",
                "--file-filter=Pictures | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG"};
    } else if (programExists("kdialog")) {
        const char* home = std::getenv("HOME");
        argv = {"kdialog", "--getopenfilename", home ? home : ".", "*.png *.jpg *.jpeg|Pictures"};
    } else {
        return false;
    }
    std::lock_guard lock(pickerMutex_);
    // exchange tests and sets in one step, so a second request during an open chooser starts
    // nothing and is still answered with true.
    if (picking_.exchange(true)) {
        log(engine::LogLevel::Info, "host: a file chooser is already open");
        return true;
    }
    // A finished thread stays joinable, and assigning over a joinable std::thread terminates the
    // process. The wait is short, since picking_ is cleared as that thread's last step.
    if (picker_.joinable())
        picker_.join();
    // argv is captured by copy because the local one is gone when this method returns. The id
    // stored through onStart is what lets the destructor end the chooser.
    picker_ = std::thread([this, argv] {
        std::string out;
        const int rc = runProgram(argv, &out, [this](pid_t pid) { pickerPid_ = pid; });
        // Once runProgram() has collected the child, the system may give its id to another
        // process, so it is forgotten at once.
        pickerPid_ = 0;
        // Cancelled (or failed): the game still hears that the pick has ended.
        const std::string path = rc == 0 ? trimLine(out) : std::string();
        send(options().receivers.messenger, game::hostcallback::kPickedPicture, path);
        picking_ = false;
    });
    return true;
}

} // namespace platform
