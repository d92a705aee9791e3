// The home screen's buttons and dialogs played through by the built game
// (tests/scripts/home_dialogs.txt): every dialog opens and closes by its button and by the back
// key, the switches are stored, the links and dialogs report their labels, and the quit
// dialog's yes ends the game normally.

#include "game_fixture.h"
#include "game_run.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

TEST(HomeScript, EveryDialogOpensAndClosesAndQuitEndsTheGame) {
    const auto dir = gametest::freshFolder("dressup-home-dialogs");
    const auto run = gametest::runHeadless(
        dir, std::filesystem::path(DRESSUP_SOURCE_DIR) / "tests/scripts/home_dialogs.txt",
        {"--start-scene", "ScenaMain", "--seed", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto labels = gametest::labelsIn(dir / "calls.jsonl");
    for (const char* label :
         {"ScenaBiranje***btnAbout", "about***linkSite", "ScenaBiranje***btnSoundSettings",
          "settingmenu***dugmeMusic", "settingmenu***dugmeSound", "ScenaBiranje***btnShare",
          "ScenaBiranje***btnRateMain", "ScenaBiranje***btnMoreGames",
          "ScenaBiranje***btnCloseMoreGames", "ScenaBiranje***Quit"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
    EXPECT_EQ(labels.back(), "ScenaBiranje***Quit");
    for (const char* shot :
         {"00-home.png", "03-about.png", "04-settings.png", "06-more-games.png", "07-quit.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "home-dialogs" / shot)) << shot;
    std::filesystem::remove_all(dir);
}

// The links' interval counts game time in a headless run, however fast the run goes: a link
// 1.2 s after the last one opens, one 0.3 s after that is dropped, on every run alike (a
// script or a random player's seed plays the same game again).
TEST(HomeScript, LinksAreSpacedInGameTime) {
    const auto dir = gametest::freshFolder("dressup-home-links");
    std::ofstream(dir / "links.txt") << "wait 4\n"
                                        "expect-scene ScenaMain\n"
                                        "tap-object Canvas/Buttons/btnSettings\n"
                                        "wait 0.6\n"
                                        "tap-object Canvas/Buttons/DugmiciDesno/btnAbout\n"
                                        "wait 0.6\n"
                                        "expect-active Canvas/AboutDialog\n"
                                        "tap-object Canvas/AboutDialog/btnSajt\n"
                                        "wait 1.2\n"
                                        "tap-object Canvas/AboutDialog/btnPrivatnost\n"
                                        "wait 0.3\n"
                                        "tap-object Canvas/AboutDialog/btnDrugeIgre\n"
                                        "wait 0.3\n";
    const auto run = gametest::runHeadless(dir, dir / "links.txt",
                                           {"--start-scene", "ScenaMain", "--seed", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The recording lists the addresses the link opener let through.
    std::vector<std::string> links;
    std::ifstream calls(dir / "calls.jsonl");
    const std::string marker = R"("link":")";
    for (std::string line; std::getline(calls, line);)
        if (auto at = line.find(marker); at != std::string::npos)
            links.push_back(line.substr(at + marker.size(),
                                        line.find('"', at + marker.size()) - at - marker.size()));
    ASSERT_EQ(links.size(), 2u) << run.output;
    EXPECT_NE(links[0], links[1]); // the site, then the privacy page; the store page is dropped
    std::filesystem::remove_all(dir);
}
