// Desktop input as fingers: the left button is finger 0 at the engine's bottom-left-origin
// position, the right button adds finger 1 mirrored about the pivot, touch screens give stable
// finger indices, Escape and Backspace are the back key, and losing focus lifts everything.

#include "engine/Input.h"
#include "platform/InputMapper.h"

#include <gtest/gtest.h>

namespace {

using engine::TouchPhase;
using engine::Vec2;

// Tests feed window events to the mapper, call frame() and then read the input. input is declared
// before mapper because members are built in that order and the mapper is constructed on it.
class InputMapping : public ::testing::Test {
protected:
    void SetUp() override { mapper.setWindowSize(720, 1280); }
    // Turns the fed events into the next frame's state.
    void frame() { input.beginFrame(); }
    // Looks a finger up by its id, not its place in the list, and returns null when it is not
    // down. Tests call it again after each frame() instead of keeping the pointer.
    const engine::Touch* finger(int id) const {
        for (const auto& t : input.touches()) {
            if (t.fingerId == id) {
                return &t;
            }
        }
        return nullptr;
    }

    engine::Input input;
    platform::InputMapper mapper{input};
};

TEST_F(InputMapping, LeftButtonIsFingerZeroWithTheOriginAtTheBottom) {
    mapper.mouseButton(SDL_BUTTON_LEFT, true, 100, 200);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 0);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    // Window y counts from the top and engine y from the bottom: 1280 - 200 = 1080.
    EXPECT_EQ(input.touch(0).position, (Vec2{100, 1080}));
    EXPECT_TRUE(input.pointerDown());
    mapper.mouseMotion(150, 250);
    frame();
    EXPECT_EQ(input.touch(0).position, (Vec2{150, 1030}));
    mapper.mouseButton(SDL_BUTTON_LEFT, false, 150, 250);
    // A release takes two frames: the first reports the finger going up, the second no longer has
    // it.
    frame();
    EXPECT_TRUE(input.pointerUp());
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputMapping, MovingWithoutAButtonTouchesNothing) {
    mapper.mouseMotion(10, 10);
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(mapper.mouseFinger0());
}

TEST_F(InputMapping, RightButtonAloneMirrorsAboutTheWindowMiddle) {
    mapper.mouseButton(SDL_BUTTON_RIGHT, true, 460, 540); // engine (460, 740)
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(finger(0)->position, (Vec2{460, 740}));
    // Each coordinate is twice the pivot minus the mouse: 2 * 360 - 460 = 260 and 2 * 640 - 740 =
    // 540.
    EXPECT_EQ(finger(1)->position, (Vec2{260, 540})) << "mirrored about (360, 640)";
    mapper.mouseMotion(560, 540); // farther out: a pinch opening
    frame();
    EXPECT_EQ(finger(1)->position, (Vec2{160, 540}));
    mapper.mouseButton(SDL_BUTTON_RIGHT, false, 560, 540);
    frame();
    frame();
    EXPECT_EQ(input.touchCount(), 0) << "both fingers lift with the right button";
}

TEST_F(InputMapping, RightButtonWhileLeftHeldMirrorsAboutTheLeftPress) {
    // The pivot stays where the left button went down and does not follow the drag to x = 340, so
    // finger 1 lands at 2 * 300 - 340 = 260.
    mapper.mouseButton(SDL_BUTTON_LEFT, true, 300, 600); // pivot: engine (300, 680)
    mapper.mouseMotion(340, 600);                        // engine (340, 680)
    mapper.mouseButton(SDL_BUTTON_RIGHT, true, 340, 600);
    frame();
    ASSERT_NE(finger(1), nullptr);
    EXPECT_EQ(finger(0)->position, (Vec2{340, 680}));
    EXPECT_EQ(finger(1)->position, (Vec2{260, 680}));
    // Circling the mouse turns both fingers about the pivot: a twist.
    mapper.mouseMotion(300, 560); // engine (300, 720)
    frame();
    EXPECT_EQ(finger(1)->position, (Vec2{300, 640}));
    // Letting go of the right button lifts finger 1 only.
    mapper.mouseButton(SDL_BUTTON_RIGHT, false, 300, 560);
    frame();
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 0);
}

// The right button pressed before the mouse moved (or on the window's middle) would put the
// mirrored finger on the first: the pivot keeps a twentieth of the shorter side (36 pixels) from
// the mouse, towards the middle, so the pair has a distance and an angle from the start.
TEST_F(InputMapping, TheMirroredFingerStartsApartFromTheFirst) {
    struct Case {
        bool leftFirst;
        int x, movedX, y; // the left press, where the mouse is when the right goes down (window)
        Vec2 second;      // finger 1 then, engine pixels
    };
    for (const Case c :
         {Case{true, 300, 300, 600, {372, 680}}, Case{true, 500, 500, 600, {428, 680}},
          Case{false, 360, 360, 640, {432, 640}},
          Case{true, 320, 340, 600, {268, 680}},    // 20 pixels out: 36
          Case{true, 300, 380, 600, {220, 680}}}) { // 80 out: as it is
        SCOPED_TRACE(c.movedX);
        engine::Input in;
        platform::InputMapper m{in};
        m.setWindowSize(720, 1280);
        if (c.leftFirst) {
            m.mouseButton(SDL_BUTTON_LEFT, true, c.x, c.y);
            m.mouseMotion(c.movedX, c.y);
        }
        m.mouseButton(SDL_BUTTON_RIGHT, true, c.movedX, c.y);
        in.beginFrame();
        ASSERT_EQ(in.touchCount(), 2);
        EXPECT_EQ(in.touch(1).position, c.second);
        // The pivot stays where it was put: the middle of the two fingers as the mouse moves.
        const Vec2 pivot = (in.touch(0).position + in.touch(1).position) * 0.5f;
        m.mouseMotion(c.movedX - 50, c.y - 30);
        in.beginFrame();
        EXPECT_EQ((in.touch(0).position + in.touch(1).position) * 0.5f, pivot);
    }
}

TEST_F(InputMapping, TouchesTakeTheLowestFreeIndexAndKeepIt) {
    mapper.touch(1, 100, true, 0.5f, 0.5f);
    // Touch positions are fractions of the window from its top left: 0.25 * 720 = 180, and 1280 -
    // 0.75 * 1280 = 320.
    mapper.touch(1, 200, true, 0.25f, 0.75f);
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(finger(0)->position, (Vec2{360, 640}));
    EXPECT_EQ(finger(1)->position, (Vec2{180, 320}));
    mapper.touch(1, 100, false, 0.5f, 0.5f);    // the first finger lifts
    mapper.touch(1, 300, true, 0.125f, 0.125f); // a new one takes index 0 again
    mapper.touchMotion(1, 200, 0.375f, 0.75f);
    // The old finger's end and the new one's start both concern index 0, so the position is
    // checked after a second frame.
    frame();
    frame();
    EXPECT_EQ(finger(1)->position, (Vec2{270, 320})) << "index 1 stayed with its finger";
    ASSERT_NE(finger(0), nullptr);
    EXPECT_EQ(finger(0)->position, (Vec2{90, 1120}));
}

TEST_F(InputMapping, MouseEventsMadeUpFromTouchesAreIgnored) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 5;
    e.button.y = 5;
    // The event counts as handled although it produces no finger. Otherwise one touch would arrive
    // twice, as itself and as a mouse click.
    EXPECT_TRUE(mapper.handle(e));
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    // The same event from a real mouse does press, so the source id alone caused it to be ignored.
    e.button.which = 0;
    mapper.handle(e);
    frame();
    EXPECT_EQ(input.touchCount(), 1);
}

struct KeyCase {
    SDL_Keycode key;
    bool isBack;
};

// Adds the key parameter to the existing fixture, so each case gets its own mapper and input.
class BackKeys : public InputMapping, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(BackKeys, OnlyBackKeysPressBack) {
    mapper.key(GetParam().key, true, false);
    frame();
    // Other keys must give false on both the press and the release, so the one comparison covers
    // both kinds of key.
    EXPECT_EQ(input.backDown(), GetParam().isBack);
    mapper.key(GetParam().key, false, false);
    frame();
    EXPECT_EQ(input.backUp(), GetParam().isBack);
}

INSTANTIATE_TEST_SUITE_P(Keys, BackKeys,
                         ::testing::Values(KeyCase{SDLK_ESCAPE, true},
                                           KeyCase{SDLK_BACKSPACE, true},
                                           KeyCase{SDLK_AC_BACK, true}, KeyCase{SDLK_SPACE, false},
                                           KeyCase{SDLK_F11, false}, KeyCase{SDLK_b, false}));

TEST_F(InputMapping, HeldBackKeyRepeatsDoNotPressAgain) {
    mapper.key(SDLK_ESCAPE, true, false);
    frame();
    EXPECT_TRUE(input.backDown());
    // The last argument marks an automatic repeat. The key stays held, but a second press would
    // make one long hold go back several times.
    mapper.key(SDLK_ESCAPE, true, true);
    mapper.key(SDLK_ESCAPE, true, true);
    frame();
    EXPECT_FALSE(input.backDown());
    EXPECT_TRUE(input.backHeld());
}

TEST_F(InputMapping, LosingFocusLiftsEveryFingerAndTheBackKey) {
    mapper.mouseButton(SDL_BUTTON_RIGHT, true, 100, 100);
    mapper.touch(2, 7, true, 0.9f, 0.9f);
    mapper.key(SDLK_BACKSPACE, true, false);
    frame();
    // The right button makes fingers 0 and 1, so the touch takes index 2.
    ASSERT_EQ(input.touchCount(), 3);
    mapper.focusLost();
    frame();
    for (const auto& t : input.touches()) {
        // Either way of ending is accepted; what matters is that no finger stays down when its
        // release goes to another window.
        EXPECT_TRUE(t.phase == TouchPhase::Canceled || t.phase == TouchPhase::Ended);
    }
    EXPECT_TRUE(input.backUp());
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    // Nothing is stuck: the next click is a fresh finger 0.
    mapper.mouseButton(SDL_BUTTON_LEFT, true, 1, 1);
    frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
}

TEST_F(InputMapping, ResizedWindowMapsOntoTheNewSize) {
    mapper.setWindowSize(1080, 1920);
    mapper.touch(1, 1, true, 0.5f, 0.25f);
    frame();
    // 0.5 * 1080 = 540 and 1920 - 0.25 * 1920 = 1440; the fixture's first size would have given
    // (360, 960).
    EXPECT_EQ(input.touch(0).position, (Vec2{540, 1440}));
}

} // namespace
