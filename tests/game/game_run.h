#pragma once

// Runs the built game as a player's process would run: headless, with the built content, a data
// folder and the recording host, replaying an input script. The game tests are built after the
// executable and the content, so both are there.

#include "platform/DesktopHost.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace gametest {

inline std::filesystem::path dressupExecutable() {
    return std::filesystem::path(DRESSUP_BINARY_DIR) / "dressup";
}

inline std::filesystem::path builtAssets() {
    return DRESSUP_ASSET_DIR;
}

// The analytics labels in a recording host's call log, in the order they were sent.
inline std::vector<std::string> labelsIn(const std::filesystem::path& calls) {
    std::vector<std::string> out;
    std::ifstream in(calls);
    const std::string marker = R"("method":"callFlurry","args":[")";
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find(marker); at != std::string::npos) {
            const auto from = at + marker.size();
            out.push_back(line.substr(from, line.find('"', from) - from));
        }
    return out;
}

// The host methods in a recording host's call log, in the order they were called.
inline std::vector<std::string> methodsIn(const std::filesystem::path& calls) {
    std::vector<std::string> out;
    std::ifstream in(calls);
    const std::string marker = R"("method":")";
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find(marker); at != std::string::npos) {
            const auto from = at + marker.size();
            out.push_back(line.substr(from, line.find('"', from) - from));
        }
    return out;
}

struct GameRun {
    int exitCode = -1;
    std::string output; // what the game printed (its log and any script failure)
};

// Runs `script` with `dir` as the working folder, so the script's relative screenshot paths
// land inside it; the data folder is dir/data and the host's calls go to dir/calls.jsonl.
inline GameRun runHeadless(const std::filesystem::path& dir, const std::filesystem::path& script,
                           const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{dressupExecutable().string(),
                                  "--headless",
                                  "--assets",
                                  builtAssets().string(),
                                  "--data-dir",
                                  (dir / "data").string(),
                                  "--host",
                                  "record:" + (dir / "calls.jsonl").string(),
                                  "--script",
                                  std::filesystem::absolute(script).string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    GameRun run;
    run.exitCode = platform::runProgram(argv, &run.output);
    std::filesystem::current_path(cwd);
    return run;
}

} // namespace gametest
