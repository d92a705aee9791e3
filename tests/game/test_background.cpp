// The background changer on a small scene: numbered backgrounds, the default background and
// its ambiences under the music preference, and a background without art.

#include "dressup/PromeniPozadinu.h"
#include "engine/AudioSource.h"
#include "engine/SpriteRenderer.h"
#include "play_fixture.h"

#include <gtest/gtest.h>

namespace {

using game::PromeniPozadinu;

// Builds a scene whose Background object is both the changer and the picture it changes, with six
// inactive children as ambiences. It starts on picture 2, so a change to the default 0 can be
// seen. An empty zvuk writes no preference at all, which is a different case from writing 0.
playtest::PlayOptions options(std::optional<int> zvuk) {
    playtest::PlayOptions o;
    std::string s = "objects:\n  - name: Background\n    components:\n"
                    "      - {type: SpriteRenderer, sprite: Pozadine/2/a}\n"
                    "      - type: PromeniPozadinu\n        pozadinaSprite: Background\n";
    // These lines continue the PromeniPozadinu entry, so they have to come before the children
    // key.
    for (int k = 1; k <= 6; ++k)
        s += "        poz" + std::to_string(k) + ": Background/poz" + std::to_string(k) + "\n";
    s += "    children:\n";
    for (int k = 1; k <= 6; ++k)
        s += "      - {name: poz" + std::to_string(k) +
             ", active: false, components: [{type: AudioSource, playOnAwake: false}]}\n";
    o.scenes["Pozadine"] = s;
    // Pictures exist for 0 to 3 only; a test that needs a background without art asks for a higher
    // number.
    for (int n = 0; n <= 3; ++n)
        o.pictures.push_back("Pozadine/" + std::to_string(n) + "/a");
    if (zvuk)
        o.prefs.push_back({"zvuk", *zvuk});
    return o;
}

class Background : public ::testing::TestWithParam<std::optional<int>> {
protected:
    void SetUp() override {
        game.emplace(options(GetParam()));
        game->load("Pozadine");
        game->frame();
    }
    PromeniPozadinu& changer() { return game->component<PromeniPozadinu>("Background"); }
    std::shared_ptr<engine::Sprite> shown() {
        return game->component<engine::SpriteRenderer>("Background").sprite;
    }
    engine::AudioSource& ambience(int k) {
        return game->component<engine::AudioSource>("Background/poz" + std::to_string(k));
    }
    // Empty until SetUp, which builds the game from the test's parameter.
    std::optional<playtest::PlayGame> game;
};

// Background 3 is set first so that ending on 0 is the work of Promeni and not a state left from
// the start.
TEST_P(Background, PromeniEndsOnTheDefaultBackgroundWithTheAmbiencesOfTheMusicSetting) {
    changer().SetBackground(3);
    changer().Promeni(false);
    EXPECT_EQ(shown(), game->sprite("Pozadine/0/a"));
    EXPECT_TRUE(game->object("Background/poz1").activeSelf());
    for (int k = 2; k <= 6; ++k)
        EXPECT_FALSE(game->object("Background/poz" + std::to_string(k)).activeSelf());
    // Only a stored 1 turns the ambiences on. An empty optional compares unequal to 1, so the case
    // without a key expects them off, as do 0 and 2.
    const bool on = GetParam() == 1;
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(ambience(k).enabled(), on) << k;
    EXPECT_EQ(changer().zvuk, GetParam().value_or(0));
    changer().Promeni(true);
    EXPECT_EQ(shown(), game->sprite("Pozadine/0/a"));
}

INSTANTIATE_TEST_SUITE_P(MusicSetting, Background,
                         ::testing::Values(std::nullopt, std::optional<int>(0),
                                           std::optional<int>(1), std::optional<int>(2)),
                         [](const auto& p) {
                             return p.param ? "zvuk" + std::to_string(*p.param)
                                            : std::string("noKey");
                         });

class BackgroundCalls : public ::testing::Test {
protected:
    void SetUp() override {
        game.load("Pozadine");
        game.frame();
    }
    PromeniPozadinu& changer() { return game.component<PromeniPozadinu>("Background"); }
    std::shared_ptr<engine::Sprite> shown() {
        return game.component<engine::SpriteRenderer>("Background").sprite;
    }
    playtest::PlayGame game{options(1)};
};

// Promeni makes poz1 active with its source enabled, then UgasiZvukPozadine disables the source
// and leaves the object active. SetBackground must not undo either of these.
TEST_F(BackgroundCalls, SetBackgroundChangesOnlyThePicture) {
    changer().Promeni(false);
    changer().UgasiZvukPozadine();
    changer().SetBackground(2);
    EXPECT_EQ(shown(), game.sprite("Pozadine/2/a"));
    EXPECT_FALSE(game.component<engine::AudioSource>("Background/poz1").enabled());
    EXPECT_TRUE(game.object("Background/poz1").activeSelf());
}

TEST_F(BackgroundCalls, ABackgroundWithoutArtFailsAndKeepsThePicture) {
    changer().SetBackground(1);
    EXPECT_THROW(changer().SetBackground(9), std::runtime_error);
    EXPECT_EQ(shown(), game.sprite("Pozadine/1/a"));
}

// Background 2 replaces background 1, so an equal count means one sprite went as the other came.
// The test keeps counts rather than sprite pointers, because a held pointer would itself keep the
// old picture loaded.
TEST_F(BackgroundCalls, ThePreviousPictureIsReleasedOnceNothingShowsIt) {
    changer().SetBackground(1);
    const auto before = game.rt().resources().loadedSprites();
    changer().SetBackground(2);
    EXPECT_EQ(game.rt().resources().loadedSprites(), before);
}

TEST_F(BackgroundCalls, ResetPozadineClearsThePictureAndTheAmbienceObjects) {
    changer().Promeni(false);
    changer().ResetPozadine();
    EXPECT_EQ(shown(), nullptr);
    for (int k = 1; k <= 6; ++k)
        EXPECT_FALSE(game.object("Background/poz" + std::to_string(k)).activeSelf());
    EXPECT_EQ(changer().redBroj(), 0);
}

// Promeni(true) draws the counter at random, hence the 40 rounds. Promeni(false) steps it by one
// from the 0 that ResetPozadine leaves: 1, 2 and so on to 6, and the seventh call wraps to 0.
TEST_F(BackgroundCalls, TheShufflesCounterIsDrawnFromOneToFive) {
    for (int i = 0; i < 40; ++i) {
        changer().Promeni(true);
        EXPECT_GE(changer().redBroj(), 1);
        EXPECT_LE(changer().redBroj(), 5);
    }
    changer().ResetPozadine();
    for (int i = 1; i <= 7; ++i) {
        changer().Promeni(false);
        EXPECT_EQ(changer().redBroj(), i % 7);
    }
}

} // namespace
