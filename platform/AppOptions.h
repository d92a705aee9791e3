#pragma once

// The command line of `dressup`. parse() never exits: it returns the options, or a message for a
// bad command line (the app prints it and exits with 2).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

struct AppOptions {
    enum class Command { Play, Prefs, Help };
    Command command = Command::Play;

    bool headless = false;
    int width = 720, height = 1280;
    int fps = 60;                    // headless fixed step
    std::optional<long> frames;      // headless without a script: stop after this many frames
    std::filesystem::path dataDir;   // empty: the XDG default
    std::filesystem::path assetsDir; // empty: the build's asset folder
    std::optional<std::uint64_t> seed;
    std::string startScene = "Splash";
    std::vector<std::pair<std::string, std::int32_t>> prefInts;
    std::vector<std::pair<std::string, std::string>> prefTexts;
    std::string host = "desktop"; // none | desktop | record:FILE
    std::string hostDeny;         // "camera,storage"
    std::optional<std::filesystem::path> pickImage;
    std::optional<std::string> language;
    std::string camera = "auto"; // auto | synthetic | system
    std::optional<std::filesystem::path> script;
    // Headless: the seeded random player plays this long (game seconds) instead of a script.
    std::optional<std::uint64_t> monkey;
    double monkeySeconds = 600;
    unsigned renderThreads = 0;
    bool fullRedraw = false; // draw every frame whole, not only what changed
    // What stands in the ad slots: "none" (nothing: the desktop has no ad network) or
    // "placeholder" (marked boxes where a phone shows its banner and interstitials).
    std::string ads = "none";

    struct Error {
        std::string message;
    };
    static std::variant<AppOptions, Error> parse(const std::vector<std::string>& args);
    static std::string helpText(const std::filesystem::path& defaultAssets);
};

} // namespace platform
