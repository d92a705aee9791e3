// The home screen's buttons and dialogs played through by the built game
// (tests/scripts/home_dialogs.txt): every dialog opens and closes by its button and by the back
// key, the switches are stored, the links and dialogs report their labels, and the quit
// dialog's yes ends the game normally.

#include "game_fixture.h"
#include "game_run.h"

#include <algorithm>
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
