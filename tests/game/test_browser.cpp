// The category and element browser on the real play scene: start-up, the opening scroll, the
// five panel states, icons (and their logged failures), element touches that dress or set the
// background, and the analytics labels.

#include "dressup/ButtonManager.h"
#include "dressup/MenjajTeksturu.h"
#include "dressup/PieceSparkle.h"
#include "dressup/WardrobeThumbnails.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/DecodeBudget.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/ScrollRect.h"
#include "engine/Scrollbar.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"
#include "play_fixture.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using game::ButtonManager;

// Row buttons are named from 1 but categories are counted from 0, so category 6 is "Button7".
// "Button15" is not a category: it opens the backgrounds, and marks() reports it as 14.
const std::string kRow = "Canvas/Panel/Scroll View/CategoryHolder/Button";
// Element buttons are named from 0, "Button0" to "Button11", while wardrobe pieces are numbered
// from 1: "Button2" puts on piece 3.
const std::string kElements = "Canvas/Panel/ScrollViewElementi/Elementi";

// Sets both sound preferences together and returns fresh options, so a test can change its copy
// before building a game.
playtest::PlayOptions withSound(int character = 0) {
    playtest::PlayOptions o;
    o.prefs = {{"sound", 1}, {"zvuk", 1}};
    o.character = character;
    return o;
}

// Each test gets its own game, already one frame into the play scene with character 0 and sound
// on. The game sits in an optional so that it is built in SetUp, after the content check, and not
// together with the fixture.
class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_BUILT_CONTENT();
        game.emplace(withSound());
        game->load("ScenaPlay");
        game->frame();
    }
    // Valid only once SetUp has filled the optional; every helper below goes through it.
    playtest::PlayGame& g() { return *game; }
    ButtonManager& bm() { return g().component<ButtonManager>("ButtonManager"); }
    // Calls the button component directly instead of sending a pointer touch, so the helpers also
    // reach buttons on a closed panel. Several tests depend on that.
    void category(int i) { g().component<engine::Button>(kRow + std::to_string(i + 1)).click(); }
    void backgrounds() { g().component<engine::Button>(kRow + "15").click(); }
    void element(int a) {
        g().component<engine::Button>(kElements + "/Button" + std::to_string(a)).click();
    }
    bool panelOpen() { return g().object(kElements).activeSelf(); }
    // The marked category-row buttons.
    std::vector<int> marks() {
        // Compares sprite pointers, not pixels. The result is in rising order, so tests can
        // compare it with a literal list.
        std::vector<int> out;
        for (int i = 0; i < 15; ++i)
            if (g().component<engine::UIImage>(kRow + std::to_string(i + 1)).sprite ==
                bm().imgActive)
                out.push_back(i);
        return out;
    }
    // The icon sits in a child image whose name repeats the button's number, such as
    // "Button3/Image3". The button's own image carries the mark instead, so the two must not be
    // mixed up.
    std::shared_ptr<engine::Sprite> icon(int a) {
        const std::string n = std::to_string(a);
        return g().component<engine::UIImage>(kElements + "/Button" + n + "/Image" + n).sprite;
    }
    // Reads the sprite worn in slot i, where i is the category index. The path is fixed to the
    // first character, which is the one this fixture chooses.
    std::shared_ptr<engine::Sprite> slot(int i) {
        return g()
            .component<game::MenjajTeksturu>("Scena1/Character1")
            .deloviHolder.at(static_cast<std::size_t>(i))
            ->sprite;
    }
    std::shared_ptr<engine::Sprite> background() {
        return g().component<engine::SpriteRenderer>("MainScena/Background").sprite;
    }

    std::optional<playtest::PlayGame> game;
};

// The bar runs from 1 to 0 in 1.2 s, so the value after t seconds is about 1 - t / 1.2. The
// tolerance of 0.03 at the middle stands for about 0.036 s of frame timing.
TEST_F(Browser, TheOpeningScrollRunsTheCategoryRowFromOneEndToTheOtherInAboutOneSecond) {
    auto& bar = g().component<engine::Scrollbar>("Canvas/Panel/Scroll View/Scrollbar");
    EXPECT_TRUE(bm().startingSlider);
    EXPECT_GT(bar.value(), 0.95f);
    g().seconds(0.6);
    // Half way at 0.6 s of its 1.2 s.
    EXPECT_NEAR(bar.value(), 0.5f, 0.03f);
    // Now at 1.15 s, just short of the end: about 0.04 of the way is left, so the flag must still
    // be set.
    g().seconds(0.55);
    EXPECT_TRUE(bm().startingSlider);
    EXPECT_GT(bar.value(), 0.0f);
    // At 1.3 s the scroll is over. The value is compared exactly, so the end has to land on 0 and
    // not merely near it.
    g().seconds(0.15);
    EXPECT_FALSE(bm().startingSlider);
    EXPECT_EQ(bar.value(), 0.0f);
    // The bar and the row are separate components; this shows that the row's content followed the
    // bar.
    EXPECT_NEAR(g().component<engine::ScrollRect>("Canvas/Panel/Scroll View")
                    .horizontalNormalizedPosition(),
                0.0f, 1e-4f);
}

TEST_F(Browser, TheDefaultBackgroundIsUpAndTheSidePanelHidden) {
    EXPECT_EQ(background(), g().sprite("Pozadine/0/pozadina"));
    EXPECT_EQ(ButtonManager::buttonsDole, 0);
    EXPECT_FALSE(panelOpen());
}

// One step of the browser and the state it leaves.
struct Step {
    const char* what;
    int category; // -1: the background button
    bool panel;
    std::vector<int> marks;
    // False only while the backgrounds are on show, which is when the next background touch closes
    // the panel.
    bool btnPoz;
    // 0 after a category touch and 2 after a background touch. Closing the panel does not change
    // it.
    int isDressUpButtons;
    int closedCategory; // the row button whose touch closes (-1: none)
    // The element buttons still marked when every one was marked before the step (a category
    // touch clears them all; the background touch keeps button 7's), and the step's label.
    std::vector<int> elementMarks;
    // Category steps share one label, whichever category it is and whether it opens or closes, so
    // the label alone does not identify the button.
    const char* label;
};

TEST_F(Browser, ThePanelWalksThroughItsFiveStates) {
    // The rows are cumulative: each starts from the state the one before left, so inserting or
    // moving a row changes what later rows should expect. Note the difference in closing: a second
    // category touch clears the row's mark, while a second background touch keeps mark 14.
    const std::vector<Step> steps = {
        {"open shirts", 1, true, {1}, true, 0, 1, {}, "Scenaplay***btnDressUp1"},
        {"close shirts", 1, false, {}, true, 0, -1, {}, "Scenaplay***btnDressUp1"},
        {"open shoes", 6, true, {6}, true, 0, 6, {}, "Scenaplay***btnDressUp1"},
        {"open backgrounds", -1, true, {14}, false, 2, -1, {7}, "Scenaplay***btnPozadina"},
        {"close backgrounds", -1, false, {14}, true, 2, -1, {7}, "Scenaplay***btnPozadina"},
        {"open backgrounds again", -1, true, {14}, false, 2, -1, {7}, "Scenaplay***btnPozadina"},
        {"open shoes from backgrounds", 6, true, {6}, true, 0, 6, {}, "Scenaplay***btnDressUp1"},
        {"open dresses", 0, true, {0}, true, 0, 0, {}, "Scenaplay***btnDressUp1"},
    };
    auto& wardrobe = g().component<game::MenjajTeksturu>("Scena1/Character1");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // No element is touched in this test, so without marking them all first there would be
        // nothing for a step to clear or keep.
        for (auto* image : wardrobe.dressUpElementi)
            image->sprite = wardrobe.activeSprite;
        if (s.category < 0)
            backgrounds();
        else
            category(s.category);
        EXPECT_EQ(panelOpen(), s.panel);
        EXPECT_EQ(marks(), s.marks);
        EXPECT_EQ(bm().btnPoz, s.btnPoz);
        EXPECT_EQ(bm().isDressUpButtons, s.isDressUpButtons);
        // True means the next touch on that row button opens its category, false that it closes
        // it. After "open shirts" only entry 1 is false. The background button has no entry here;
        // btnPoz plays that part.
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(bm().dressUpBtnStatus.at(static_cast<std::size_t>(i)), i != s.closedCategory)
                << "row button " << i;
        std::vector<int> marked;
        for (std::size_t i = 0; i < wardrobe.dressUpElementi.size(); ++i)
            if (wardrobe.dressUpElementi[i]->sprite == wardrobe.activeSprite)
                marked.push_back(static_cast<int>(i));
        EXPECT_EQ(marked, s.elementMarks);
        EXPECT_EQ(g().labels().back(), s.label);
    }
}

TEST_F(Browser, ClosingACategoryStillRemembersItAndLoadsItsIcons) {
    // The first touch opens the category, the second closes it.
    category(2);
    category(2);
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(ButtonManager::komadOdece, 2);
    EXPECT_EQ(icon(0), g().sprite("Ikone/Character0/Suknje/1"));
    EXPECT_EQ(icon(11), g().sprite("Ikone/Character0/Suknje/12"));
}

TEST_F(Browser, ACategoryWithoutIconsLogsOncePerVisitAndShowsThumbnailsOfItsOwnPieces) {
    const auto missing = [this] { return g().logCount("Greska prilikom postavljanja ikonica."); };
    // Starting from shoes fills the buttons with shoe icons, so the check below can tell whether
    // any were left behind.
    category(6); // shoes
    for (int dashed : {8, 10, 12}) {
        SCOPED_TRACE(dashed);
        // Taken anew for each category, so the check measures this touch alone and not the total
        // so far.
        const int before = missing();
        category(dashed);
        EXPECT_EQ(missing(), before + 1) << "once for the category, not once per button";
        for (int a = 0; a < 12; ++a) {
            const auto shown = icon(a);
            ASSERT_TRUE(shown && shown->texture());
            EXPECT_NE(shown, g().sprite("Ikone/Character0/Cipele/" + std::to_string(a + 1)));
            EXPECT_EQ(shown->texture()->width(), game::WardrobeThumbnails::kSize);
            // The folder path brings its own trailing slash, so the number is appended directly:
            // category 8 and button 0 give "Odeca/Character1/Ukrasi za kosu/1".
            const auto piece =
                g().sprite("Odeca/Character1/" +
                           game::MenjajTeksturu::folderPaths[static_cast<std::size_t>(dashed)] +
                           std::to_string(a + 1));
            ASSERT_TRUE(piece);
            // Pixels are compared because the expected thumbnail is made separately here and is a
            // different sprite object from the one on the button.
            EXPECT_EQ(shown->texture()->image().rgba,
                      game::WardrobeThumbnails::make(*piece)->texture()->image().rgba)
                << "button " << a << " shows its own piece";
        }
        EXPECT_NE(icon(0), icon(1)) << "each button shows its own piece";
    }
    // Category 12 was open, so the first touch opens 8 and the second closes it. The element touch
    // that follows works on the remembered category, not on an open panel.
    category(8);
    category(8);
    element(0); // a hair ornament is still put on from its wardrobe folder
    EXPECT_EQ(slot(8), g().sprite("Odeca/Character1/Ukrasi za kosu/1"));
    EXPECT_EQ(g().labels().back(), "Scenaplay***elem81");
    for (int again : {10, 12, 10})
        category(again);
    EXPECT_EQ(missing(), 3) << "each of the three categories once in this visit";
    // The next visit of the play scene says it again, once.
    g().load("ScenaPlay");
    // The log is kept across loads, so the total goes on from 3 to 4 although the category is then
    // touched three times.
    g().frame();
    category(10);
    category(10);
    category(10);
    EXPECT_EQ(missing(), 4);
}

// Whatever was open before, a category's buttons never show the previous category's icons.
TEST_F(Browser, EveryCategoryShowsIconsThatAreNotThePreviousCategorys) {
    std::vector<std::shared_ptr<engine::Sprite>> before; // the scene starts with the dresses' icons
    // Neighbouring entries always differ, since repeating a category would rightly show the same
    // icons and fail. The tail mixes categories that have no icons of their own (8, 10, 12) with
    // others, so thumbnails follow icons and icons follow thumbnails.
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1, 8, 13, 10, 12, 9, 11}) {
        SCOPED_TRACE(c);
        if (c < 0)
            backgrounds();
        else
            category(c);
        for (int a = 0; a < 12; ++a) {
            ASSERT_TRUE(icon(a));
            // Compares with all twelve old icons, not just the same button's, so an old icon that
            // moved to another button is caught too.
            for (const auto& old : before)
                EXPECT_NE(icon(a), old) << "button " << a;
        }
        // Only the step just before counts; an icon may come back when its category is visited
        // again later.
        before.clear();
        for (int a = 0; a < 12; ++a)
            before.push_back(icon(a));
    }
}

TEST_F(Browser, AnElementButtonDressesWithTheNextNumberAndReportsIt) {
    category(0);
    element(2);
    EXPECT_EQ(slot(0), g().sprite("Odeca/Character1/Haljine/3"));
    const auto labels = g().labels();
    // Guards the index below: with fewer than two labels, size() - 2 would wrap round to a huge
    // unsigned number.
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[labels.size() - 2], "Scenaplay***btnDressUp1");
    // The label joins the category index and the piece number, counted from 1, with no separator:
    // category 0 and piece 3 give "03", category 13 and piece 12 give "1312".
    EXPECT_EQ(labels.back(), "Scenaplay***elem03");
    category(13);
    element(11);
    EXPECT_EQ(slot(13), g().sprite("Odeca/Character1/Ogrlice/12"));
    EXPECT_EQ(g().labels().back(), "Scenaplay***elem1312");
}

TEST_F(Browser, EveryCategoryAndElementDressesTheCharacter) {
    for (int c = 0; c < 14; ++c) {
        category(c);
        for (int a = 0; a < 12; ++a) {
            // Each of the 168 touches is on a different piece. A second touch on a worn piece
            // would take it off and the slot would no longer match.
            element(a);
            ASSERT_EQ(slot(c),
                      g().sprite("Odeca/Character1/" +
                                 game::MenjajTeksturu::folderPaths[static_cast<std::size_t>(c)] +
                                 std::to_string(a + 1)))
                << "category " << c << " element " << a + 1;
        }
    }
    EXPECT_FALSE(g().logHas("Greska: Menjanje odece."));
}

// Drawn as the player sees it, every piece of every category and every background leaves the
// game's art well inside its decode budget: no picture is left out.
TEST(BrowserArt, DressingEverythingDrawnStaysWellInsideTheArtBudget) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions o = withSound();
    // The fixture's games run without this option; here the pictures have to be drawn for the
    // decode budget to be put to use.
    o.withRenderer = true;
    playtest::PlayGame g(o);
    g.load("ScenaPlay");
    // Lets the 1.2 s opening scroll finish before the first click.
    g.seconds(1.5);
    auto click = [&](const std::string& path) {
        g.component<engine::Button>(path).click();
        // The frames give each newly chosen picture a chance to be drawn before the next click
        // replaces it.
        g.frames(2);
    };
    for (int c = 0; c < 14; ++c) {
        click(kRow + std::to_string(c + 1));
        for (int a = 0; a < 12; ++a)
            click(kElements + "/Button" + std::to_string(a));
    }
    click(kRow + "15");
    for (int a = 0; a < 12; ++a)
        click(kElements + "/Button" + std::to_string(a));
    const engine::DecodeBudget& budget = g.rt().resources().decodeBudget();
    ::testing::Test::RecordProperty("peakDecodedArtMiB", std::to_string(budget.peak() >> 20));
    // Without this the upper limit below would also pass if nothing had been decoded at all.
    EXPECT_GT(budget.peak(), 0u);
    EXPECT_LT(budget.peak(), budget.limit() / 2);
    EXPECT_FALSE(g.logHas("is left out"));
}

TEST_F(Browser, WhileTheBackgroundsAreShownButtonASetsBackgroundA) {
    backgrounds();
    // Backgrounds are numbered from 0 like their buttons, so there is no step of one here as there
    // is with wardrobe pieces.
    EXPECT_EQ(icon(3), g().sprite("Ikone/Pozadine/3"));
    element(3);
    EXPECT_EQ(background(), g().sprite("Pozadine/3/pozadina"));
    EXPECT_EQ(g().component<engine::UIImage>(kElements + "/Button3").sprite,
              g().component<game::MenjajTeksturu>("Scena1/Character1").activeSprite);
    element(0);
    EXPECT_EQ(background(), g().sprite("Pozadine/0/pozadina"));
    // Choosing a background sends no label of its own: the last one is still that of the touch
    // that opened the backgrounds.
    EXPECT_EQ(g().labels().back(), "Scenaplay***btnPozadina");
}

TEST_F(Browser, TheSecondBackgroundTouchHidesThePanelButKeepsItsMark) {
    backgrounds();
    backgrounds();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(marks(), std::vector<int>{14});
    element(5); // a touch on the hidden panel's button would still choose a background
    EXPECT_EQ(background(), g().sprite("Pozadine/5/pozadina"));
}

TEST_F(Browser, OnlyACategoryTouchScrollsTheElementPanelBack) {
    category(0);
    auto& bar = g().component<engine::Scrollbar>("Canvas/Panel/ScrollViewElementi/Scrollbar");
    // Any position away from 0 would do; it only has to differ from where a category touch puts
    // the bar.
    bar.setValue(0.7f);
    backgrounds();
    EXPECT_FLOAT_EQ(bar.value(), 0.7f);
    category(3);
    EXPECT_FLOAT_EQ(bar.value(), 0.0f);
}

TEST_F(Browser, EveryTouchClicksWhenSoundIsOn) {
    auto& klik = g().component<engine::AudioSource>("Voice/klik");
    category(0);
    element(0);
    backgrounds();
    element(1);
    // One click for each of the four touches: category, piece, background button, background.
    EXPECT_EQ(klik.playCount(), 4);
}

TEST_F(Browser, APieceGoingOnSparklesAtThePieceAndSoundsButComingOffDoesNot) {
    auto& sound = g().component<engine::AudioSource>("Voice/klikPostavljanjeOdece");
    auto& sparkle = g().component<engine::ParticleSystem>("Efekti/PostaviOdecu");
    engine::GameObject& character = g().object("Scena1/Character1");
    struct Put {
        const char* what;
        int category, button;
        // True when the touch puts a piece on, which is when both the sound and the sparkle are
        // expected.
        bool answered;
    };
    // The steps build on each other: touching the same shoes again takes them off, and a third
    // touch puts them back on. The repeated category touches also close and reopen the panel,
    // which does not disturb the element touch.
    const Put steps[] = {
        {"shoes on", 6, 1, true},
        {"the same shoes off", 6, 1, false},
        {"shoes on again", 6, 1, true},
        {"a wand in the right hand", 7, 4, true},
        {"a bag in the left hand", 7, 0, true},
        {"lips", 12, 2, true},
    };
    // Running total of expected plays. A step that takes a piece off leaves it as it was, so an
    // extra play there is caught.
    int plays = 0;
    for (const Put& s : steps) {
        SCOPED_TRACE(s.what);
        category(s.category);
        element(s.button);
        plays += s.answered ? 1 : 0;
        EXPECT_EQ(sound.playCount(), plays);
        EXPECT_EQ(sparkle.playCount(), plays);
        if (!s.answered)
            continue;
        // the burst is over the piece: the anchor on the canvas, through the character's placement
        const auto p = game::PieceSparkle::anchor(s.category, s.button + 1);
        // The anchor is in canvas pixels with y downwards, the character's space in units of 100
        // pixels with y upwards and its origin at (300, 600). An anchor of (400, 500) becomes the
        // local point (1, 1), which the character's transform then places in the world.
        const engine::Vec3 want =
            character.transformPoint({(p.x - 300) / 100.0f, (600 - p.y) / 100.0f, 0});
        EXPECT_NEAR(sparkle.gameObject().position().x, want.x, 1e-4f);
        EXPECT_NEAR(sparkle.gameObject().position().y, want.y, 1e-4f);
    }
    EXPECT_GT(game::PieceSparkle::anchor(7, 5).x, 300) << "the wand is held in the right hand";
    EXPECT_LT(game::PieceSparkle::anchor(7, 1).x, 300) << "the bag in the left";
}

TEST(BrowserSound, NoClothesOnSoundWhileSoundIsOff) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions o;
    o.prefs = {{"sound", 0}, {"zvuk", 0}};
    playtest::PlayGame g(o);
    g.load("ScenaPlay");
    g.frame();
    g.component<engine::Button>(kRow + "1").click();
    g.component<engine::Button>(kElements + "/Button0").click();
    EXPECT_EQ(g.component<engine::AudioSource>("Voice/klikPostavljanjeOdece").playCount(), 0);
    EXPECT_EQ(g.component<engine::ParticleSystem>("Efekti/PostaviOdecu").playCount(), 1)
        << "the sparkle is seen with sound off too";
}

TEST(BrowserStart, TheChosenCharacterStandsAtTheDressUpPositionAndTheOthersStayAway) {
    REQUIRE_BUILT_CONTENT();
    for (int chosen = 0; chosen < 4; ++chosen) {
        SCOPED_TRACE(chosen);
        // The chosen character is part of the start options, so each choice needs a game of its
        // own.
        playtest::PlayGame g(withSound(chosen));
        g.load("ScenaPlay");
        g.frame();
        for (int k = 0; k < 4; ++k) {
            engine::GameObject& root = g.object("Scena" + std::to_string(k + 1));
            EXPECT_EQ(root.activeSelf(), k == chosen) << k;
        }
        engine::GameObject& root = g.object("Scena" + std::to_string(chosen + 1));
        EXPECT_FLOAT_EQ(root.localPosition().y, -0.5f);
        // Compares addresses: the manager must hold this very scene object, not an equal one.
        EXPECT_EQ(g.component<ButtonManager>("ButtonManager").vilaPlay, &root);
    }
}

TEST(BrowserStart, ACharacterIndexFromOutsideTheFourShowsTheFirst) {
    REQUIRE_BUILT_CONTENT();
    // Valid indexes are 0 to 3. With 7 the stored index must become 0 as well, or the shown
    // character and the one being dressed could differ.
    playtest::PlayGame g(withSound(7));
    g.load("ScenaPlay");
    g.frame();
    EXPECT_TRUE(g.object("Scena1").activeSelf());
    EXPECT_EQ(ButtonManager::redBrojLika, 0);
    g.component<engine::Button>(kRow + "1").click();
    g.component<engine::Button>(kElements + "/Button0").click();
    EXPECT_FALSE(g.logHas("Greska: Menjanje odece."));
}

TEST(BrowserStart, AMissingCategoryScrollbarEndsTheOpeningScrollWithItsMessage) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions o = withSound();
    // A scene with no canvas, and so no scrollbar to find. Scena1 starts inactive, so finding it
    // active at the end shows that the start-up turned it on, not the scene text.
    o.scenes["Bare"] = R"(objects:
  - name: Scena1
    active: false
  - name: GlavnaSkripta
    components: [{type: Glavna, scena1: Scena1}]
  - name: ButtonManager
    components: [{type: ButtonManager}]
)";
    playtest::PlayGame g(o);
    g.load("Bare");
    g.frame();
    EXPECT_TRUE(g.logHas("Slider not found."));
    // The opening scroll has nothing to move, so its flag must be cleared instead of staying set
    // for good.
    EXPECT_FALSE(g.component<ButtonManager>("ButtonManager").startingSlider);
    EXPECT_TRUE(g.object("Scena1").activeSelf());
}

// A default background that cannot be shown is logged, and the category row still scrolls open.
TEST(BrowserStart, ABrokenDefaultBackgroundStillLetsTheCategoryRowScrollOpen) {
    playtest::PlayOptions o = withSound();
    o.pictures = {"UI/Elementi/activeSprite", "UI/Elementi/normalSprite"};
    // The file is present but cannot be read as a picture, which is a different failure from a
    // missing one. The store is made up here, so this test does not ask for the built content.
    o.texts = {{"Pozadine/0/pozadina.png", "not a picture"}};
    playtest::PlayGame g(o);
    g.load("ScenaPlay");
    g.frame();
    EXPECT_TRUE(g.logHas("no background 0"));
    auto& bm = g.component<ButtonManager>("ButtonManager");
    EXPECT_TRUE(bm.startingSlider);
    // Longer than the 1.2 s scroll, so the flag must be down and the bar exactly at 0.
    g.seconds(1.4);
    EXPECT_FALSE(bm.startingSlider);
    EXPECT_EQ(g.component<engine::Scrollbar>("Canvas/Panel/Scroll View/Scrollbar").value(), 0.0f);
}

TEST(BrowserIcons, MissingBackgroundIconsAreLoggedPerButtonAndTheButtonsKeepTheirIcons) {
    // The real scene over a store holding three background icons and the default background.
    playtest::PlayOptions o = withSound();
    o.pictures = {"Ikone/Pozadine/0",    "Ikone/Pozadine/1",         "Ikone/Pozadine/2",
                  "Pozadine/0/pozadina", "UI/Elementi/activeSprite", "UI/Elementi/normalSprite"};
    playtest::PlayGame g(o);
    g.load("ScenaPlay");
    g.frame();
    g.component<engine::Button>(kRow + "15").click();
    // Twelve buttons less the three icons in the store leaves nine messages, one per button. A
    // category without icons logs once for all its buttons instead.
    EXPECT_EQ(g.logCount("Greska prilikom postavljanja ikonica pozadine."), 9);
    EXPECT_EQ(g.component<engine::UIImage>(kElements + "/Button2/Image2").sprite,
              g.sprite("Ikone/Pozadine/2"));
    // The store holds no wardrobe icons either, so the icon this button keeps is an empty one.
    EXPECT_EQ(g.component<engine::UIImage>(kElements + "/Button3/Image3").sprite, nullptr);
    // A background without art ends the touch: no mark, no click.
    auto& klik = g.component<engine::AudioSource>("Voice/klik");
    // Counted after the background button was clicked, so only the touch on "Button4" is measured.
    const int clicks = klik.playCount();
    g.component<engine::Button>(kElements + "/Button4").click();
    EXPECT_EQ(g.component<engine::SpriteRenderer>("MainScena/Background").sprite,
              g.sprite("Pozadine/0/pozadina"));
    EXPECT_EQ(klik.playCount(), clicks);
    EXPECT_NE(g.component<engine::UIImage>(kElements + "/Button4").sprite,
              g.component<game::MenjajTeksturu>("Scena1/Character1").activeSprite);
}

// The element panel opens at its left end however it is first opened and whatever the screen's
// aspect: the window is stretched to the screen at start, and the content must not be left at
// the scroll position the stretch happens to give it.
TEST(BrowserPanelStart, TheFirstOpeningShowsButtonZeroAtTheLeftEdgeOnEveryAspect) {
    REQUIRE_BUILT_CONTENT();
    struct Case {
        int width, height;
        bool categoryFirst; // a category touch first, then the background button
        bool atOnce;        // the background button on the first frame, looked at at once
    };
    // The shapes run from a very tall 1080x2520 to a wide 1280x720, because the stretch at start
    // depends on the aspect. The last two rows check the position before any time has passed in
    // which it could settle.
    const std::vector<Case> cases = {
        {720, 1280, false, false},  {720, 1280, true, false},  {1080, 2340, false, false},
        {1080, 2520, false, false}, {600, 1300, false, false}, {768, 1024, false, false},
        {1280, 720, false, false},  {1080, 2520, true, false}, {720, 1280, false, true},
        {768, 1024, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (c.categoryFirst ? " category first" : " backgrounds first") +
                     (c.atOnce ? " at once" : ""));
        playtest::PlayOptions o = withSound();
        o.width = c.width;
        o.height = c.height;
        playtest::PlayGame g(o);
        g.load("ScenaPlay");
        g.frame();
        if (!c.atOnce)
            g.seconds(1.8); // the opening scroll of the category row is over
        // Here the panel is first opened by a category, so the background button switches an open
        // panel instead of opening a closed one.
        if (c.categoryFirst) {
            g.component<engine::Button>(kRow + "1").click();
            g.seconds(0.5);
        }
        g.component<engine::Button>(kRow + "15").click();
        if (!c.atOnce)
            g.seconds(1.0);
        ASSERT_TRUE(g.object(kElements).activeSelf());
        auto& scroll = g.component<engine::ScrollRect>("Canvas/Panel/ScrollViewElementi");
        EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 0.0f, 1e-3f);
        // Checks the edges themselves as well as the normalized position: the content's left edge
        // must meet the window's left edge to within half a unit.
        EXPECT_NEAR(scroll.contentBounds().xMin(), scroll.viewBounds().xMin(), 0.5f);
        EXPECT_NEAR(
            g.component<engine::Scrollbar>("Canvas/Panel/ScrollViewElementi/Scrollbar").value(),
            0.0f, 1e-3f);
        // Background 0's button is whole on screen, by the left edge.
        const engine::Camera* camera = engine::Camera::main(g.rt());
        ASSERT_NE(camera, nullptr);
        // Corner 0 is read as the left edge and corner 1 as the right, both turned into screen
        // pixels by the main camera.
        const auto corners = g.component<engine::UIRect>(kElements + "/Button0").worldCorners();
        const float left = camera->worldToScreenPoint(corners[0]).x;
        const float right = camera->worldToScreenPoint(corners[1]).x;
        EXPECT_GE(left, 0.0f);
        EXPECT_LE(right, static_cast<float>(c.width));
        // By the left edge means within a tenth of the width, such as 72 pixels on a 720 pixel
        // screen.
        EXPECT_LT(left, 0.1f * static_cast<float>(c.width));
    }
}

} // namespace
