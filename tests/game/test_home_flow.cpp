// The built game, run headless from a fresh start: the splash scene, the home scene, a quick
// swipe to Aria, the choice, the loading scene and the play scene with Aria, on a 720 x 1280
// and a 1080 x 2340 screen (tests/scripts/home_to_play.txt; its coordinates are scaled for the
// taller screen).

#include "game_run.h"
#include "home_fixture.h"
#include "platform/DesktopHost.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// The script with the coordinates of its taps and drags scaled from 720 x 1280.
std::string scaledScript(int width, int height) {
    std::ifstream in(std::filesystem::path(DRESSUP_SOURCE_DIR) / "tests" / "scripts" /
                     "home_to_play.txt");
    std::ostringstream out;
    const double sx = width / 720.0, sy = height / 1280.0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        const int points = command == "tap" ? 1 : command == "drag" ? 2 : 0;
        if (points == 0) {
            out << line << "\n";
            continue;
        }
        out << command;
        for (int i = 0; i < points; ++i) {
            double x = 0, y = 0;
            words >> x >> y;
            out << " " << std::lround(x * sx) << " " << std::lround(y * sy);
        }
        std::string rest;
        std::getline(words, rest);
        out << rest << "\n";
    }
    return out.str();
}

struct Screen {
    int width, height;
};

class HomeToPlay : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        exe_ = gametest::dressupExecutable();
        dir_ = gametest::freshFolder("dressup-home-flow");
    }
    void TearDown() override {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    std::filesystem::path exe_, dir_;
};

TEST_P(HomeToPlay, AFreshStartReachesThePlaySceneWithAria) {
    const auto [w, h] = GetParam();
    std::ofstream(dir_ / "s.txt") << scaledScript(w, h);
    const auto shots = dir_ / "shots";
    std::filesystem::create_directories(shots);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(shots);
    const int rc = platform::runProgram(
        {exe_.string(), "--headless", "--size", std::to_string(w) + "x" + std::to_string(h),
         "--assets", std::filesystem::path(DRESSUP_ASSET_DIR).string(), "--data-dir",
         (dir_ / "data").string(), "--host", "record:" + (dir_ / "calls.jsonl").string(), "--seed",
         "7", "--script", (dir_ / "s.txt").string()});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(rc, 0);
    for (const char* shot : {"home_dinah.png", "home_aria.png", "loading.png", "play_aria.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(shots / shot)) << shot;
    std::ifstream calls(dir_ / "calls.jsonl");
    std::stringstream all;
    all << calls.rdbuf();
    EXPECT_NE(all.str().find("ScenaBiranje***Character2"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Screens, HomeToPlay,
                         ::testing::Values(Screen{720, 1280}, Screen{1080, 2340}),
                         [](const auto& c) {
                             return std::to_string(c.param.width) + "x" +
                                    std::to_string(c.param.height);
                         });

} // namespace
