// The window's letterbox: the game plays at an upright shape the scenes are laid out for, keeps
// the aspect it started with, drawn at the largest size of that aspect that fits the drawable
// area, centred; window points map through the same box, and points on the bars are outside the
// game.

#include "engine/Input.h"
#include "platform/InputMapper.h"
#include "platform/Letterbox.h"

#include <gtest/gtest.h>

namespace {

using engine::TouchPhase;
using engine::Vec2;
using platform::fitGame;
using platform::GameRect;
using platform::ScreenView;
using platform::windowToGame;

TEST(Letterbox, TheGameIsTheLargestBoxOfItsAspectCentredInTheDrawable) {
    struct Case {
        const char* what;
        int aspectW, aspectH, drawW, drawH;
        GameRect expected;
    };
    const Case cases[] = {
        {"the asked size", 720, 1280, 720, 1280, {0, 0, 720, 1280}},
        {"narrower window: bars above and below", 720, 1280, 600, 1200, {0, 66, 600, 1067}},
        {"square window: bars left and right", 720, 1280, 1000, 1000, {218, 0, 563, 1000}},
        {"fullscreen on a square display", 720, 1280, 1400, 1400, {306, 0, 788, 1400}},
        {"landscape display", 720, 1280, 1920, 1080, {656, 0, 608, 1080}},
        {"twice the size: sharp, not stretched", 720, 1280, 1440, 2560, {0, 0, 1440, 2560}},
        {"a landscape game in a portrait window", 1280, 720, 720, 1280, {0, 437, 720, 405}},
        {"a tiny window still shows a pixel", 720, 1280, 1, 1000, {0, 499, 1, 2}},
        {"the same aspect at another size", 1080, 1920, 720, 1280, {0, 0, 720, 1280}},
        {"no drawable yet: the aspect's own size", 720, 1280, 0, 0, {0, 0, 720, 1280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GameRect r = fitGame(c.aspectW, c.aspectH, c.drawW, c.drawH);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        // The box fits, and keeps the aspect to within a pixel.
        if (c.drawW > 0 && c.drawH > 0) {
            EXPECT_LE(r.x + r.width, c.drawW);
            EXPECT_LE(r.y + r.height, c.drawH);
            EXPECT_NEAR(static_cast<double>(r.width) * c.aspectH / c.aspectW, r.height, 1.0);
        }
    }
}

TEST(Letterbox, AScreenOfAnotherShapePlaysTheLargestUprightGameThatFits) {
    using platform::GameSize;
    using platform::supportedGameSize;
    struct Case {
        const char* what;
        GameSize screen, expected;
    };
    const Case cases[] = {
        {"a phone", {720, 1280}, {720, 1280}},
        {"the tallest phone (0.4615)", {1080, 2340}, {1080, 2340}},
        {"a tablet (0.75)", {1536, 2048}, {1536, 2048}},
        {"narrower than the narrowest: bars above and below", {400, 1200}, {400, 869}},
        {"wider than a tablet: bars at the sides", {900, 1000}, {750, 1000}},
        {"square", {1000, 1000}, {750, 1000}},
        {"landscape: upright 9:16", {1280, 720}, {405, 720}},
        {"a landscape display", {1920, 1080}, {607, 1080}},
        {"the smallest size", {16, 16}, {12, 16}},
        {"a sliver", {16, 8192}, {16, 34}},
        {"nothing yet", {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GameSize g = supportedGameSize(c.screen.width, c.screen.height);
        EXPECT_EQ(g.width, c.expected.width);
        EXPECT_EQ(g.height, c.expected.height);
        // inside the screen, and of a shape the scenes are laid out for (9:16 when landscape)
        const double aspect = static_cast<double>(g.width) / g.height;
        if (c.screen.width >= 16) {
            EXPECT_LE(g.width, c.screen.width);
            EXPECT_LE(g.height, c.screen.height);
            EXPECT_GE(aspect, platform::kNarrowestAspect);
            EXPECT_LE(aspect, platform::kWidestAspect);
        }
    }
}

TEST(Letterbox, WindowPointsMapThroughTheBoxAndTheBarsAreOutside) {
    // 720x1280 game in a 1000x1000 window: the picture is 563x1000 at x 218.
    const ScreenView square = ScreenView::letterboxed(720, 1280, 1000, 1000, 1000, 1000);
    // The same on a high-density screen: window units are half the pixels.
    const ScreenView dense = ScreenView::letterboxed(720, 1280, 500, 500, 1000, 1000);
    // The picture not redrawn yet at the new size: 720x1280 game pixels in a 563x1000 box.
    ScreenView stale = square;
    stale.gameWidth = 720;
    stale.gameHeight = 1280;
    struct Case {
        const char* what;
        ScreenView view;
        float x, y;
        bool inside;
        Vec2 game;
    };
    const Case cases[] = {
        {"the box's top-left corner", square, 218, 0, true, {0, 0}},
        {"the middle", square, 499.5f, 500, true, {281.5f, 500}},
        {"on the left bar", square, 100, 500, false, {0, 500}},
        {"on the right bar", square, 900, 10, false, {563, 10}},
        {"just past the right edge", square, 781, 10, false, {563, 10}},
        {"outside the window above", square, 300, -5, false, {82, 0}},
        {"dense screen: window units doubled", dense, 249.75f, 250, true, {281.5f, 500}},
        {"dense screen: on the bar", dense, 50, 250, false, {0, 500}},
        {"stale picture: scaled to the game's pixels", stale, 218 + 281.5f, 500, true, {360, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::GamePoint p = windowToGame(c.view, c.x, c.y);
        EXPECT_EQ(p.inside, c.inside);
        EXPECT_NEAR(p.position.x, c.game.x, 1e-3f);
        EXPECT_NEAR(p.position.y, c.game.y, 1e-3f);
    }
}

TEST(Letterbox, AWindowWithoutBarsMapsOneToOne) {
    const ScreenView v = ScreenView::whole(720, 1280);
    EXPECT_EQ(v.game, (GameRect{0, 0, 720, 1280}));
    const platform::GamePoint p = windowToGame(v, 100, 200);
    EXPECT_TRUE(p.inside);
    EXPECT_EQ(p.position, (Vec2{100, 200}));
}

class LetterboxedInput : public ::testing::Test {
protected:
    // A 720x1280 game fullscreen on a 1400x1400 display: 788x1400 at x 306.
    void SetUp() override {
        mapper.setView(ScreenView::letterboxed(720, 1280, 1400, 1400, 1400, 1400));
    }
    engine::Input input;
    platform::InputMapper mapper{input};
};

TEST_F(LetterboxedInput, APressOnTheGameLandsInGamePixelsFromTheBottomLeft) {
    mapper.mouseButton(SDL_BUTTON_LEFT, true, 306 + 50, 1300);
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).position, (Vec2{50, 100}));
}

TEST_F(LetterboxedInput, PressesAndTouchesOnTheBarsAreIgnored) {
    mapper.mouseButton(SDL_BUTTON_LEFT, true, 100, 700);   // left bar
    mapper.mouseButton(SDL_BUTTON_RIGHT, true, 1300, 700); // right bar
    mapper.touch(1, 1, true, 0.05f, 0.5f);                 // left bar
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(mapper.mouseFinger0());
    mapper.mouseButton(SDL_BUTTON_LEFT, false, 100, 700); // its release does nothing either
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(LetterboxedInput, AFingerDraggedOntoABarStaysAtTheGamesEdge) {
    mapper.mouseButton(SDL_BUTTON_LEFT, true, 700, 700);
    input.beginFrame();
    mapper.mouseMotion(1350, 700);
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).position, (Vec2{788, 700}));
    mapper.mouseButton(SDL_BUTTON_LEFT, false, 1350, 700);
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(0).position, (Vec2{788, 700}));
}

TEST_F(LetterboxedInput, TheRightButtonMirrorsAboutTheGamesMiddle) {
    mapper.mouseButton(SDL_BUTTON_RIGHT, true, 306 + 394 + 100, 700); // game (494, 700)
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(1).position, (Vec2{294, 700}));
}

} // namespace
