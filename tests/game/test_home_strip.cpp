// The page-snapping strip of the home scene: quick swipes and slow drags, the thresholds, the
// nearest page, the ends of the strip, the page icons; on the real scene and on small strips.

#include "engine/ScrollRect.h"
#include "engine/UIImage.h"
#include "home/ScrollSnapRect.h"
#include "home_fixture.h"

#include <gtest/gtest.h>

namespace {

using hometest::HomeGame;

// The tests call the strip's drag handlers directly, move the content object themselves between
// the calls, and then run frames until the glide ends. Positions are the content's local x, which
// falls as the page index rises, from 600 on page 0 to -600 on page 3. The Strip fixture holds the
// real scene. The small strips further down are scenes written as YAML text, so that directions
// and icon settings can vary.
constexpr const char* kStrip = "Characters/Holder/ScrollRect";
constexpr const char* kContent = "Characters/Holder/ScrollRect/Holder";

class Strip : public ::testing::Test {
protected:
    void SetUp() override {
        HOME_SCENE_OR_SKIP();
        auto o = hometest::homeOptions();
        // 1/64 is exact in binary, so frame times add up without rounding: 32 frames are 0.5 s.
        // swipe() needs this to begin exactly on a half second.
        o.frameSeconds = 1.0 / 64;
        game_ = std::make_unique<HomeGame>(o);
        game_->load("ScenaMain");
        game_->frame();
    }
    HomeGame& g() { return *game_; }
    game::ScrollSnapRect& strip() { return g().component<game::ScrollSnapRect>(kStrip); }
    float contentX() { return g().object(kContent).localPosition().x; }
    void setContentX(float x) {
        auto p = g().object(kContent).localPosition();
        p.x = x;
        g().object(kContent).setLocalPosition(p);
    }
    // Runs frames until the strip rests (at most 3 seconds).
    void settle() {
        for (int i = 0; i < 180 && strip().isGliding(); ++i)
            g().frame();
    }
    void goToPage(int page) {
        strip().LerpToPage(page);
        settle();
    }
    // A drag that moves the content by `movement` (toward the next page when positive) in
    // `seconds` of unscaled time, timed exactly: it starts at a whole half second.
    void swipe(float movement, double seconds) {
        // Frames of 1/64 s keep the clock exact; start where the drag's length in single
        // precision is what it says.
        auto& rt = g().rt();
        // Rounds the time up to a half second: 1.3 gives ceil(2.6) / 2 = 1.5. Lengths of 0.25 or
        // 1.0 fit there at once, being exact in binary. For 0.3 the rounded difference depends on
        // the size of t0, so later starts are tried, up to 32 s on.
        double t0 = std::ceil(rt.time().unscaledTimeAsDouble() * 2) / 2;
        for (int tries = 0;
             tries < 64 && static_cast<float>(t0 + seconds) - static_cast<float>(t0) !=
                               static_cast<float>(seconds);
             ++tries)
            t0 += 0.5;
        while (rt.time().unscaledTimeAsDouble() < t0)
            g().frame();
        engine::PointerEventData e;
        strip().onBeginDrag(e);
        strip().onDrag(e);
        // The next page lies at a smaller x: from 600, a movement of 41 leads to 559.
        setContentX(contentX() - movement);
        // A single frame carries the drag's whole length, so its duration is `seconds` itself and
        // not a sum of short frames.
        g().rt().frame(seconds);
        strip().onEndDrag(e);
    }
    std::unique_ptr<HomeGame> game_;
};

// The pages are 400 apart and lie evenly about 0. The size is asserted because the reads by index
// would otherwise run past the end.
TEST_F(Strip, LaysTheFourPagesOutSideBySide) {
    EXPECT_EQ(strip().pageCount(), 4);
    const auto& pages = strip().pagePositions();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].x, 600);
    EXPECT_EQ(pages[1].x, 200);
    EXPECT_EQ(pages[2].x, -200);
    EXPECT_EQ(pages[3].x, -600);
    EXPECT_EQ(contentX(), 600);
    EXPECT_EQ(strip().currentPage(), 0);
    EXPECT_EQ(strip().markedPage(), 0);
}

struct SwipeCase {
    const char* name;
    int startPage;
    float movement; // content units; relative to the scene's quick-swipe distance when `byDistance`
    bool byDistance;
    double seconds;
    int expectedPage;
};

class Swipes : public Strip, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(Swipes, EndOnTheExpectedPage) {
    const auto& c = GetParam();
    goToPage(c.startPage);
    const float d = static_cast<float>(strip().fastSwipeThresholdDistance);
    swipe(c.byDistance ? d + c.movement : c.movement, c.seconds);
    settle();
    EXPECT_EQ(strip().currentPage(), c.expectedPage);
    EXPECT_EQ(contentX(), strip().pagePositions()[static_cast<std::size_t>(c.expectedPage)].x);
    EXPECT_EQ(strip().markedPage(), c.expectedPage);
}

// Worked from the page positions 600, 200, -200 and -600. 700 units from page 0 lead to -100,
// nearer to -200 than to 200, hence page 2. Back 201 units from page 2 gives 1, which is 199 from
// page 1 and 201 from page 2. 200 units from page 0 give 400, equally far from pages 0 and 1, and
// the lower index wins. At exactly 0.3 s a movement of 41 turns no page, since 559 is nearest to
// 600.
INSTANTIATE_TEST_SUITE_P(Cases, Swipes,
                         ::testing::Values(
                             // Quick: over the distance, under 0.3 s.
                             SwipeCase{"QuickToTheNext", 0, 1, true, 0.1, 1},
                             SwipeCase{"QuickToThePrevious", 2, -41, false, 0.1, 1},
                             SwipeCase{"ExactlyTheDistanceIsNoQuickSwipe", 0, 0, true, 0.1, 0},
                             SwipeCase{"ExactlyTheTimeIsNoQuickSwipe", 0, 1, true, 0.3, 0},
                             SwipeCase{"JustUnderTheTimeIsQuick", 1, 1, true, 0.25, 2},
                             SwipeCase{"QuickPastTheLastPageComesBack", 3, 1, true, 0.1, 3},
                             SwipeCase{"QuickBeforeTheFirstPageComesBack", 0, -60, false, 0.1, 0},
                             // A quick drag of more than a page settles on the nearest page.
                             SwipeCase{"QuickLongerThanAPageSettlesNearest", 0, 700, false, 0.1, 2},
                             SwipeCase{"ExactlyOnePageIsNoQuickSwipe", 0, 400, false, 0.1, 1},
                             // Slow: the nearest page.
                             SwipeCase{"SlowShortStays", 1, 150, false, 1.0, 1},
                             SwipeCase{"SlowPastHalfMoves", 1, 250, false, 1.0, 2},
                             SwipeCase{"SlowBackPastHalf", 2, -201, false, 1.0, 1},
                             SwipeCase{"MidwayKeepsTheEarlierPage", 0, 200, false, 1.0, 0},
                             SwipeCase{"MidwayBetweenTheMiddlePages", 1, 200, false, 1.0, 1}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(Strip, TheSceneAsksForATenthOfTheNarrowestScreen) {
    // The swipe cases written in plain units, such as -41 and -60, are over the distance only
    // while it stays below 41.
    EXPECT_EQ(strip().fastSwipeThresholdDistance, 40);
    EXPECT_FLOAT_EQ(strip().fastSwipeThresholdTime, 0.3f);
}

// The numbers in the names are not a uniform page index: PozStr4 leads to index 3, PozStr2 to
// index 2 and PozStr to the first page.
TEST_F(Strip, PageButtonsGlide) {
    strip().PozStr4();
    settle();
    EXPECT_EQ(strip().currentPage(), 3);
    strip().PozStr2();
    settle();
    EXPECT_EQ(strip().currentPage(), 2);
    strip().PozStr();
    settle();
    EXPECT_EQ(contentX(), 600);
}

TEST_F(Strip, ADragDuringAGlideStopsItWhereItIs) {
    strip().LerpToPage(3);
    // Three frames are 3/64 s, meant to catch the glide under way. One more glide step after the
    // drag begins would change x.
    g().frames(3);
    const float x = contentX();
    engine::PointerEventData e;
    strip().onBeginDrag(e);
    g().frame();
    EXPECT_FALSE(strip().isGliding());
    EXPECT_EQ(contentX(), x);
}

TEST_F(Strip, TheIconsMarkThePageInView) {
    goToPage(2);
    const auto* selected =
        g().component<engine::UIImage>("Characters/Stranice/Stranica3").sprite.get();
    // Without this check a missing icon sprite would equal an unset selectedPage, and the
    // comparison below would pass.
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected, strip().selectedPage.get());
    for (const char* other : {"Stranica1", "Stranica2", "Stranica4"})
        EXPECT_EQ(g().component<engine::UIImage>(std::string("Characters/Stranice/") + other)
                      .sprite.get(),
                  strip().unselectedPage.get())
            << other;
    EXPECT_TRUE(g().object("Characters/Stranice/Stranica3/Sjaj").activeSelf());
}

TEST_F(Strip, TheIconsFollowADragBeforeItEnds) {
    engine::PointerEventData e;
    strip().onBeginDrag(e);
    strip().onDrag(e);
    // -150 is 50 from page 2 and 350 from page 1. No frame follows, so the mark has to change
    // inside onDrag.
    setContentX(-150);
    strip().onDrag(e);
    EXPECT_EQ(strip().markedPage(), 2);
}

// ---- Small strips ------------------------------------------------------------------------------

std::string smallStrip(bool horizontal, bool vertical, int icons) {
    std::string yaml = "objects:\n"
                       "  - name: Main Camera\n    position: [0, 0, -10]\n"
                       "    components: [{type: Camera, orthographicSize: 14}]\n"
                       "  - name: C\n    components: [{type: Canvas}]\n    children:\n"
                       "      - name: S\n        components:\n"
                       "          - {type: UIRect, size: [300, 200]}\n"
                       "          - {type: ScrollRect, content: C/S/H, horizontal: " +
                       std::string(horizontal ? "true" : "false") +
                       ", vertical: " + (vertical ? "true" : "false") +
                       "}\n"
                       "          - {type: ScrollSnapRect, unselectedPage: a, selectedPage: b, "
                       "pageSelectionIcons: C/I}\n"
                       "        children:\n"
                       "          - name: H\n            components: [{type: UIRect}]\n"
                       "            children:\n";
    for (int i = 0; i < 4; ++i)
        yaml +=
            "              - {name: P" + std::to_string(i) + ", components: [{type: UIRect}]}\n";
    yaml += "      - name: I\n        children:\n";
    for (int i = 0; i < icons; ++i)
        yaml += "          - {name: I" + std::to_string(i) +
                ", components: [{type: UIRect}, {type: UIImage}]}\n";
    // Without icons the children key would have no value; [] makes it an empty list.
    if (icons == 0)
        yaml += "          []\n";
    return yaml;
}

hometest::HomeOptions smallOptions(const std::string& yaml) {
    hometest::HomeOptions o;
    o.withHost = false;
    o.scenes = {{"S", yaml}};
    o.resources = {{"x.txt", ""}};
    return o;
}

TEST(SmallStrip, BothOrNoDirectionsAreTakenAsHorizontalWithAWarning) {
    for (const auto& [h, v] : {std::pair{true, true}, std::pair{false, false}}) {
        HomeGame g(smallOptions(smallStrip(h, v, 4)));
        g.load("S");
        const auto& s = g.component<game::ScrollSnapRect>("C/S");
        EXPECT_TRUE(s.isHorizontal());
        EXPECT_TRUE(g.logHas("Confusing setting of horizontal/vertical direction. Default set to "
                             "horizontal."));
        // The pages are 300 apart, the width of S: -450, -150, 150 and 450.
        EXPECT_EQ(g.object("C/S/H/P3").localPosition().x, 450);
    }
}

TEST(SmallStrip, AVerticalStripStacksItsPagesDownwards) {
    HomeGame g(smallOptions(smallStrip(false, true, 4)));
    g.load("S");
    const auto& s = g.component<game::ScrollSnapRect>("C/S");
    EXPECT_FALSE(s.isHorizontal());
    EXPECT_EQ(g.object("C/S/H/P0").localPosition().y, 300);
    EXPECT_EQ(g.object("C/S/H/P3").localPosition().y, -300);
    // To show P3 at -300 the content moves the opposite way, so the stored position has the other
    // sign.
    EXPECT_EQ(s.pagePositions()[3].y, 300);
}

TEST(SmallStrip, WithoutTheIconSpritesOrWithTheWrongNumberOfIconsNoIconIsTouched) {
    // The sprites "a" and "b" do not exist, so the strip has no icon sprites.
    HomeGame g(smallOptions(smallStrip(true, false, 4)));
    g.load("S");
    g.frame();
    // The real scene has page 0 marked after its first frame; -1 shows that no marking took place
    // here.
    EXPECT_EQ(g.component<game::ScrollSnapRect>("C/S").markedPage(), -1);
}

} // namespace
