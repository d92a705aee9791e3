#pragma once

// The `dressup` program: builds the Runtime and the DesktopPlatform from the command line,
// stores the preferences given on it, loads the first scene and runs the game, in a window (real
// time, vsync'd) or headless (simulated time at a fixed step, as fast as the machine allows),
// with or without an input script. Returns the process's exit status: 0 when the game or the
// script ended, 1 when a script expectation failed, 2 for a bad option or a bad script.

#include "platform/AppOptions.h"

#include <filesystem>
#include <functional>
#include <iosfwd>

namespace engine {
class Runtime;
}

namespace platform {

class DesktopApp {
public:
    // Registers the game's components and settings on a new Runtime (before the first scene).
    using GameSetup = std::function<void(engine::Runtime&)>;

    DesktopApp(std::filesystem::path defaultAssets, GameSetup setup);

    // The whole program: parses the arguments (without the program name) and runs.
    int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    int play(const AppOptions& options, std::ostream& err);
    // Prints every stored preference of a data folder, "KEY = VALUE" a line, texts quoted.
    static int printPrefs(const std::filesystem::path& dataDir, std::ostream& out,
                          std::ostream& err);

private:
    std::filesystem::path defaultAssets_;
    GameSetup setup_;
};

} // namespace platform
