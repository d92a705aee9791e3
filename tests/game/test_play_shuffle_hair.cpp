// The shuffle on the real play scene (drawn ranges, skipped categories, the take-off of a
// repeated dress, the default background, two side by side) and the animated hair and wings.

#include "dressup/ButtonManager.h"
#include "dressup/KosaAnimSkripta.h"
#include "dressup/KrilaAnimScipta.h"
#include "dressup/MenjajTeksturu.h"
#include "dressup/PromeniPozadinu.h"
#include "dressup/WardrobeFolders.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Backends.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "play_fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

using game::ButtonManager;

const std::string kCharacter = "Scena1/Character1";
const std::string kHair = "Scena1/Character1/glava_pivot/glava/kosa_def";
const std::string kWings = "Scena1/Character1/krila";

// Sees each frame as it is drawn: the picture file each watched object shows then.
class DrawnPictures : public engine::RenderBackend {
public:
    std::vector<std::string> watched;                      // object paths
    std::map<std::string, std::vector<std::string>> files; // by object, one per drawn frame
    void draw(engine::Runtime& rt) override {
        for (const auto& path : watched) {
            engine::GameObject* o = rt.find(path);
            auto* r = o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
            files[path].push_back(r && r->sprite && r->sprite->texture()
                                      ? r->sprite->texture()->file().generic_string()
                                      : "");
        }
    }
    void captureScreen(const std::string&) override {}
};

// The picture files of a frame folder, in frame order, as they end below the Resources folder.
std::vector<std::string> framesOf(const std::string& folder) {
    std::vector<std::string> out;
    for (int f = 0; f < 3; ++f)
        out.push_back("/Resources/" + folder + "/" + std::to_string(f) + ".png");
    return out;
}

// Runs of one picture, in the order drawn: (frame number in `frames`, frames drawn); -1 for a
// picture not among them.
std::vector<std::pair<int, int>> runsOf(const std::vector<std::string>& drawn,
                                        const std::vector<std::string>& frames) {
    std::vector<std::pair<int, int>> runs;
    for (const auto& file : drawn) {
        const auto at = std::find_if(frames.begin(), frames.end(), [&](const std::string& f) {
            return file.size() >= f.size() &&
                   file.compare(file.size() - f.size(), f.size(), f) == 0;
        });
        const int frame = at == frames.end() ? -1 : static_cast<int>(at - frames.begin());
        if (runs.empty() || runs.back().first != frame)
            runs.emplace_back(frame, 0);
        ++runs.back().second;
    }
    return runs;
}

class Shuffle : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_BUILT_CONTENT();
        open();
    }
    void open(int character = 0, std::shared_ptr<engine::RenderBackend> renderer = nullptr) {
        playtest::PlayOptions o;
        o.prefs = {{"sound", 1}, {"zvuk", 1}};
        o.character = character;
        o.renderer = std::move(renderer);
        game.reset();
        game.emplace(o);
        g().load("ScenaPlay");
        g().seconds(1.5);
    }
    playtest::PlayGame& g() { return *game; }
    ButtonManager& bm() { return g().component<ButtonManager>("ButtonManager"); }
    game::MenjajTeksturu& wardrobe() { return g().component<game::MenjajTeksturu>(kCharacter); }
    engine::SpriteRenderer& slot(int category) { return *wardrobe().deloviHolder.at(category); }
    bool empty(int category) { return slot(category).sprite == wardrobe().prazna; }
    std::string shown(const std::string& path) {
        auto& sprite = g().component<engine::SpriteRenderer>(path).sprite;
        return sprite ? sprite->name() : "";
    }
    // The picture file a renderer shows (every background's file is "pozadina.png": the folder
    // tells them apart).
    std::string shownFile(const std::string& path) {
        auto& sprite = g().component<engine::SpriteRenderer>(path).sprite;
        return sprite && sprite->texture() ? sprite->texture()->file().generic_string() : "";
    }
    static bool endsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    // The numbers the next shuffle draws for its categories (the burst draws first).
    std::vector<int> nextDraws() {
        engine::Random probe = g().rt().random();
        probe.value();
        std::vector<int> out;
        for (int c = 0; c < 14; ++c)
            out.push_back(probe.range(1, 12));
        return out;
    }
    std::optional<playtest::PlayGame> game;
};

TEST_F(Shuffle, DressesEightCategoriesATenthApartAndEndsOnTheDefaultBackground) {
    g().component<game::PromeniPozadinu>("MainScena/Background").SetBackground(3);
    ASSERT_TRUE(endsWith(shownFile("MainScena/Background"), "/Pozadine/3/pozadina.png"));
    auto& shuffleSound = g().component<engine::AudioSource>("Voice/klikShuffle");
    const int sounded = shuffleSound.playCount();
    g().seconds(0.6); // the more-games button's effect (a routine of its own) has begun
    const int others = bm().runningRoutines();
    g().tapObject("MainScena/Buttons/btnDesno/btnShuffle");
    // Its own sound, the shuffle's.
    EXPECT_EQ(shuffleSound.playCount(), sounded + 1);
    EXPECT_EQ(shuffleSound.clip->file().filename(), "shuffle.ogg");
    EXPECT_TRUE(g().component<engine::ParticleSystem>("Efekti/Shuffle").isPlaying());
    EXPECT_FALSE(empty(0)); // the dress at once
    EXPECT_TRUE(empty(4));  // gloves 0.1 s later
    g().seconds(0.11);
    EXPECT_FALSE(empty(4));
    // Eight changes a tenth apart, then the default background and a last tenth.
    g().seconds(0.74);
    EXPECT_TRUE(endsWith(shownFile("MainScena/Background"), "/Pozadine/0/pozadina.png"))
        << shownFile("MainScena/Background");
    EXPECT_EQ(bm().runningRoutines(), others + 1);
    g().seconds(0.1);
    EXPECT_EQ(bm().runningRoutines(), others);
    for (int c : {0, 4, 5, 6, 7, 9, 11, 13})
        EXPECT_FALSE(empty(c)) << c;
    // Shirts, skirts, trousers, hair ornaments, eyes and lips are never drawn.
    for (int c : {1, 2, 3, 8, 10, 12})
        EXPECT_TRUE(empty(c)) << c;
    const int counter = g().component<game::PromeniPozadinu>("MainScena/Background").redBroj();
    EXPECT_TRUE(counter >= 1 && counter <= 5) << counter;
}

// What the shuffle put on, by picture: never the last element of a category.
TEST_F(Shuffle, TheLastElementIsNeverDrawn) {
    std::map<int, std::string> last;
    for (int c : {0, 4, 5, 6, 7, 9, 11, 13})
        last[c] =
            g().rt()
                .resources()
                .loadAllSprites("Odeca/Character1/" +
                                std::string(game::wardrobe::kFolders[static_cast<std::size_t>(c)]))
                .back()
                ->texture()
                ->file()
                .generic_string();
    for (int round = 0; round < 25; ++round) {
        bm().ButtonClickEvent("btnShuffle", false);
        g().seconds(1);
        for (const auto& [c, file] : last) {
            const auto& sprite = slot(c).sprite;
            ASSERT_TRUE(sprite && sprite->texture()) << round << " " << c;
            EXPECT_NE(sprite->texture()->file().generic_string(), file) << round << " " << c;
        }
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

// Every character's frames are named "0", "1" and "2": the pictures drawn tell them apart.
TEST_F(Shuffle, EachCharactersHairAndWingsShowHerOwnPictures) {
    const char* folders[] = {"Dinah", "Aria", "Philip", "Character4"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(folders[k]);
        const std::string root =
            "Scena" + std::to_string(k + 1) + "/Character" + std::to_string(k + 1);
        auto drawn = std::make_shared<DrawnPictures>();
        drawn->watched = {root + "/glava_pivot/glava/kosa_def", root + "/krila"};
        open(k, drawn);
        drawn->files.clear();
        g().seconds(3);
        const std::string folder = std::string("Odeca/") + folders[k];
        for (const auto& [path, frames] :
             {std::pair{drawn->watched[0], framesOf(folder + "/Kosa/1")},
              std::pair{drawn->watched[1], framesOf(folder + "/Cipele/1")}}) {
            std::set<int> seen;
            for (const auto& run : runsOf(drawn->files[path], frames))
                seen.insert(run.first);
            EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << path;
        }
    }
    EXPECT_EQ(g().component<game::KosaAnimSkripta>("Scena4/Character4/glava_pivot/glava/kosa_def")
                  .pathToHair,
              "Odeca/Character4/Kosa/1");
}

// A burst of r cycles (r from 1 to 9) of the sway 0-1-2-1, 0.25 s a frame when r is odd and
// 0.15 s when even; each frame changes after the frame it was due in has been drawn.
TEST_F(Shuffle, TheHairSwaysInBurstsSlowWhenTheirLengthIsOddQuickWhenEven) {
    auto drawn = std::make_shared<DrawnPictures>();
    drawn->watched = {kHair};
    open(0, drawn);
    // The more-games button's sparkle at 2 s draws from the same numbers; then none for 10 s.
    g().seconds(0.6);
    g().object(kHair).setActive(false);
    g().rt().random().seed(352); // bursts of 3 (slow), 2 (quick), 1 (slow) and 5 (slow) cycles
    engine::Random model = g().rt().random();
    drawn->files.clear();
    g().object(kHair).setActive(true);
    g().seconds(9);
    // What the player sees, drawn frame by drawn frame: a frame due after d seconds is still
    // drawn in the frame it falls due in (15 frames of a 60th for 0.25 s, 9 for 0.15 s).
    std::vector<std::pair<int, int>> expected;
    while (expected.size() < 200) {
        const int r = model.range(1, 10);
        for (int cycle = 0; cycle < r; ++cycle)
            for (int frame : {0, 1, 2, 1})
                expected.emplace_back(frame, r % 2 != 0 ? 15 : 9);
    }
    auto runs = runsOf(drawn->files[kHair], framesOf("Odeca/Dinah/Kosa/1"));
    ASSERT_GT(runs.size(), 30u);
    runs.pop_back(); // cut off by the end of the test
    expected.resize(runs.size());
    EXPECT_EQ(runs, expected);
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
