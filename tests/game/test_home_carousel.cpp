// The home scene's carousel on the real scene: the order of the characters by language, the
// settling of the strip by its scrollbar, the introductions and the rating request, the choice
// of a character, and taps and swipes as a player makes them.

#include "dressup/ButtonManager.h"
#include "engine/AudioSource.h"
#include "engine/Scrollbar.h"
#include "home/GlavnaBiranje.h"
#include "home/ScrollSnapRect.h"
#include "home/Sound.h"
#include "home_fixture.h"

#include <gtest/gtest.h>

namespace {

using hometest::HomeGame;

// The scrollbar is a child of the scroll rect, so a test can destroy the bar and leave the strip
// itself in place.
constexpr const char* kStrip = "Characters/Holder/ScrollRect";
constexpr const char* kBar = "Characters/Holder/ScrollRect/Scrollbar";

// n counts from 1, while pages and character indices count from 0. The number belongs to the
// character and not to her place on the strip: button(1) is Dinah in every language order.
std::string button(int n) {
    return "Characters/Holder/ScrollRect/Holder/Button" + std::to_string(n);
}

class Home : public hometest::HomeSceneTest {
protected:
    game::ScrollSnapRect& strip() { return g().component<game::ScrollSnapRect>(kStrip); }
    engine::Scrollbar& bar() { return g().component<engine::Scrollbar>(kBar); }
    // Runs frames until the strip stops gliding, 240 at most. It returns without failing when the
    // limit is reached, so the caller's own expectations have to notice a strip that never came to
    // rest.
    void settle() {
        for (int i = 0; i < 240 && strip().isGliding(); ++i)
            g().frame();
    }
    // The screen point of the middle of the character in view.
    engine::Vec2 characterInView() { return g().screenPointOfWorld({0, 0, 0}); }
};

// ---- Order by language ------------------------------------------------------------------------

struct OrderCase {
    // x and page describe the same order from both sides, so a changed row needs both. In the
    // Arabic row the positions from left to right are -600 (Button3), -200 (Button2), 200
    // (Button1) and 600 (Button4), which gives the characters 2, 1, 0, 3 on pages 0 to 3.
    const char* name;
    // No value leaves "jezik" unstored, which is a different case from storing an empty text.
    std::optional<std::string> language;
    std::array<float, 4> x;  // Button1..Button4
    std::array<int, 4> page; // the character (0 Dinah .. 3 the fourth) on pages 0..3
};

class Order : public Home, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Order, PlacesTheButtonsOnTheStripsPages) {
    const auto& c = GetParam();
    std::vector<std::pair<std::string, std::variant<int, std::string>>> prefs;
    if (c.language)
        prefs.push_back({"jezik", *c.language});
    open(prefs);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g().object(button(i + 1)).localPosition().x, c.x[static_cast<std::size_t>(i)])
            << "Button" << i + 1;
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(home().characterOnPage(p), c.page[static_cast<std::size_t>(p)]) << "page " << p;
    // The strip opens on page 0 in each order, even where Dinah stands on another page.
    EXPECT_EQ(strip().currentPage(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Order,
    ::testing::Values(OrderCase{"English", "local_en", {-600, -200, 200, 600}, {0, 1, 2, 3}},
                      OrderCase{"Swedish", "local_sw", {-600, -200, 200, 600}, {0, 1, 2, 3}},
                      OrderCase{"Arabic", "local_ar", {200, -200, -600, 600}, {2, 1, 0, 3}},
                      OrderCase{"Turkish", "local_tr", {200, -200, -600, 600}, {2, 1, 0, 3}},
                      OrderCase{"Chinese", "local_zh", {200, -200, 600, -600}, {3, 1, 0, 2}},
                      OrderCase{"Indonesian", "local_in", {200, -200, 600, -600}, {3, 1, 0, 2}},
                      OrderCase{"Unknown", "local_xx", {-600, -200, 200, 600}, {0, 1, 2, 3}},
                      // The empty text occurs in the first list.
                      OrderCase{"Empty", "", {-600, -200, 200, 600}, {0, 1, 2, 3}},
                      OrderCase{"Missing", std::nullopt, {-600, -200, 200, 600}, {0, 1, 2, 3}}),
    [](const auto& c) { return std::string(c.param.name); });

// ---- Settling by the scrollbar ----------------------------------------------------------------

struct SettleCase {
    // target is read only when drawn is true and settled is false, and settledValue only when
    // settled is true, so the zeros in the other rows are fillers.
    const char* name;
    float value;
    float moved; // the distance between the presses in pixels
    bool drawn;  // the value moves toward the page
    float target;
    bool settled; // mouseUpCharacter cleared
    float settledValue;
};

class Settling : public Home, public ::testing::WithParamInterface<SettleCase> {};

// The fields that a press and release would fill are set by hand, so the single frame that follows
// shows one step of the settling without any drag of the strip.
TEST_P(Settling, DrawsTheStripToAPageInsideItsWindows) {
    const auto& c = GetParam();
    open();
    g().frames(2);
    auto& h = home();
    bar().setValue(c.value);
    // The step is worked out from the value the bar really holds, which may differ slightly from
    // the one it was given.
    const float before = bar().value();
    ASSERT_NEAR(before, c.value, 1e-4);
    h.mouseDown = 100;
    h.mouseUp = 100 + c.moved;
    h.mouseUpCharacter = true;
    g().frame();
    const float after = bar().value();
    // The flag goes down only when the bar has arrived. It stays up while the bar is still on its
    // way, and also where nothing moves it: between windows or after a release of 3 pixels.
    EXPECT_EQ(h.mouseUpCharacter, !c.settled);
    if (c.settled) {
        EXPECT_NEAR(after, c.settledValue, 1e-4);
    } else if (c.drawn) {
        EXPECT_LT(std::abs(after - c.target), std::abs(before - c.target));
        // One frame covers ten times the frame's step of the remaining gap. From 0.63 toward 2/3
        // the gap is 0.0367, so a step of 1/60 s, for example, would move the bar by about 0.0061.
        EXPECT_NEAR(after, before + (c.target - before) * 10.0f * static_cast<float>(g().step()),
                    1e-3);
    } else {
        EXPECT_NEAR(after, before, 1e-4);
    }
}

// Four pages put the resting values at 0, 1/3, 2/3 and 1. The second page's window leaves out both
// its ends, while 0.03, 0.63 and 0.97 count as inside, so swapping a strict comparison for an
// inclusive one fails a row here. The rows that settle at once start within 0.012 of their page;
// those still under way start 0.023 or more from it.
INSTANTIATE_TEST_SUITE_P(
    Windows, Settling,
    ::testing::Values(
        SettleCase{"ExactlyPointThreeIsOutside", 0.3f, 50, false, 0, false, 0},
        SettleCase{"ExactlyPointThreeSixIsOutside", 0.36f, 50, false, 0, false, 0},
        SettleCase{"ExactlyPointSixThreeIsInside", 0.63f, 50, true, 2.0f / 3, false, 0},
        SettleCase{"ExactlyPointNineSevenIsInside", 0.97f, 50, true, 1, false, 0},
        SettleCase{"ExactlyPointZeroThreeIsInside", 0.03f, 50, true, 0, false, 0},
        SettleCase{"InsideTheSecondPagesWindow", 0.31f, 50, true, 1.0f / 3, false, 0},
        SettleCase{"NearTheSecondPageSettlesOnIt", 0.335f, 50, true, 1.0f / 3, true, 1.0f / 3},
        SettleCase{"NearTheThirdPageSettlesOnIt", 0.655f, -50, true, 2.0f / 3, true, 2.0f / 3},
        SettleCase{"NearTheFirstPageSettles", 0.005f, 50, true, 0, true, 0},
        SettleCase{"NearTheLastPageSettles", 0.995f, 50, true, 1, true, 1},
        SettleCase{"BetweenWindowsIsLeftAlone", 0.5f, 50, false, 0, false, 0},
        // A release no more than 3 pixels from its press leaves the bar to the strip.
        SettleCase{"ThreePixelsIsATap", 0.63f, 3, false, 0, false, 0}),
    [](const auto& c) { return std::string(c.param.name); });

// Five pixels is above the 3 pixel limit of a tap, so the bar takes part. The page is first
// checked to 1e-3 and afterwards to 1e-4, because settling has to finish on the page's value and
// not just near it.
TEST_F(Home, AReleaseThatMovedAFewPixelsLeavesTheStripCentredOnItsPage) {
    open();
    strip().LerpToPage(1);
    settle();
    const float page = bar().value();
    ASSERT_NEAR(page, 1.0f / 3, 1e-3);
    // Five pixels between press and release: no drag, but the bar settles it.
    const engine::Vec2 p{100, 300};
    g().press(p);
    g().releaseAt({p.x + 5, p.y});
    g().seconds(1);
    EXPECT_NEAR(bar().value(), 1.0f / 3, 1e-4);
    EXPECT_FALSE(home().mouseUpCharacter);
}

TEST_F(Home, WithoutItsScrollbarTheSettlingStopsQuietly) {
    open();
    g().object(kBar).destroy();
    // A frame passes between the removal and the release, so the settling meets a bar that is
    // already gone. The 50 pixels make sure it is asked to act, and the flag must come down
    // although no page can be reached.
    g().frame();
    auto& h = home();
    h.mouseDown = 0;
    h.mouseUp = 50;
    h.mouseUpCharacter = true;
    g().frame();
    EXPECT_FALSE(h.mouseUpCharacter);
}

// ---- Introductions and the rating request ---------------------------------------------------

TEST_F(Home, DinahIntroducesHerselfWhenTheSceneOpens) {
    open();
    auto& dinah = g().component<engine::AudioSource>(button(1));
    EXPECT_TRUE(dinah.isPlaying());
    EXPECT_EQ(dinah.lastPlayedClip(), "intro_dinah");
}

TEST_F(Home, EachCharacterIntroducesHerselfWhenTheStripRestsOnHerPage) {
    open();
    strip().LerpToPage(1);
    settle();
    auto& aria = g().component<engine::AudioSource>(button(2));
    EXPECT_EQ(aria.lastPlayedClip(), "intro_aria");
    EXPECT_TRUE(aria.isPlaying());
    // One voice at a time: Dinah's line stops.
    EXPECT_FALSE(g().component<engine::AudioSource>(button(1)).isPlaying());
    // Coming back to the same page after a small drag says nothing again.
    const int plays = aria.playCount();
    strip().LerpToPage(1);
    settle();
    EXPECT_EQ(aria.playCount(), plays);
    strip().LerpToPage(3);
    settle();
    EXPECT_EQ(g().component<engine::AudioSource>(button(4)).lastPlayedClip(), "intro_character4");
}

// The Arabic order puts Dinah on page 2 and Philip, whose object is Button3, on page 0. The strip
// already opens on page 0, so it has to leave that page before coming back can count as an
// arrival.
TEST_F(Home, InArabicThePageOnTheLeftIsPhilips) {
    open({{"jezik", std::string("local_ar")}});
    // Dinah (page 2 in this order) has spoken at the opening and is not repeated...
    strip().LerpToPage(2);
    settle();
    EXPECT_EQ(g().component<engine::AudioSource>(button(1)).playCount(), 1);
    // ...Philip speaks when the strip comes back to the first page.
    strip().LerpToPage(0);
    settle();
    EXPECT_EQ(g().component<engine::AudioSource>(button(3)).lastPlayedClip(), "intro_philip");
}

// starts is the count stored before the scene opens and stored the count expected afterwards.
// Showing the request raises 3 to 4, and a count of 4 no longer brings it up. The row that stays
// at 2 shows that opening the home scene does not itself add a start.
struct RatingCase {
    const char* name;
    int starts;
    double leaveAfter; // seconds on the scene
    bool shown;
    int stored;
};

class Rating : public Home, public ::testing::WithParamInterface<RatingCase> {};

// The check falls at 4.26 - 0.5 + 0.2 = 3.96 s, so 4.5 s lies after it and 3.0 s before it. The
// rows for other starts wait 6 s, to show that the request is absent and not merely late.
TEST_P(Rating, ShowsOnTheThirdStartOnceDinahHasFinished) {
    const auto& c = GetParam();
    open({{"brUlaza", c.starts}});
    g().seconds(c.leaveAfter);
    EXPECT_EQ(g().object("Canvas/RateDialog").activeSelf(), c.shown);
    EXPECT_EQ(g().prefs().getInt("brUlaza", 0), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, Rating,
    ::testing::Values(
        // Dinah's line is 4.26 s: the check comes 0.5 s before its end plus 0.2 s.
        RatingCase{"ThirdStart", 3, 4.5, true, 4}, RatingCase{"SecondStart", 2, 6, false, 2},
        RatingCase{"FourthStart", 4, 6, false, 4},
        RatingCase{"ThirdStartLeftEarly", 3, 3.0, false, 3}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(Home, TheRatingRequestShowsOnceInTheVisit) {
    open({{"brUlaza", 3}});
    g().seconds(4.5);
    ASSERT_TRUE(g().object("Canvas/RateDialog").activeSelf());
    g().object("Canvas/RateDialog").setActive(false);
    // Putting the count back to 3 removes the stored reason for staying quiet, so only what the
    // scene remembers of this visit can hold the request back when Dinah's page is reached again.
    g().prefs().setInt("brUlaza", 3);
    strip().LerpToPage(1);
    settle();
    strip().LerpToPage(0);
    settle();
    g().seconds(4.5);
    EXPECT_FALSE(g().object("Canvas/RateDialog").activeSelf());
}

TEST_F(Home, WithSoundStoredAsZeroEverythingIsSilentAndTheRatingStillComes) {
    open({{"sound", 0}, {"brUlaza", 3}});
    EXPECT_FALSE(g().object("Canvas/Buttons/DugmiciDesno/btnSound/btnSoundON").activeSelf());
    EXPECT_TRUE(g().object("Canvas/Buttons/DugmiciDesno/btnSound/btnSoundOFF").activeSelf());
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(g().component<engine::AudioSource>(button(n)).volume(), 0) << n;
    auto& dinah = g().component<engine::AudioSource>(button(1));
    EXPECT_FALSE(dinah.isPlaying());
    // The introduction skipped its wait at the opening, before 1.5 s had passed...
    g().seconds(5);
    EXPECT_FALSE(g().object("Canvas/RateDialog").activeSelf());
    // ...and asks when Dinah's page is reached again.
    strip().LerpToPage(1);
    settle();
    strip().LerpToPage(0);
    settle();
    // With no line to wait for, only the 0.2 s delay remains, so 0.3 s is enough.
    g().seconds(0.3);
    EXPECT_TRUE(g().object("Canvas/RateDialog").activeSelf());
    EXPECT_EQ(g().prefs().getInt("brUlaza", 0), 4);
    EXPECT_FALSE(g().component<game::Sound>("Sound").click->isPlaying());
}

TEST_F(Home, AFreshInstallStoresBothSwitchesOn) {
    open();
    // The default of -1 tells a key that was never written from a stored 0 or 1.
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 1);
    EXPECT_EQ(g().prefs().getInt("sound", -1), 1);
    EXPECT_TRUE(g().object("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicON").activeSelf());
    EXPECT_TRUE(g().object("HomeSound").activeSelf());
    EXPECT_TRUE(g().component<engine::AudioSource>("HomeSound").isPlaying());
}

TEST_F(Home, MusicStoredOffKeepsTheHomeMusicOff) {
    open({{"zvuk", 0}});
    // Music is switched off by deactivating its object, whereas the characters' voices are
    // silenced through their volume.
    EXPECT_FALSE(g().object("HomeSound").activeSelf());
    EXPECT_TRUE(g().object("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicOFF").activeSelf());
}

// ---- Choosing --------------------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    // A pointer to the member function lets one test body run all four click handlers.
    void (game::GlavnaBiranje::*click)();
    int index;
    const char* label;
};

class Choice : public Home, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choice, StoresTheCharacterAndOpensTheLoadingSceneAfterASecond) {
    open();
    ((home()).*(GetParam().click))();
    EXPECT_EQ(game::ButtonManager::redBrojLika, GetParam().index);
    EXPECT_EQ(game::GlavnaBiranje::loadingScene, std::optional<std::string>("ScenaPlay"));
    EXPECT_EQ(g().labels().back(), GetParam().label);
    g().seconds(0.9);
    EXPECT_EQ(g().scene(), "ScenaMain");
    g().seconds(0.2);
    EXPECT_EQ(g().scene(), "Loading");
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Choice,
    ::testing::Values(
        ChoiceCase{"Dinah", &game::GlavnaBiranje::Character1Click, 0, "ScenaBiranje***Character1"},
        ChoiceCase{"Aria", &game::GlavnaBiranje::Character2Click, 1, "ScenaBiranje***Character2"},
        ChoiceCase{"Philip", &game::GlavnaBiranje::Character3Click, 2, "ScenaBiranje***Character3"},
        // The fourth character reports the third's label.
        ChoiceCase{"Fourth", &game::GlavnaBiranje::Character4Click, 3,
                   "ScenaBiranje***Character3"}),
    [](const auto& c) { return std::string(c.param.name); });

// The first choice comes due at 1.0 s and the second at 1.5 s. The scene is checked at 1.05 s,
// after the first alone, and at 1.65 s, when a second opening would have raised the banner count
// again.
TEST_F(Home, TwoChoicesWithinASecondKeepTheLaterAndEnterTheLoadingSceneOnce) {
    open();
    home().Character2Click();
    g().seconds(0.5);
    home().Character4Click();
    EXPECT_EQ(game::ButtonManager::redBrojLika, 3);
    const int hides = g().hostCalls("HideBanner");
    g().seconds(0.55);
    EXPECT_EQ(g().scene(), "Loading");
    g().seconds(0.6);
    EXPECT_EQ(g().scene(), "Loading");
    // The loading scene hides the banner when it opens: once.
    EXPECT_EQ(g().hostCalls("HideBanner"), hides + 1);
}

TEST_F(Home, OnlyDinahCanBeChosenWhileChoosingIsBlocked) {
    open();
    home().canClickOnCharacter = false;
    home().Character2Click();
    home().Character3Click();
    home().Character4Click();
    // This has to be checked before Dinah's click, which is let through and would fill
    // loadingScene.
    EXPECT_FALSE(game::GlavnaBiranje::loadingScene.has_value());
    home().Character1Click();
    EXPECT_EQ(game::ButtonManager::redBrojLika, 0);
    // An index of 0 would also match a value that was already 0; the log line shows that the
    // handler ran.
    EXPECT_TRUE(g().logHas("Character1Click"));
}

// ---- As a player touches it --------------------------------------------------------------------

TEST_F(Home, ATapOnTheCharacterInViewChoosesHer) {
    open();
    g().tap(characterInView());
    EXPECT_EQ(game::GlavnaBiranje::loadingScene, std::optional<std::string>("ScenaPlay"));
    EXPECT_EQ(game::ButtonManager::redBrojLika, 0);
}

TEST_F(Home, AQuickSwipeThenATapChoosesTheNewCharacter) {
    open();
    const auto c = characterInView();
    // The last argument is the drag's length in frames: 8 make a quick swipe, against the 90
    // frames of the 1.5 s drag further down.
    g().drag({c.x + 150, c.y}, {c.x - 150, c.y}, 8);
    settle();
    EXPECT_EQ(strip().currentPage(), 1);
    EXPECT_FALSE(game::GlavnaBiranje::loadingScene.has_value()) << "a swipe chooses no one";
    g().tap(c);
    EXPECT_EQ(game::ButtonManager::redBrojLika, 1);
    EXPECT_EQ(game::GlavnaBiranje::loadingScene, std::optional<std::string>("ScenaPlay"));
}

TEST_F(Home, ASlowDragSettlesOnTheNearestPageAndTheIconsFollow) {
    open();
    const auto c = characterInView();
    // Past half a page, slowly: 1.5 s.
    const auto page = g().screenPointOfWorld({14.4f * 0.6f, 0, 0}).x - c.x;
    g().drag({c.x + page / 2, c.y}, {c.x - page / 2, c.y}, 90);
    settle();
    EXPECT_EQ(strip().currentPage(), 1);
    EXPECT_EQ(strip().markedPage(), 1);
    EXPECT_NEAR(bar().value(), 1.0f / 3, 1e-3);
}

TEST_F(Home, ATapStillChoosesAfterASwipeThatEndedOnThePageIcons) {
    open();
    const auto icons = g().screenPointOf("Characters/SliderArea");
    g().drag({icons.x + 150, icons.y}, {icons.x - 150, icons.y}, 8);
    settle();
    // This makes sure the swipe really left choosing blocked; without that the tap would prove
    // nothing. The swipe also ends on Aria, since Dinah can be chosen even while blocked.
    EXPECT_FALSE(home().canClickOnCharacter);
    g().tap(characterInView());
    EXPECT_EQ(game::ButtonManager::redBrojLika, 1);
    EXPECT_TRUE(game::GlavnaBiranje::loadingScene.has_value());
}

TEST_F(Home, ATapStillChoosesAfterADialogWasClosed) {
    open();
    g().object("Canvas/QuitDialog").setActive(true);
    home().CloseDialogEvent(&g().object("Canvas/QuitDialog"));
    EXPECT_FALSE(home().canClickOnCharacter);
    // Moving to Philip's page matters for the same reason: Dinah would accept the click with the
    // block still in place.
    strip().LerpToPage(2);
    settle();
    g().tap(characterInView());
    EXPECT_EQ(game::ButtonManager::redBrojLika, 2);
}

TEST_F(Home, NoOneIsChosenThroughAnOpenDialog) {
    open();
    for (const char* dialog : {"Canvas/QuitDialog", "Canvas/AboutDialog", "Canvas/RateDialog",
                               "Canvas/SettingsDialog"}) {
        g().object(dialog).setActive(true);
        g().frame();
        g().tap(g().screenPointOfWorld({0, -8, 0}));
        // Nothing clears loadingScene inside the loop, so a choice let through by one dialog also
        // fails the dialogs after it.
        EXPECT_FALSE(game::GlavnaBiranje::loadingScene.has_value()) << dialog;
        g().object(dialog).setActive(false);
    }
}

TEST_F(Home, ARightHandButtonIsNoTapOnACharacter) {
    open();
    g().tap(g().screenPointOf("Canvas/Buttons/btnShare"));
    EXPECT_FALSE(game::GlavnaBiranje::loadingScene.has_value());
    // The label shows that the tap reached the share button, so the missing choice is not just a
    // tap that hit nothing.
    EXPECT_EQ(g().labels().back(), "ScenaBiranje***btnShare");
}

} // namespace
