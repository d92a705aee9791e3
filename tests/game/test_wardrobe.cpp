// The wardrobe on a small scene of two characters and twelve element buttons, with three
// pictures in every wardrobe folder: which slots a piece empties, the take-off on a repeat over
// all categories, the default hair, the button marks, failures and the release of unused art.

#include "dressup/MenjajTeksturu.h"
#include "engine/SpriteRenderer.h"
#include "engine/UIImage.h"
#include "play_fixture.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using game::MenjajTeksturu;

using game::wardrobe::kFolders;

// Builds the YAML for one character. All twelve button paths lead to the one Canvas, so characters
// 1 and 2 hold references to the same buttons, while each has fourteen slots of its own. The
// leading spaces are part of the structure: the text must land as one more entry below "objects:"
// in sceneYaml.
std::string characterYaml(int k) {
    const std::string n = std::to_string(k);
    std::string s = "  - name: Scena" + n + "\n    children:\n      - name: Character" + n +
                    "\n        components:\n          - type: MenjajTeksturu\n"
                    "            activeSprite: UI/Elementi/activeSprite\n"
                    "            normalSprite: UI/Elementi/normalSprite\n"
                    "            prazna: UI/prazna\n            deloviHolder:\n";
    // The order of this list gives each slot its index. The tests take slot i to be the home of
    // category i, so s0 to s13 have to stay in step with the order of kFolders.
    for (int i = 0; i < 14; ++i)
        s += "              - ./Character" + n + "/s" + std::to_string(i) + "\n";
    s += "            dressUpElementi:\n";
    for (int a = 0; a < 12; ++a)
        s += "              - Canvas/Button" + std::to_string(a) + "\n";
    s += "        children:\n";
    for (int i = 0; i < 14; ++i)
        s += "          - {name: s" + std::to_string(i) +
             ", components: [{type: SpriteRenderer, sprite: UI/prazna}]}\n";
    // The names and nesting here have to spell the path that defaultHairPath returns and that
    // defaultHairShown looks up. The hair's renderer is no part of deloviHolder, so filling or
    // emptying slots does not touch it.
    s += "          - name: glava_pivot\n            children:\n              - name: glava\n"
         "                children:\n"
         "                  - {name: kosa_def, components: [{type: SpriteRenderer, sprite: "
         "Likovi/kosa}]}\n";
    return s;
}

std::string sceneYaml() {
    std::string s = "objects:\n  - name: Canvas\n    components: [{type: Canvas}]\n"
                    "    children:\n";
    for (int a = 0; a < 12; ++a)
        s += "      - {name: Button" + std::to_string(a) +
             ", components: [{type: UIRect}, {type: UIImage, sprite: UI/Elementi/normalSprite}]}\n";
    s += characterYaml(1) + characterYaml(2);
    return s;
}

// Pictures 1 to 3 exist per folder, so a test that asks for element 7 or 9 reaches the failure
// path. They are registered for Character1 alone, because the second character wears the same art.
// Marker/m lies outside the wardrobe folders, so it can stand for a piece that no call puts on.
playtest::PlayOptions options() {
    playtest::PlayOptions o;
    o.scenes["Wardrobe"] = sceneYaml();
    for (const std::string_view folder : kFolders)
        for (int n = 1; n <= 3; ++n)
            o.pictures.push_back("Odeca/Character1/" + std::string(folder) + "/" +
                                 std::to_string(n));
    for (const char* p : {"UI/prazna", "UI/Elementi/activeSprite", "UI/Elementi/normalSprite",
                          "Likovi/kosa", "Marker/m"})
        o.pictures.push_back(p);
    return o;
}

class Wardrobe : public ::testing::Test {
protected:
    void SetUp() override {
        game.load("Wardrobe");
        game.frame();
    }
    MenjajTeksturu& wardrobe(int k = 1) {
        return game.component<MenjajTeksturu>("Scena" + std::to_string(k) + "/Character" +
                                              std::to_string(k));
    }
    std::shared_ptr<engine::Sprite> slot(int i, int k = 1) {
        return wardrobe(k).deloviHolder.at(static_cast<std::size_t>(i))->sprite;
    }
    // The category counts from 0 and the element number from 1, as in PromeniOdecu. Comparing the
    // result with slot() compares pointers, so it holds only when both refer to the same sprite
    // object.
    std::shared_ptr<engine::Sprite> element(int category, int n) {
        return game.sprite("Odeca/Character1/" +
                           std::string(kFolders[static_cast<std::size_t>(category)]) + "/" +
                           std::to_string(n));
    }
    // Empty means that the slot shows the character's own prazna sprite, not that its sprite
    // pointer is null.
    bool empty(int i, int k = 1) { return slot(i, k) == wardrobe(k).prazna; }
    bool defaultHairShown(int k = 1) {
        const std::string n = std::to_string(k);
        return game
            .component<engine::SpriteRenderer>("Scena" + n + "/Character" + n +
                                               "/glava_pivot/glava/kosa_def")
            .enabled();
    }
    // Index of the marked element buttons.
    std::set<int> marked(int k = 1) {
        // These are button indices from 0, while elements count from 1: element 3 appears here as
        // 2.
        std::set<int> out;
        const auto& buttons = wardrobe(k).dressUpElementi;
        for (std::size_t a = 0; a < buttons.size(); ++a)
            if (buttons[a]->sprite == wardrobe(k).activeSprite)
                out.insert(static_cast<int>(a));
        return out;
    }
    // Writes the sprites straight into the renderers, so oldPath and the button marks stay as the
    // last PromeniOdecu call left them.
    void fillAllSlots(int k = 1) {
        const auto marker = game.sprite("Marker/m");
        for (auto* r : wardrobe(k).deloviHolder)
            r->sprite = marker;
    }

    // GoogleTest builds a new fixture object for each test, so slots, marks and oldPath start
    // afresh every time.
    playtest::PlayGame game{options()};
};

// Every slot holds a piece; putting on one element of a category empties exactly these slots.
struct Exclusion {
    int category;
    // Holds the other slots only. The test looks at the category's own slot first, so listing it
    // here would have no effect.
    std::set<int> emptied;
};

class WardrobeExclusion : public Wardrobe, public ::testing::WithParamInterface<Exclusion> {};

TEST_P(WardrobeExclusion, APieceEmptiesTheSlotsItRulesOut) {
    const Exclusion e = GetParam();
    fillAllSlots();
    const auto marker = game.sprite("Marker/m");
    // The first argument is the character counted from 0, so 0 goes with wardrobe(1). For category
    // 2 this call must leave element 2 in slot 2, prazna in slots 0 and 3, and the marker in the
    // other eleven.
    wardrobe().PromeniOdecu(0, e.category, 2, false);
    for (int i = 0; i < 14; ++i) {
        if (i == e.category)
            EXPECT_EQ(slot(i), element(e.category, 2)) << "own slot " << i;
        else if (e.emptied.count(i))
            EXPECT_TRUE(empty(i)) << "slot " << i << " should be empty";
        else
            EXPECT_EQ(slot(i), marker) << "slot " << i << " should keep its piece";
    }
}

// The exclusions run both ways: 0 empties 1, 2 and 3, and each of those empties 0; 2 and 3 empty
// each other, but neither affects 1. Categories 4 to 13 are listed with empty sets so that an
// unwanted exclusion there fails as well.
INSTANTIATE_TEST_SUITE_P(
    Table, WardrobeExclusion,
    ::testing::Values(Exclusion{0, {1, 2, 3}}, Exclusion{1, {0}}, Exclusion{2, {0, 3}},
                      Exclusion{3, {0, 2}}, Exclusion{4, {}}, Exclusion{5, {}}, Exclusion{6, {}},
                      Exclusion{7, {}}, Exclusion{8, {}}, Exclusion{9, {}}, Exclusion{10, {}},
                      Exclusion{11, {}}, Exclusion{12, {}}, Exclusion{13, {}}),
    [](const auto& p) { return "category" + std::to_string(p.param.category); });

TEST_F(Wardrobe, AShirtGoesWithASkirtAndWithTrousers) {
    wardrobe().PromeniOdecu(0, 2, 1, false); // skirt
    wardrobe().PromeniOdecu(0, 1, 1, false); // shirt
    EXPECT_EQ(slot(2), element(2, 1));
    EXPECT_EQ(slot(1), element(1, 1));
    wardrobe().PromeniOdecu(0, 3, 2, false); // trousers take the skirt's place
    EXPECT_TRUE(empty(2));
    EXPECT_EQ(slot(1), element(1, 1));
    EXPECT_EQ(slot(3), element(3, 2));
}

TEST_F(Wardrobe, TheSameElementTwiceTakesItOffAndAThirdTimePutsItOn) {
    wardrobe().PromeniOdecu(0, 0, 3, false);
    EXPECT_EQ(slot(0), element(0, 3));
    EXPECT_EQ(marked(), std::set<int>{2});
    wardrobe().PromeniOdecu(0, 0, 3, false);
    EXPECT_TRUE(empty(0));
    EXPECT_TRUE(marked().empty());
    // The take-off clears the remembered key. That is why the next identical call has nothing to
    // match and puts the dress on again.
    EXPECT_EQ(wardrobe().oldPath, "");
    wardrobe().PromeniOdecu(0, 0, 3, false);
    EXPECT_EQ(slot(0), element(0, 3));
    EXPECT_EQ(marked(), std::set<int>{2});
}

// Each character remembers one last element, not one per category. After shoes 2 the key of dress
// 3 no longer matches, so the third call dresses instead of undressing, and the mark follows the
// latest element alone.
TEST_F(Wardrobe, ARepeatCountsOverAllCategories) {
    wardrobe().PromeniOdecu(0, 0, 3, false); // dress 3
    wardrobe().PromeniOdecu(0, 6, 2, false); // shoes 2
    EXPECT_EQ(marked(), std::set<int>{1});
    wardrobe().PromeniOdecu(0, 0, 3, false); // dress 3 again: on, not off
    EXPECT_EQ(slot(0), element(0, 3));
    EXPECT_EQ(slot(6), element(6, 2));
    EXPECT_EQ(marked(), std::set<int>{2});
    EXPECT_EQ(wardrobe().oldPath, "Odeca/Character1/Haljine/3");
}

TEST_F(Wardrobe, HairHidesTheDefaultHairAndItsTakeOffShowsItAgain) {
    wardrobe().PromeniOdecu(0, 9, 1, false);
    EXPECT_FALSE(defaultHairShown());
    wardrobe().PromeniOdecu(0, 0, 1, false); // something else: the default hair stays hidden
    EXPECT_FALSE(defaultHairShown());
    wardrobe().PromeniOdecu(0, 9, 1, false); // hair 1 again after the dress: put on again
    EXPECT_FALSE(defaultHairShown());
    wardrobe().PromeniOdecu(0, 9, 1, false); // now a repeat: off
    EXPECT_TRUE(defaultHairShown());
    EXPECT_TRUE(empty(9));
}

TEST_F(Wardrobe, HairOrnamentsAreNotHair) {
    wardrobe().PromeniOdecu(0, 8, 1, false);
    EXPECT_TRUE(defaultHairShown());
    EXPECT_EQ(slot(8), element(8, 1));
}

// Shows the order of work in PromeniOdecu: the slots are emptied before the missing picture is
// noticed, while the marks and oldPath change only on success. Dress 7 therefore clears slots 0 to
// 3, yet button 1 and the key of shirt 2 remain.
TEST_F(Wardrobe, AnElementBeyondTheFolderLeavesTheSlotsEmptyAndTheMarksAsTheyWere) {
    wardrobe().PromeniOdecu(0, 1, 2, false); // shirt 2, marked
    fillAllSlots();
    wardrobe().PromeniOdecu(0, 0, 7, false); // dress 7 of 3
    EXPECT_TRUE(game.logHas("Greska: Menjanje odece."));
    for (int i : {0, 1, 2, 3})
        EXPECT_TRUE(empty(i)) << i;
    EXPECT_FALSE(empty(4));
    EXPECT_EQ(marked(), std::set<int>{1});
    EXPECT_EQ(wardrobe().oldPath, "Odeca/Character1/Majice/2");
}

TEST_F(Wardrobe, HairThatCannotBePutOnLeavesTheDefaultHairShown) {
    wardrobe().PromeniOdecu(0, 9, 9, false);
    EXPECT_TRUE(game.logHas("Greska: Menjanje odece."));
    EXPECT_TRUE(empty(9));
    EXPECT_TRUE(defaultHairShown());
}

TEST_F(Wardrobe, AnElementButtonThePanelLacksIsAFailureThatKeepsTheLastElement) {
    // Leaves buttons 0 and 1, whereas element 3 needs button 2. The key must not be stored when
    // marking fails, so oldPath is still empty afterwards.
    wardrobe().dressUpElementi.resize(2);
    wardrobe().PromeniOdecu(0, 6, 3, false);
    EXPECT_TRUE(game.logHas("Greska: Menjanje odece."));
    EXPECT_EQ(wardrobe().oldPath, "");
}

TEST_F(Wardrobe, EachCharacterKeepsItsOwnLastElement) {
    wardrobe(1).PromeniOdecu(0, 0, 3, false);
    wardrobe(2).PromeniOdecu(1, 0, 3, false);
    EXPECT_EQ(slot(0, 2), element(0, 3));
    // The keys are equal because they name the shared Character1 art. Only their being stored per
    // component keeps one character's repeat from undressing the other.
    EXPECT_EQ(wardrobe(1).oldPath, wardrobe(2).oldPath);
    wardrobe(2).PromeniOdecu(1, 0, 3, false); // only character 2 takes it off
    EXPECT_TRUE(empty(0, 2));
    EXPECT_EQ(slot(0, 1), element(0, 3));
}

TEST_F(Wardrobe, HairOnTheSecondCharacterHidesOnlyHerDefaultHair) {
    wardrobe(2).PromeniOdecu(1, 9, 2, false);
    EXPECT_FALSE(defaultHairShown(2));
    EXPECT_TRUE(defaultHairShown(1));
}

// The count is taken with dress 1 worn. Dress 2 replaces it, so the number stays level; the failed
// dress 7 then empties slot 0, nothing shows dress 2 any more, and the count ends one lower.
TEST_F(Wardrobe, ArtNothingShowsIsReleasedAfterEveryChange) {
    wardrobe().PromeniOdecu(0, 0, 1, false);
    const std::size_t after = game.rt().resources().loadedSprites();
    wardrobe().PromeniOdecu(0, 0, 2, false);
    wardrobe().PromeniOdecu(0, 0, 7, false); // a failing call releases too
    EXPECT_LE(game.rt().resources().loadedSprites(), after);
    // Nothing of the dresses' folder but what is shown is kept: the two others were dropped.
    EXPECT_EQ(game.rt().resources().loadedSprites(), after - 1);
}

TEST_F(Wardrobe, ResetButtonsKeepsOneAndSetBtnElemBackgroundMarksOne) {
    wardrobe().SetBtnElemBackground(7);
    EXPECT_EQ(marked(), std::set<int>{7});
    wardrobe().ResetButtons(7);
    EXPECT_EQ(marked(), std::set<int>{7});
    // No button has index 101, so there is none to keep and every mark is cleared.
    wardrobe().ResetButtons(101);
    EXPECT_TRUE(marked().empty());
}

// Both functions are static and only compose text, so no scene is needed and element 12 needs no
// picture. The category and character arguments count from 0: character 3 gives Scena4, whereas
// the element number is used unchanged.
TEST(WardrobeKeys, TheSelectionKeyIsTheSameForEveryCharacter) {
    EXPECT_EQ(MenjajTeksturu::selectionKey(0, 3), "Odeca/Character1/Haljine/3");
    EXPECT_EQ(MenjajTeksturu::selectionKey(8, 12), "Odeca/Character1/Ukrasi za kosu/12");
    EXPECT_EQ(MenjajTeksturu::defaultHairPath(3), "Scena4/Character4/glava_pivot/glava/kosa_def");
}

} // namespace
