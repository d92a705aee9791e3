#pragma once

// The `dressup` command line: what the app is asked to do, parsed and checked, and the help text
// that documents it. The app wires the platform; everything here is plain data.
//
//   dressup [options]                 the game (in a window, or --headless)
//   dressup prefs --data-dir DIR      prints every stored preference, "key = value" per line
//   dressup --help

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Preferences;

struct LaunchOptions {
    enum class Command { Play, PrintPrefs, Help };
    Command command = Command::Play;

    bool headless = false;
    int width = 720;
    int height = 1280;
    double fps = 60;       // headless frames per simulated second
    std::string dataDir;   // persistent data folder ("" : the default)
    std::string assetsDir; // built content ("" : the one beside the executable)
    std::optional<std::uint32_t> seed;
    std::string startScene = "Splash";
    std::vector<std::pair<std::string, std::int32_t>> prefInts; // in the order given
    std::vector<std::pair<std::string, std::string>> prefTexts;
    std::string host = "desktop"; // none | desktop | record:FILE
    std::string hostDeny;         // permissions the desktop host refuses ("camera,storage")
    std::string pickImage;        // the picture the desktop host's picker answers with
    std::string language;         // the language the host reports
    std::string script;           // headless command script
};

struct CommandLineResult {
    std::optional<LaunchOptions> options; // empty on error
    std::string error;                    // "--size: expected WxH, found 12"
};

CommandLineResult parseCommandLine(const std::vector<std::string>& args);
CommandLineResult parseCommandLine(int argc, const char* const* argv);

std::string helpText();

// Stores the --pref-int and --pref-text values (texts after ints, each in the order given).
void storeLaunchPreferences(const LaunchOptions& options, Preferences& prefs);
// Every stored key and value, one "key = value" line each, in key order.
std::string describePreferences(const Preferences& prefs);

} // namespace engine
