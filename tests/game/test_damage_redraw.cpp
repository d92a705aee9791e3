// Drawing only what changed gives, frame for frame, what drawing every frame whole gives: the
// built game runs the same scripted sessions (start to the play scene, then dressing up with
// category and element panels, taps and scrolls) twice, once with --full-redraw, with a
// screenshot after every step, and the screenshots must be identical. Skipped while the
// executable or the content has not been built.

#include "game_fixture.h"
#include "platform/DesktopHost.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::filesystem::path executable() {
    for (auto p : {std::filesystem::path(DRESSUP_BINARY_DIR) / "dressup",
                   std::filesystem::path(DRESSUP_BINARY_DIR) / "app" / "dressup"})
        if (std::filesystem::is_regular_file(p))
            return p;
    return {};
}

// The script with its own screenshots taken out and one after every step, numbered.
std::string everyStepShown(const std::string& name, int& shots) {
    std::ifstream in(std::filesystem::path(DRESSUP_SOURCE_DIR) / "tests" / "scripts" / name);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("screenshot", 0) == 0)
            continue;
        out << line << "\nscreenshot shots/" << shots++ << ".png\n";
    }
    return out.str();
}

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Session {
    const char* script;
    std::vector<std::string> extra;
};

TEST(DamageRedraw, ScriptedSessionsLookTheSameAsWholeFrames) {
    const auto exe = executable();
    if (exe.empty() ||
        !std::filesystem::exists(std::filesystem::path(DRESSUP_ASSET_DIR) / "Resources" / "Odeca"))
        GTEST_SKIP() << "dressup or its content has not been built";
    const Session sessions[] = {
        {"home_to_play.txt", {}},
        {"play_dress.txt",
         {"--start-scene", "ScenaPlay", "--pref-int", "sound=1", "--pref-int", "zvuk=1"}},
    };
    const auto dir = gametest::freshFolder("dressup-damage");
    const auto cwd = std::filesystem::current_path();
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.script);
        int shots = 0;
        const std::string script = everyStepShown(s.script, shots);
        ASSERT_GT(shots, 5);
        for (const char* mode : {"changes", "whole"}) {
            const auto run = dir / s.script / mode;
            std::filesystem::create_directories(run / "shots");
            std::ofstream(run / "script.txt") << script;
            std::vector<std::string> argv{
                exe.string(), "--headless",
                "--assets",   std::filesystem::path(DRESSUP_ASSET_DIR).string(),
                "--data-dir", (run / "data").string(),
                "--seed",     "7",
                "--script",   (run / "script.txt").string()};
            argv.insert(argv.end(), s.extra.begin(), s.extra.end());
            if (std::string(mode) == "whole")
                argv.push_back("--full-redraw");
            std::filesystem::current_path(run);
            std::string output;
            const int rc = platform::runProgram(argv, &output);
            std::filesystem::current_path(cwd);
            ASSERT_EQ(rc, 0) << output;
        }
        for (int i = 0; i < shots; ++i) {
            const std::string name = "shots/" + std::to_string(i) + ".png";
            const std::string changes = bytesOf(dir / s.script / "changes" / name);
            ASSERT_FALSE(changes.empty()) << name;
            EXPECT_TRUE(changes == bytesOf(dir / s.script / "whole" / name))
                << name << " differs from the frame drawn whole";
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
