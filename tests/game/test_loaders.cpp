// The two preloading loaders: the first loader ("SplashLoader" preloads "HomeWork") and the home
// scene's loader (in "HomeWork", preloads "ScenaMain"), with and without a host, with the host's
// "continue" before and after the preload is ready, and with a host that never answers.

#include "core/LoadScene.h"
#include "core/SplashLoad.h"
#include "engine/SceneManager.h"
#include "engine/UIImage.h"
#include "engine/UIText.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

using gametest::Game;
using gametest::GameOptions;

namespace {

// Steps the two loading scenes frame by frame and checks what is visible, what the host is asked
// and when the next scene opens. A test that runs a scene builds a Game, loads the scene, reads
// objects by path and then alternates frames with checks, so the exact number of frames run before
// a check is part of what it proves. Messages posted to "Loader" play the host's answer or the
// button press, and take effect in a following frame. Waits for a scene carry a limit, so the
// scene name is checked afterwards.
GameOptions noHost() {
    GameOptions o;
    o.withHost = false;
    return o;
}

// Waits until the preload has been read in the background (held at 0.9), then runs a frame.
template <class P> void untilReady(Game& game, const P& preload) {
    // A failed ASSERT returns from this helper alone; the calling test runs on, so its later
    // checks may fail too.
    ASSERT_TRUE(Game::waitUntilRead(preload)) << preload->error();
    game.frame();
}

// ---- The home scene's loader: the percentage ----------------------------------------------------

TEST(HomeLoaderCount, ReadsTwoPercentAfterTheFirstFrameAndEndsAtOneHundred) {
    Game game(noHost());
    game.load("HomeWork");
    auto* loader = &game.component<game::LoadScene>("Loader");
    auto* text = &game.component<engine::UIText>("Canvas/LoadingGO/Percent");
    game.frame();
    EXPECT_EQ(text->text, "2%");

    std::vector<std::string> shown{text->text};
    // Starts at 1 because one frame has already run, the one that showed "2%". The expected 142
    // thus means that the loop body runs 141 times.
    int frames = 1;
    // The cap of 400 keeps a loader that never sets AdOk from hanging the test; the frame count
    // check then fails instead.
    while (!loader->AdOk && frames < 400) {
        game.frame();
        ++frames;
        if (text->text != shown.back())
            shown.push_back(text->text);
    }
    EXPECT_EQ(shown.back(), "100%");
    // std::stoi stops at the percent sign, so "100%" reads as 100. A count that overshoots, even
    // for a single frame, is caught here because every changed label was stored.
    for (const auto& s : shown)
        EXPECT_LE(std::stoi(s), 100) << s;
    // 141 counting frames from 1; the frame after them finishes the count.
    EXPECT_EQ(frames, 142);
}

TEST(HomeLoaderCount, RoundsHalvesToTheEvenNumber) {
    struct Case {
        float counter;
        const char* text;
    };
    // 4.5 is the telling case: rounding halves upwards would give "5%". 5.5 gives "6%" under both
    // rules. Both halves are exact as floats, so no representation error decides the result.
    for (Case c : {Case{1.7f, "2%"}, Case{4.5f, "4%"}, Case{5.5f, "6%"}, Case{99.7f, "100%"},
                   Case{99.2f, "99%"}})
        EXPECT_EQ(game::LoadScene::percentText(c.counter), c.text) << c.counter;
}

// ---- The home scene's loader: continue ----------------------------------------------------------

TEST(HomeLoader, WithoutAHostShowsTheContinueButtonOneFrameAfterTheCount) {
    Game game(noHost());
    game.load("HomeWork");
    auto* loader = &game.component<game::LoadScene>("Loader");
    auto& button = game.object("Canvas/ContinueBtn");
    auto& indicator = game.object("Canvas/LoadingGO");
    game.frame();
    EXPECT_FALSE(button.activeSelf());
    EXPECT_FALSE(game.object("Canvas/BlackScreen").activeSelf());
    for (int frames = 0; !loader->AdOk && frames < 400; ++frames)
        game.frame();
    ASSERT_TRUE(loader->AdOk) << "the loader never finished its preload";
    EXPECT_FALSE(indicator.activeSelf());
    EXPECT_FALSE(button.activeSelf());
    // Two steps one frame apart: the frame that sets AdOk hides the indicator, and the next one
    // shows the button. Checking the button on both sides of this frame pins that order.
    game.frame();
    EXPECT_TRUE(button.activeSelf());
    // The button stands for the host's answer.
    game.rt().postMessage("Loader", "nastaviContinueIzAS", std::string());
    game.frame();
    EXPECT_FALSE(button.activeSelf());
    EXPECT_TRUE(indicator.activeSelf());
    game.framesUntilScene("ScenaMain", 300);
    EXPECT_EQ(game.scene(), "ScenaMain");
}

TEST(HomeLoader, AsksTheHostAndOpensTheHomeSceneOnItsAnswer) {
    Game game;
    game.load("HomeWork");
    EXPECT_EQ(game.host().count("HideBanner"), 1);
    auto* loader = &game.component<game::LoadScene>("Loader");
    // The preload handle is read only after one frame, since the loader's start begins the
    // preload.
    game.frame();
    ASSERT_TRUE(Game::waitUntilRead(loader->asyncLoad));
    for (int frames = 0; !loader->AdOk && frames < 400; ++frames)
        game.frame();
    ASSERT_TRUE(loader->AdOk) << "the loader never finished its preload";
    EXPECT_EQ(game.host().count("prikaziContinue"), 0);
    game.frame();
    // The outer list holds calls and the inner one their arguments: exactly one call, with a
    // single empty string.
    ASSERT_EQ(game.host().argsOf("prikaziContinue"), (std::vector<std::vector<std::string>>{{""}}));
    // The recording host answers before the next frame; 0.1 s later the scene is released.
    const double asked = game.time();
    game.framesUntilScene("ScenaMain", 300);
    EXPECT_EQ(game.scene(), "ScenaMain");
    EXPECT_GE(game.time() - asked, 0.1);
    // The upper bound allows four frames beyond the delay, because the answer, the release and the
    // scene change each land on whole frames.
    EXPECT_LE(game.time() - asked, 0.1 + 4 * Game::kFrame);
    EXPECT_FALSE(game.logHas("no answer from the host"));
}

TEST(HomeLoader, AnAnswerBeforeThePreloadStartedIsKept) {
    Game game(noHost());
    game.load("HomeWork");
    // Delivered in the first frame, before the loader's start has begun the preload.
    game.rt().postMessage("Loader", "nastaviContinueIzAS", std::string("x"));
    // The limit of 120 is shorter than the 142 frames of the full count, so this also shows that
    // an early answer opens the scene without waiting for 100%.
    game.framesUntilScene("ScenaMain", 120);
    EXPECT_EQ(game.scene(), "ScenaMain");
}

TEST(HomeLoader, AnAnswerAfterThePreloadIsReadyOpensTheScene) {
    Game game(noHost());
    game.load("HomeWork");
    game.frame();
    auto* loader = &game.component<game::LoadScene>("Loader");
    auto preload = loader->asyncLoad;
    untilReady(game, preload);
    game.frames(5);
    EXPECT_EQ(game.scene(), "HomeWork") << "held until released";
    game.rt().postMessage("Loader", "nastaviContinueIzAS", std::string());
    game.frame();
    // Taken after the frame that delivers the message, so the measured time is the release delay,
    // give or take 2.5 frames.
    const double answered = game.time();
    game.framesUntilScene("ScenaMain", 60);
    EXPECT_EQ(game.scene(), "ScenaMain");
    EXPECT_NEAR(game.time() - answered, 0.1, 2.5 * Game::kFrame);
}

TEST(HomeLoader, ASecondAnswerOnlyRepeatsTheRelease) {
    Game game;
    game.load("HomeWork");
    game.rt().postMessage("Loader", "nastaviContinueIzAS", std::string());
    game.rt().postMessage("Loader", "nastaviContinueIzAS", std::string());
    game.framesUntilScene("ScenaMain", 120);
    EXPECT_EQ(game.scene(), "ScenaMain");
    // Ten more frames give the second message's effects time to appear; the scene must not change
    // again.
    game.frames(10);
    EXPECT_EQ(game.scene(), "ScenaMain");
}

TEST(HomeLoader, AHostThatNeverAnswersStillLetsThePlayerContinue) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the call fails" : "no answer");
        Game game;
        if (fails)
            game.host().failing.insert("prikaziContinue");
        else
            game.host().silent = true;
        game.load("HomeWork");
        auto* loader = &game.component<game::LoadScene>("Loader");
        // Shortened so that the 1.1 s run below passes it. Before that the button must stay
        // hidden, even when the call itself fails: a failed call waits out the same timeout as a
        // silent host.
        loader->hostAnswerTimeout = 1;
        auto& button = game.object("Canvas/ContinueBtn");
        while (!loader->AdOk)
            game.frame();
        game.frames(2);
        EXPECT_EQ(game.host().count("prikaziContinue"), 1);
        EXPECT_FALSE(button.activeSelf());
        game.seconds(1.1);
        EXPECT_TRUE(button.activeSelf());
        EXPECT_EQ(game.scene(), "HomeWork");
    }
}

// ---- The first loader ---------------------------------------------------------------------------

TEST(FirstLoader, WithoutAHostShowsTheButtonAndHidesTheIndicatorAfterOneFrame) {
    Game game(noHost());
    game.load("SplashLoader");
    auto& button = game.object("Canvas/ContinueBtn");
    auto& indicator = game.object("Canvas/LoadingGO");
    game.frame();
    EXPECT_TRUE(indicator.activeSelf());
    EXPECT_FALSE(button.activeSelf());
    EXPECT_TRUE(game.object("Canvas/ProgressBar").activeSelf());
    // This loader shows no count to wait for, so its second frame already swaps the indicator for
    // the button, whether or not the preload has been read.
    game.frame();
    EXPECT_FALSE(indicator.activeSelf());
    EXPECT_TRUE(button.activeSelf());
    EXPECT_EQ(game.scene(), "SplashLoader");
}

TEST(FirstLoader, ProgressBarFollowsThePreload) {
    Game game(noHost());
    game.load("SplashLoader");
    game.frame();
    auto* loader = &game.component<game::SplashLoad>("Loader");
    auto* bar = &game.component<engine::UIImage>("Canvas/ProgressBar");
    untilReady(game, loader->async);
    game.frame();
    // The bar stops at 0.9, not 1, because nothing has released the preload and it is held there.
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.9f);
    EXPECT_EQ(game.scene(), "SplashLoader");
}

TEST(FirstLoader, ContinueButtonOpensHomeWork) {
    Game game(noHost());
    game.load("SplashLoader");
    game.frames(2);
    game.rt().postMessage("Loader", "OpenScene");
    game.framesUntilScene("HomeWork", 120);
    EXPECT_EQ(game.scene(), "HomeWork");
}

TEST(FirstLoader, AsksTheHostAndOpensHomeWorkAQuarterSecondAfterTheAnswer) {
    Game game;
    game.load("SplashLoader");
    game.frame();
    ASSERT_TRUE(Game::waitUntilRead(game.component<game::SplashLoad>("Loader").async));
    EXPECT_EQ(game.host().count("prikaziContinue"), 0);
    game.frame();
    EXPECT_EQ(game.host().argsOf("prikaziContinue"), (std::vector<std::vector<std::string>>{{""}}));
    // With a host the indicator goes but the button stays hidden; it is only the way out when no
    // answer comes.
    EXPECT_FALSE(game.object("Canvas/ContinueBtn").activeSelf());
    EXPECT_FALSE(game.object("Canvas/LoadingGO").activeSelf());
    const double asked = game.time();
    game.framesUntilScene("HomeWork", 120);
    EXPECT_EQ(game.scene(), "HomeWork");
    EXPECT_GE(game.time() - asked, 0.25);
    EXPECT_LE(game.time() - asked, 0.25 + 4 * Game::kFrame);
}

TEST(FirstLoader, AReleaseBeforeThePreloadStartedIsKept) {
    Game game(noHost());
    game.load("SplashLoader");
    // Delivered before the loader's start: no preload exists yet.
    game.rt().postMessage("Loader", "OpenScene");
    game.framesUntilScene("HomeWork", 120);
    EXPECT_EQ(game.scene(), "HomeWork");
}

TEST(FirstLoader, AHostThatNeverAnswersStillLetsThePlayerContinue) {
    Game game;
    game.host().silent = true;
    game.load("SplashLoader");
    game.component<game::SplashLoad>("Loader").hostAnswerTimeout = 1;
    game.frames(2);
    EXPECT_FALSE(game.object("Canvas/ContinueBtn").activeSelf());
    game.seconds(1.1);
    EXPECT_TRUE(game.object("Canvas/ContinueBtn").activeSelf());
    EXPECT_TRUE(game.logHas("no answer from the host"));
}

TEST(Loaders, WholeChainFromTheFirstLoaderToTheHomeScene) {
    Game game;
    game.load("SplashLoader");
    game.framesUntilScene("HomeWork", 300);
    ASSERT_EQ(game.scene(), "HomeWork");
    game.framesUntilScene("ScenaMain", 600);
    EXPECT_EQ(game.scene(), "ScenaMain");
    // One question from each loader: the same host goes on recording across the scene change.
    EXPECT_EQ(game.host().count("prikaziContinue"), 2);
}

} // namespace
