/*
 * Checks an address, limits how often one is handed on, and starts the desktop's handler for it as
 * a separate process. open() runs the address rules first, then the interval check against
 * lastOpened_, and then the launcher, which is spawn() unless the constructor was given another.
 * Each exit that returns false from open() logs its reason first.
 */
#include "platform/DesktopLinkOpener.h"

#include "platform/LinkRules.h"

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
    return linkRefusal(url);
}

bool DesktopLinkOpener::open(const std::string& url) {
    if (const auto why = refusal(url)) {
        logger_("Link refused (" + *why + "): " + printableLink(url));
        return false;
    }
    const auto now = clock_();
    if (lastOpened_ && now - *lastOpened_ < kMinInterval) {
        logger_("Link dropped (another was opened less than " +
                std::to_string(kMinInterval.count()) + " ms ago): " + printableLink(url));
        return false;
    }
    // Stored before the launch, so a failed start also uses up the interval, while refused and
    // dropped requests leave it unchanged. After an opening at 0 ms, a request at 999 ms is
    // dropped and one at 1000 ms passes.
    lastOpened_ = now;
    if (!launcher_({"xdg-open", url})) {
        logger_("Link not opened (xdg-open could not be started): " + printableLink(url));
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
    // posix_spawnp finds the end of the arguments by this null. The other pointers borrow from
    // argv, which outlives the call.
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
    // waitpid blocks until the handler exits, so it gets its own thread; an unreaped child would
    // stay a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace platform
