// The shuffle on the real play scene (drawn ranges, skipped categories, the take-off of a
// repeated dress, the default background, two side by side) and the animated hair and wings.

#include "dressup/ButtonManager.h"
#include "dressup/KosaAnimSkripta.h"
#include "dressup/KrilaAnimScipta.h"
#include "dressup/MenjajTeksturu.h"
#include "dressup/PromeniPozadinu.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "play_fixture.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using game::ButtonManager;

const std::string kCharacter = "Scena1/Character1";
const std::string kHair = "Scena1/Character1/glava_pivot/glava/kosa_def";
const std::string kWings = "Scena1/Character1/krila";

// Each test gets its own game with the play scene loaded, both audio preferences stored as 1 and
// 1.5 seconds already run, so the shuffle starts from a settled scene. The tests press btnShuffle
// through bm(), advance the clock with seconds() and read the slots back by category number.
class Shuffle : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_BUILT_CONTENT();
        playtest::PlayOptions o;
        o.prefs = {{"sound", 1}, {"zvuk", 1}};
        game.emplace(o);
        g().load("ScenaPlay");
        g().seconds(1.5);
    }
    playtest::PlayGame& g() { return *game; }
    ButtonManager& bm() { return g().component<ButtonManager>("ButtonManager"); }
    game::MenjajTeksturu& wardrobe() { return g().component<game::MenjajTeksturu>(kCharacter); }
    engine::SpriteRenderer& slot(int category) { return *wardrobe().deloviHolder.at(category); }
    // A bare slot is recognised by holding the wardrobe's prazna sprite, not by a null pointer.
    bool empty(int category) { return slot(category).sprite == wardrobe().prazna; }
    std::string shown(const std::string& path) {
        auto& sprite = g().component<engine::SpriteRenderer>(path).sprite;
        return sprite ? sprite->name() : "";
    }
    // The numbers the next shuffle draws for its categories (the burst draws first).
    std::vector<int> nextDraws() {
        // The probe is a separate generator starting from the game's present state, so looking
        // ahead does not use up the numbers the shuffle is about to draw.
        engine::Random probe = g().rt().random();
        // Drop one number for the burst; without this every entry below would be off by one draw.
        probe.value();
        std::vector<int> out;
        // One draw per category, with the index as the category. The skipped ones count too: the
        // gloves' number is out[4], the fifth draw, not the second.
        for (int c = 0; c < 14; ++c)
            out.push_back(probe.range(1, 12));
        return out;
    }
    // Optional because the game is built in SetUp, after the content check, and not with the
    // fixture.
    std::optional<playtest::PlayGame> game;
};

TEST_F(Shuffle, DressesEightCategoriesATenthApartAndEndsOnTheDefaultBackground) {
    // Start on another background, so that ending on the default one shows a change.
    g().component<game::PromeniPozadinu>("MainScena/Background").SetBackground(3);
    bm().ButtonClickEvent("btnShuffle", false);
    EXPECT_TRUE(g().component<engine::ParticleSystem>("Efekti/Shuffle").isPlaying());
    EXPECT_FALSE(empty(0)); // the dress at once
    EXPECT_TRUE(empty(4));  // gloves 0.1 s later
    // Just past the first tenth: the second category is on.
    g().seconds(0.11);
    EXPECT_FALSE(empty(4));
    // With eight categories a tenth apart the last goes on at 0.7 s; the clock now stands at 1.11
    // s.
    g().seconds(1);
    for (int c : {0, 4, 5, 6, 7, 9, 11, 13})
        EXPECT_FALSE(empty(c)) << c;
    // Shirts, skirts, trousers, hair ornaments, eyes and lips are never drawn.
    for (int c : {1, 2, 3, 8, 10, 12})
        EXPECT_TRUE(empty(c)) << c;
    EXPECT_EQ(shown("MainScena/Background"),
              g().rt().resources().loadAllSprites("Pozadine/0").front()->name());
    const int counter = g().component<game::PromeniPozadinu>("MainScena/Background").redBroj();
    EXPECT_TRUE(counter >= 1 && counter <= 5) << counter;
}

TEST_F(Shuffle, TheLastElementIsNeverDrawn) {
    // The upper bound of the draw is exclusive, so numbers run from 1 to 11 and the last dress in
    // the folder must never appear.
    const std::string last =
        g().rt().resources().loadAllSprites("Odeca/Character1/Haljine").back()->name();
    for (int round = 0; round < 25; ++round) {
        // Look ahead before the press, since the press itself advances the generator.
        const auto draws = nextDraws();
        for (int c : {0, 4, 5, 6, 7, 9, 11, 13})
            EXPECT_LT(draws[static_cast<std::size_t>(c)], 12);
        bm().ButtonClickEvent("btnShuffle", false);
        g().seconds(1);
        EXPECT_NE(slot(0).sprite ? slot(0).sprite->name() : "", last) << round;
    }
}

TEST_F(Shuffle, ARepeatedDressIsTakenOffAndTheRestStillGoesOn) {
    // Wear exactly the dress that the coming shuffle will draw, so the repeat is certain and not a
    // matter of luck.
    const int dress = nextDraws()[0];
    wardrobe().PromeniOdecu(0, 0, dress, false);
    ASSERT_FALSE(empty(0));
    bm().ButtonClickEvent("btnShuffle", false);
    EXPECT_TRUE(empty(0));
    g().seconds(1);
    EXPECT_TRUE(empty(0));
    for (int c : {4, 5, 6, 7, 9, 11, 13})
        EXPECT_FALSE(empty(c)) << c;
}

TEST_F(Shuffle, TwoShufflesRunSideBySide) {
    bm().ButtonClickEvent("btnShuffle", false);
    // At 0.3 s the first shuffle still has categories to dress, so the second overlaps it.
    g().seconds(0.3);
    bm().ButtonClickEvent("btnShuffle", false);
    EXPECT_EQ(bm().runningRoutines() >= 2, true);
    g().seconds(1.2);
    // The dress is left out: the second shuffle may draw the one already worn and take it off.
    for (int c : {4, 5, 6, 7, 9, 11, 13})
        EXPECT_FALSE(empty(c)) << c;
}

// ---- Hair and wings
// ---------------------------------------------------------------------------------

TEST_F(Shuffle, EveryCharacterHasAnimatedHairAndWings) {
    for (int k = 1; k <= 4; ++k) {
        const std::string root = "Scena" + std::to_string(k) + "/Character" + std::to_string(k);
        EXPECT_NO_THROW(g().component<game::KosaAnimSkripta>(root + "/glava_pivot/glava/kosa_def"));
        EXPECT_NO_THROW(g().component<game::KrilaAnimScipta>(root + "/krila"));
    }
    EXPECT_EQ(g().component<game::KosaAnimSkripta>(kHair).pathToHair, "Odeca/Dinah/Kosa/1");
    EXPECT_EQ(g().component<game::KrilaAnimScipta>(kWings).pathTo, "Odeca/Dinah/Cipele/1");
}

TEST_F(Shuffle, TheHairsFirstBurstStartsAtOnceWithFrameZeroAndMoves) {
    // Clearing the sprite while the hair is inactive makes sure that the "0" comes from the
    // restart and is not left over.
    g().object(kHair).setActive(false);
    g().component<engine::SpriteRenderer>(kHair).sprite = nullptr;
    g().object(kHair).setActive(true);
    EXPECT_EQ(shown(kHair), "0");
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        g().frame();
        seen.insert(shown(kHair));
    }
    // Comparing whole sets demands all three frames and also rejects any other, including an empty
    // name.
    EXPECT_EQ(seen, (std::set<std::string>{"0", "1", "2"}));
}

TEST_F(Shuffle, ReactivatedWingsStartAgainAtFrameZeroAfterATenth) {
    g().seconds(0.25);
    g().object(kWings).setActive(false);
    // Plant frame 2 so that the wait before the first change can be seen.
    g().component<engine::SpriteRenderer>(kWings).sprite = g().sprite("Odeca/Dinah/Cipele/1/2");
    g().object(kWings).setActive(true);
    g().seconds(0.05);
    EXPECT_EQ(shown(kWings), "2");
    // 0.12 s after activation, past the first tenth; the next step brings it to 0.22 s and frame
    // 1.
    g().seconds(0.07);
    EXPECT_EQ(shown(kWings), "0");
    g().seconds(0.1);
    EXPECT_EQ(shown(kWings), "1");
}

TEST_F(Shuffle, APathSetBeforeTheFirstActivationStays) {
    auto& hair =
        g().component<game::KosaAnimSkripta>("Scena3/Character3/glava_pivot/glava/kosa_def");
    hair.pathToHair = "Odeca/Aria/Kosa/1";
    g().object("Scena3").setActive(true);
    EXPECT_EQ(hair.pathToHair, "Odeca/Aria/Kosa/1");
    // Exactly one routine: activation started the animation, and did so once.
    EXPECT_EQ(g().component<game::KosaAnimSkripta>("Scena3/Character3/glava_pivot/glava/kosa_def")
                  .runningRoutines(),
              1);
}

} // namespace
