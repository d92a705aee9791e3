#pragma once

#include "engine/Services.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opens addresses with the desktop's handler (xdg-open), started directly (no shell) with the
// address as its single argument. Only http, https, mailto and store ("market:") addresses are
// handed on; anything else is refused and logged.
class DesktopLinkOpener final : public engine::LinkOpener {
public:
    // Starts a program; argv[0] is looked up on PATH. Returns false when it could not start.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    using Logger = std::function<void(const std::string& line)>;

    // Without a launcher the opener spawns the program; without a logger it writes to stderr.
    explicit DesktopLinkOpener(Launcher launcher = {}, Logger logger = {});

    bool open(const std::string& url) override;

    // Why the address must not be opened, or nullopt when it may.
    static std::optional<std::string> refusal(std::string_view url);
    // The default launcher: posix_spawnp without a shell, stdin from /dev/null; the child is
    // reaped in the background.
    static bool spawn(const std::vector<std::string>& argv);

private:
    Launcher launcher_;
    Logger logger_;
};

} // namespace platform
