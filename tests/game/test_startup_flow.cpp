// The start of the game: the splash scene's counting of starts, its banner and picture, and the
// order of scenes and waits from the splash scene through the loading scene.

#include "core/LoadingScript.h"
#include "core/PrefKeys.h"
#include "core/Splash.h"
#include "engine/Preferences.h"
#include "engine/TextMesh.h"
#include "game_fixture.h"
#include "home/GlavnaBiranje.h"

#include <gtest/gtest.h>

using gametest::Game;
using gametest::GameOptions;

namespace {

// ---- Starts counted across runs -----------------------------------------------------------------

class StartCount : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the folder made here belongs to one test
    // and lives until the destructor. Within that test it outlasts the single Game objects, which
    // is how one run's preferences reach the next.
    StartCount() : data_(gametest::freshFolder("dressup-starts")) {}
    ~StartCount() override {
        // The error_code overload reports a failed removal instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    // One run of the app: the splash scene until the home scene has opened.
    void runOnce() {
        // The Game is local, so it is destroyed when this method returns. What the next run knows
        // of this one comes from the folder, as it would after a real restart.
        GameOptions o;
        o.persistentPrefs = true;
        o.dataDir = data_;
        Game game(o);
        game.load("Splash");
        game.framesUntilScene("ScenaMain", 300);
        // A failed ASSERT leaves only this method; the calling test goes on with its next step.
        ASSERT_EQ(game.scene(), "ScenaMain");
    }
    // Opens the preferences file on its own, without a Game. The test calls it between runs, when
    // the Game that wrote the file is gone, so it sees what was really stored.
    engine::Preferences store() const {
        return engine::Preferences(data_ / "preferences.sqlite3", nullptr);
    }
    std::filesystem::path data_;
};

// `started` carries on through the list, so the entries 1, 2, 3 and 5 take five runs in all: one
// each for the first three, then two before the last check.
TEST_F(StartCount, CountsEveryStartAndMarksTheFirstStartAd) {
    struct Expect {
        int afterStarts;
    };
    int started = 0;
    for (Expect e : {Expect{1}, Expect{2}, Expect{3}, Expect{5}}) {
        while (started < e.afterStarts) {
            runOnce();
            ++started;
        }
        engine::Preferences prefs = store();
        // The default of -1 sets a missing key apart from a stored count, which is at least 1
        // here.
        EXPECT_EQ(prefs.getInt(game::prefkey::kStartCount, -1), e.afterStarts)
            << "after start " << e.afterStarts;
        EXPECT_EQ(prefs.getString(game::prefkey::kFirstStartAd), "Yes");
        // The splash scene writes nothing else; the language comes from the host only.
        EXPECT_FALSE(prefs.hasKey(game::prefkey::kLanguage));
    }
}

TEST_F(StartCount, FreshStoreStartsAtOne) {
    GameOptions o;
    o.persistentPrefs = true;
    o.dataDir = data_;
    Game game(o);
    // This check has to come before the scene is loaded, because the splash scene writes the key;
    // one frame later it is already there.
    EXPECT_FALSE(game.rt().prefs().hasKey(game::prefkey::kStartCount));
    game.load("Splash");
    game.frame();
    EXPECT_EQ(game.rt().prefs().getInt(game::prefkey::kStartCount), 1);
    EXPECT_EQ(game.component<game::Splash>("Splash").brUlaza, 1);
}

// ---- The splash scene ---------------------------------------------------------------------------

TEST(SplashScene, HidesTheBannerLogsAndScalesItsPicture) {
    Game game;
    game.load("Splash");
    // The front of the list is the first call the host received, so this checks the order too:
    // nothing was asked of the host before the banner was hidden.
    EXPECT_EQ(game.host().methods().front(), "HideBanner");
    EXPECT_EQ(game.host().argsOf("HideBanner").front(), std::vector<std::string>{""});
    EXPECT_TRUE(game.logHas("Splash"));
    // 720x1280 is narrower than 0.6: the home scale.
    EXPECT_FLOAT_EQ(game.object("Splash/image").localScale().x, 1.47f);
    // The picture grows across the screen only; its depth scale stays at 1.
    EXPECT_FLOAT_EQ(game.object("Splash/image").localScale().z, 1.0f);
}

TEST(SplashScene, StoresTheLanguageTheHostReports) {
    Game game;
    game.load("Splash");
    game.rt().postMessage("Splash", "Lokalizacija", std::string("local_de"));
    game.frame();
    EXPECT_EQ(game.rt().prefs().getString(game::prefkey::kLanguage), "local_de");
    // What is no language code is refused with its size, and the language stored stays.
    for (const std::string& bad : {std::string(70000, 'x'), "local_" + std::string(60, 'a'),
                                   std::string("local_de\n[error] forged"), std::string("")}) {
        // The four values are 70000, 66, 23 and 0 bytes long. As the log line names the size, each
        // value must bring its own line and can't pass on that of an earlier one.
        game.rt().postMessage("Splash", "Lokalizacija", bad);
        game.frame();
        EXPECT_EQ(game.rt().prefs().getString(game::prefkey::kLanguage), "local_de") << bad.size();
        EXPECT_TRUE(game.logHas("Splash: the host's language (" + std::to_string(bad.size()) +
                                " bytes) is no language code"))
            << bad.size();
    }
    // A valid code after the refusals still replaces the stored one.
    game.rt().postMessage("Splash", "Lokalizacija", std::string("local_pt"));
    game.frame();
    EXPECT_EQ(game.rt().prefs().getString(game::prefkey::kLanguage), "local_pt");
}

TEST(SplashScene, RunsWithoutAHost) {
    GameOptions o;
    o.withHost = false;
    Game game(o);
    game.load("Splash");
    EXPECT_EQ(game.framesUntilScene("ScenaMain", 300) > 0, true);
    EXPECT_EQ(game.scene(), "ScenaMain");
}

TEST(SplashScene, ARefusedHideBannerIsLoggedAndTheStepGoesOn) {
    Game game;
    // Set before the load, because load() itself already makes the HideBanner call.
    game.host().failing = {"HideBanner"};
    game.load("Splash");
    EXPECT_TRUE(game.logHas("HideBanner failed: test host refuses HideBanner"));
    // The background is still scaled to the screen (720 x 1280: below 0.6), the start is
    // counted and the scene moves on.
    EXPECT_FLOAT_EQ(game.object("Splash/image").localScale().x, 1.47f);
    game.framesUntilScene("ScenaMain", 300);
    EXPECT_EQ(game.scene(), "ScenaMain");
    EXPECT_EQ(game.rt().prefs().getInt(game::prefkey::kStartCount), 1);
}

TEST(SplashScene, InAnotherSceneLeavesTheNextSceneEmpty) {
    Game game;
    engine::Scene& scene = game.rt().scenes().createEmptyScene("NotSplash");
    // The object bears the usual name but the scene does not, so it is the scene's name that
    // decides whether a next scene is chosen.
    scene.createObject("Splash").addComponent<game::Splash>();
    // Half a second longer than the splash scene's wait, so a scene change would have shown by
    // now.
    game.seconds(2.5);
    EXPECT_EQ(game.scene(), "NotSplash");
    EXPECT_EQ(game::Splash::NextLevel, "");
    EXPECT_TRUE(game.logHas("no scene to open"));
}

// ---- Order of scenes and waits ------------------------------------------------------------------

// The time from the first frame of `from` to the first frame of `to`.
double secondsToScene(Game& game, const std::string& to) {
    // Runs the first frame before reading the clock, so the time spent on loading is not counted.
    // If `to` is not reached within 1000 frames, the expectation fails and the time returned is
    // that of the frames run.
    game.frame();
    const double start = game.time();
    game.framesUntilScene(to, 1000);
    EXPECT_EQ(game.scene(), to);
    return game.time() - start;
}

TEST(SceneOrder, SplashOpensTheHomeSceneAfterTwoSeconds) {
    Game game;
    game.load("Splash");
    const double waited = secondsToScene(game, "ScenaMain");
    EXPECT_EQ(game::Splash::NextLevel, "ScenaMain");
    // The small tolerance takes up rounding in the summed frame times. The upper bound leaves
    // three frames, since a scene can only change on a frame.
    EXPECT_GE(waited, 2.0 - 1e-9);
    EXPECT_LE(waited, 2.0 + 3 * Game::kFrame);
    EXPECT_TRUE(game.logHas("ScenaMain"));
}

// `handOver` is the value the loading scene finds and `handOverAfter` the one it leaves. Finding
// "ScenaPlay" opens the play scene and leaves "ScenaMain", so a choice counts for one pass; with
// no value it opens the home scene and leaves none.
TEST(SceneOrder, LoadingLeadsToThePlaySceneOnlyAfterAChoice) {
    struct Case {
        const char* name;
        std::optional<std::string> handOver;
        const char* next;
        std::optional<std::string> handOverAfter;
    };
    const Case cases[] = {
        {"character chosen", std::string("ScenaPlay"), "ScenaPlay", std::string("ScenaMain")},
        {"no choice in this run", std::nullopt, "ScenaMain", std::nullopt},
        {"back from the play scene", std::string("ScenaMain"), "ScenaMain",
         std::string("ScenaMain")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        // The field is static and outlives each Game, so every case sets it anew, and does so
        // before the loading scene runs.
        game::GlavnaBiranje::loadingScene = c.handOver;
        game.load("Loading");
        const double waited = secondsToScene(game, c.next);
        EXPECT_EQ(game::LoadingScript::NextLevel, c.next);
        EXPECT_EQ(game::GlavnaBiranje::loadingScene, c.handOverAfter);
        EXPECT_GE(waited, 2.0 - 1e-9);
        EXPECT_LE(waited, 2.0 + 3 * Game::kFrame);
        EXPECT_TRUE(game.logHas(std::string("go to ") + c.next));
    }
}

TEST(SceneOrder, ChoiceThenHomeAgainPassesTheLoadingSceneTwice) {
    Game game;
    // Set only once: the second pass has to find its way home by the value the first pass left
    // behind.
    game::GlavnaBiranje::loadingScene = "ScenaPlay";
    game.load("Loading");
    game.framesUntilScene("ScenaPlay");
    ASSERT_EQ(game.scene(), "ScenaPlay");
    // Leaving the play scene: the next loading pass leads home.
    game.rt().scenes().loadSceneNow("Loading");
    game.framesUntilScene("ScenaMain");
    EXPECT_EQ(game.scene(), "ScenaMain");
}

TEST(LoadingScene, HidesTheBannerScalesItsPictureAndKeepsTheTextWhite) {
    GameOptions o;
    o.width = 900; // aspect 0.75
    o.height = 1200;
    Game game(o);
    game.load("Loading");
    EXPECT_EQ(game.host().count("HideBanner"), 1);
    // The aspect of 0.75 gives a larger scale than the 1.47 that the splash picture has at
    // 720x1280.
    EXPECT_FLOAT_EQ(game.object("Background/LOADING").localScale().x, 1.95f);
    // Long enough for `t` to reach 1 and `reverseT` to start, yet short of the two seconds after
    // which the scene changes and its objects are gone.
    game.seconds(1.5);
    auto* script = &game.component<game::LoadingScript>("Loading");
    EXPECT_GE(script->t, 1.0f);
    EXPECT_GT(script->reverseT, 0.0f);
    auto* text = &game.component<engine::TextMesh>("LoadingText");
    // Read after `reverseT` has begun to run, so the text is shown to be white in that later phase
    // as well.
    EXPECT_EQ(text->color, engine::Color::white());
}

} // namespace
