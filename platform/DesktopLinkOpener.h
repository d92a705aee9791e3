#pragma once

#include "engine/Services.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opens addresses with the desktop's handler (xdg-open), started directly (no shell) with the
// address as its single argument. Only http, https, mailto and store ("market:") addresses are
// handed on; anything else is refused and logged. At most one address is handed on per
// kMinInterval: a burst of requests (a flood of host messages, a stuck button) starts one
// handler, and the rest are dropped with a log line.
class DesktopLinkOpener final : public engine::LinkOpener {
public:
    // Starts a program; argv[0] is looked up on PATH. Returns false when it could not start.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    using Logger = std::function<void(const std::string& line)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kMinInterval{1000};

    // Without a launcher the opener spawns the program; without a logger it writes to stderr;
    // without a clock it reads the steady clock.
    explicit DesktopLinkOpener(Launcher launcher = {}, Logger logger = {}, Clock clock = {});

    bool open(const std::string& url) override;

    // Why the address must not be opened, or nullopt when it may.
    static std::optional<std::string> refusal(std::string_view url);
    // The default launcher: posix_spawnp without a shell, stdin from /dev/null; the child is
    // reaped in the background.
    static bool spawn(const std::vector<std::string>& argv);

private:
    Launcher launcher_;
    Logger logger_;
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> lastOpened_;
};

} // namespace platform
