// The built game, run headless with the recording host: the splash scene hides the banner and
// opens the home scene after its 2 seconds.

#include "game_fixture.h"
#include "game_run.h"
#include "platform/DesktopHost.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty list and no error, so a caller that relies on its
// contents checks for emptiness first.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        exe_ = gametest::dressupExecutable();
        dir_ = gametest::freshFolder("dressup-e2e");
    }
    // TearDown runs even when SetUp stopped early; dir_ is then still empty and there is no folder
    // to remove.
    void TearDown() override {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    int run(const std::string& script, std::vector<std::string> extra = {}) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(dir_ / "s.txt") << script;
        std::vector<std::string> argv{exe_.string(), "--headless",
                                      "--assets",    gametest::builtAssets().string(),
                                      "--data-dir",  (dir_ / "data").string(),
                                      "--host",      "record:" + (dir_ / "calls.jsonl").string(),
                                      "--script",    (dir_ / "s.txt").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return platform::runProgram(argv);
    }
    std::filesystem::path exe_, dir_;
};

TEST_F(EndToEnd, SplashHidesTheBannerAndOpensTheHomeScene) {
    EXPECT_EQ(run("wait 2.5\nexpect-scene ScenaMain\nexpect-pref brUlaza 1\n"), 0);
    // The record is read after the run has ended. HideBanner has to be its first line, not merely
    // somewhere in it.
    const auto calls = lines(dir_ / "calls.jsonl");
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls.front().find(R"("method":"HideBanner","args":[""])"), std::string::npos)
        << calls.front();
}

TEST_F(EndToEnd, TheSplashSceneIsStillShownBeforeItsTwoSeconds) {
    EXPECT_EQ(run("wait 1.5\nexpect-scene Splash\n"), 0);
    // The same wait with the later scene expected must give exit code 1. This proves that an unmet
    // expectation reaches the exit code, so the zeros in the other tests mean something.
    EXPECT_EQ(run("wait 1.5\nexpect-scene ScenaMain\n"), 1);
}

TEST_F(EndToEnd, TheLoadersWaitForTheHostsContinue) {
    EXPECT_EQ(run("wait 2\nexpect-scene HomeWork\nwait 4\nexpect-scene ScenaMain\n",
                  {"--start-scene", "SplashLoader"}),
              0);
    int asked = 0;
    // Each matching line adds 1, because the comparison is a bool added to an int. The path from
    // SplashLoader through HomeWork to ScenaMain must ask twice.
    for (const auto& line : lines(dir_ / "calls.jsonl"))
        asked += line.find(R"("method":"prikaziContinue","args":[""])") != std::string::npos;
    EXPECT_EQ(asked, 2);
}

TEST_F(EndToEnd, TheLanguageGivenOnTheCommandLineIsStored) {
    EXPECT_EQ(run("frames 2\nexpect-pref jezik local_cz\n", {"--language", "cs_CZ.UTF-8"}), 0);
}

} // namespace
