// Touch gestures on the character while a photo shoot is up: drag with one finger from the
// character, pinch and twist with a second, clamped uniform scale, and no drag after a
// two-finger gesture until every finger has lifted. A two-finger gesture starts from where the
// fingers are when the pair forms (after a drag, after a lift, with the mouse's mirrored finger),
// so it starts with no change.

#include "engine/Camera.h"
#include "photo/PomerajLika.h"
#include "photo_fixture.h"
#include "platform/InputMapper.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec3;
using phototest::Shoot;

// Screen pixels to world units, seen by the play scene's camera.
Vec3 world(Shoot& s, Vec2 p) {
    return engine::Camera::main(s.rt())->screenToWorldPoint({p.x, p.y, 0});
}

struct Gesture {
    Shoot s;
    engine::GameObject& lik;
    Vec2 on; // a point on the character

    Gesture() : lik(s.object("Scena1")) {
        s.open("UcitajSliku");
        on = s.pointOf("Scena1");
    }
    engine::Input& in() { return s.rt().input(); }
    void frame() { s.g().frame(); }
};

TEST(Gestures, OneFingerFromTheCharacterDragsHerAndOneBesideHerMovesNothing) {
    REQUIRE_BUILT_CONTENT();
    {
        Gesture g;
        EXPECT_EQ(g.s.g().component<game::PomerajLika>("MenuSlikanje").lik(), &g.lik);
        const Vec3 start = g.lik.position();
        g.in().press(0, g.on);
        g.frame();
        g.in().move(0, g.on + Vec2{120, -60});
        g.frame();
        const Vec3 moved = world(g.s, g.on + Vec2{120, -60}) - world(g.s, g.on);
        EXPECT_NEAR(g.lik.position().x, start.x + moved.x, 1e-4);
        EXPECT_NEAR(g.lik.position().y, start.y + moved.y, 1e-4);
        g.in().release(0, g.on + Vec2{120, -60});
        g.frame();
        g.frame();
        EXPECT_FALSE(g.s.g().component<game::PomerajLika>("MenuSlikanje").jedanDole());
    }
    {
        // Beside her (the top-left corner): nothing moves, and a second finger does nothing.
        Gesture g;
        const Vec3 start = g.lik.position();
        const Vec3 scale = g.lik.localScale();
        const Vec2 beside{20, 1260};
        g.in().press(0, beside);
        g.frame();
        g.in().press(1, g.on);
        g.frame();
        g.in().move(0, beside + Vec2{200, -200});
        g.in().move(1, g.on + Vec2{300, 100});
        g.frame();
        EXPECT_EQ(g.lik.position(), start);
        EXPECT_EQ(g.lik.localScale(), scale);
        EXPECT_FLOAT_EQ(g.lik.rotationZ(), 0);
    }
}

TEST(Gestures, ScaleIsUniformAndStaysBetweenHalfAndTwenty) {
    REQUIRE_BUILT_CONTENT();
    struct Case {
        float startGap, endGap, expected;
    };
    for (const Case c : {Case{100, 200, 2}, Case{10, 900, 20}, Case{600, 5, 0.5f}}) {
        Gesture g;
        g.in().press(0, g.on);
        g.frame();
        g.in().press(1, g.on + Vec2{c.startGap, 0});
        g.frame();
        EXPECT_TRUE(g.s.g().component<game::PomerajLika>("MenuSlikanje").dvaDole());
        g.in().move(1, g.on + Vec2{c.endGap, 0});
        g.frame();
        const Vec3 s = g.lik.localScale();
        EXPECT_NEAR(s.x, c.expected, 1e-4) << c.endGap;
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.z, 1);
    }
}

TEST(Gestures, TwoFingersInOneFrameStartThePinchAtOnce) {
    REQUIRE_BUILT_CONTENT();
    Gesture g;
    const Vec3 start = g.lik.position();
    g.in().press(0, g.on);
    g.in().press(1, g.on + Vec2{100, 0});
    g.frame();
    auto& pomeraj = g.s.g().component<game::PomerajLika>("MenuSlikanje");
    EXPECT_TRUE(pomeraj.dvaDole());
    EXPECT_FALSE(pomeraj.jedanDole());
    g.in().move(1, g.on + Vec2{300, 0});
    g.frame();
    EXPECT_NEAR(g.lik.localScale().x, 3, 1e-4);
    // The first finger still drags her while the pinch goes on.
    g.in().move(0, g.on + Vec2{-80, 50});
    g.in().move(1, g.on + Vec2{220, 50});
    g.frame();
    const Vec3 moved = world(g.s, g.on + Vec2{-80, 50}) - world(g.s, g.on);
    EXPECT_NEAR(g.lik.position().x, start.x + moved.x, 1e-4);
    EXPECT_NEAR(g.lik.position().y, start.y + moved.y, 1e-4);
    EXPECT_NEAR(g.lik.localScale().x, 3, 1e-4);
}

TEST(Gestures, ATwistOf90DegreesTurnsHer90FromWhereSheStood) {
    REQUIRE_BUILT_CONTENT();
    Gesture g;
    g.lik.setLocalEulerAngles({0, 0, 30});
    g.in().press(0, g.on);
    g.frame();
    g.in().press(1, g.on + Vec2{200, 0});
    g.frame();
    // The second finger goes round the first by a quarter turn, the distance kept.
    g.in().move(1, g.on + Vec2{0, 200});
    g.frame();
    EXPECT_NEAR(g.lik.rotationZ(), 120, 1e-3);
    EXPECT_EQ(g.lik.localEulerAngles().x, 0);
    EXPECT_EQ(g.lik.localEulerAngles().y, 0);
    EXPECT_NEAR(g.lik.localScale().x, 1, 1e-4);
}

TEST(Gestures, AfterTwoFingersNothingMovesUntilEveryFingerIsUp) {
    REQUIRE_BUILT_CONTENT();
    Gesture g;
    g.in().press(0, g.on);
    g.frame();
    g.in().press(1, g.on + Vec2{100, 0});
    g.frame();
    g.in().release(1, g.on + Vec2{100, 0});
    g.frame();
    g.frame();
    const Vec3 held = g.lik.position();
    g.in().move(0, g.on + Vec2{150, 150});
    g.frame();
    EXPECT_EQ(g.lik.position(), held);
    g.in().release(0, g.on + Vec2{150, 150});
    g.frame();
    g.frame();
    // All up: a new finger on her drags again.
    const Vec2 again = g.s.pointOf("Scena1");
    g.in().press(0, again);
    g.frame();
    g.in().move(0, again + Vec2{0, -100});
    g.frame();
    EXPECT_LT(g.lik.position().y, held.y);
}

// Finger sequences, each step followed by a frame: real fingers by index, and the desktop mouse
// through the input mapper (left button finger 0, right button a second finger mirrored about the
// left press). Points are screen pixels from a point on her; a pose is what she shows after the
// step: her scale, her turn in degrees and how far she moved, in screen pixels.
struct Pose {
    float scale;
    float turn;
    Vec2 moved;
};
enum class Act { Press, Move, Release, LeftDown, LeftUp, RightDown, RightUp, MouseTo };
struct Step {
    Act act;
    int finger;
    Vec2 at;
    std::optional<Pose> pose;
};
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

float turnOf(float degrees) {
    const float t = std::fmod(degrees, 360.0f);
    return t < 0 ? t + 360.0f : t;
}

TEST(Gestures, ATwoFingerGestureStartsWithNoChangeWhereverTheFingersAre) {
    REQUIRE_BUILT_CONTENT();
    const Pose still{1, 0, {0, 0}};
    // The mouse's mirror pivot moves out to 36 pixels (720 x 1280) from a press at the point on
    // her, towards the middle of the game (to the right: she stands at the middle).
    const std::vector<Sequence> sequences{
        {"second finger down after an 80 px drag",
         {{Act::Press, 0, {0, 0}, still},
          {Act::Move, 0, {80, 0}, Pose{1, 0, {80, 0}}},
          {Act::Press, 1, {200, 0}, Pose{1, 0, {80, 0}}},
          {Act::Move, 1, {320, 0}, Pose{2, 0, {80, 0}}},
          {Act::Move, 1, {80, 240}, Pose{2, 90, {80, 0}}},
          {Act::Move, 0, {100, 0}, Pose{std::hypot(20.0f, 240.0f) / 120, 90 + 4.7636f, {100, 0}}}}},
        {"second finger lifted and put down again",
         {{Act::Press, 0, {0, 0}, still},
          {Act::Press, 1, {100, 0}, still},
          {Act::Move, 1, {200, 0}, Pose{2, 0, {0, 0}}},
          {Act::Release, 1, {200, 0}, Pose{2, 0, {0, 0}}},
          {Act::Move, 0, {50, 0}, Pose{2, 0, {0, 0}}},
          {Act::Press, 1, {50, 100}, Pose{2, 0, {0, 0}}},
          {Act::Move, 1, {-50, 0}, Pose{2, 90, {0, 0}}},
          {Act::Move, 0, {60, 0}, Pose{2.2f, 90, {10, 0}}}}},
        {"first of three fingers lifted",
         {{Act::Press, 0, {0, 0}, still},
          {Act::Press, 1, {100, 0}, still},
          {Act::Press, 2, {0, 100}, still},
          {Act::Release, 0, {0, 0}, still},
          {Act::Move, 1, {100, 0}, still}, // the frame the first finger is gone
          {Act::Move, 2, {-100, 200}, Pose{2, 0, {0, 0}}}}},
        {"right button pressed before the mouse moved",
         {{Act::LeftDown, 0, {0, 0}, still},
          {Act::RightDown, 0, {0, 0}, still},
          {Act::MouseTo, 0, {-36, 0}, Pose{2, 0, {-36, 0}}},
          {Act::MouseTo, 0, {36, 72}, Pose{2, -90, {36, 72}}},
          {Act::RightUp, 0, {36, 72}, Pose{2, -90, {36, 72}}}}},
        {"right button pressed after an 80 px drag",
         {{Act::LeftDown, 0, {0, 0}, still},
          {Act::MouseTo, 0, {80, 0}, Pose{1, 0, {80, 0}}},
          {Act::RightDown, 0, {80, 0}, Pose{1, 0, {80, 0}}},
          {Act::MouseTo, 0, {160, 0}, Pose{2, 0, {160, 0}}},
          {Act::MouseTo, 0, {0, 80}, Pose{1, 90, {0, 80}}},
          {Act::RightUp, 0, {0, 80}, Pose{1, 90, {0, 80}}},
          {Act::MouseTo, 0, {0, 0}, Pose{1, 90, {0, 80}}},
          {Act::LeftUp, 0, {0, 0}, Pose{1, 90, {0, 80}}}}},
    };
    for (const Sequence& q : sequences) {
        SCOPED_TRACE(q.name);
        Gesture g;
        g.on = {std::round(g.on.x), std::round(g.on.y)};
        ASSERT_LE(g.on.x, 360) << "not right of the middle: the mouse's pivot goes right";
        platform::InputMapper mouse{g.in()};
        mouse.setWindowSize(720, 1280);
        const Vec3 start = g.lik.position();
        int n = 0;
        for (const Step& step : q.steps) {
            ++n;
            const Vec2 p = g.on + step.at;
            const int x = static_cast<int>(p.x), y = 1280 - static_cast<int>(p.y);
            switch (step.act) {
            case Act::Press:
                g.in().press(step.finger, p);
                break;
            case Act::Move:
                g.in().move(step.finger, p);
                break;
            case Act::Release:
                g.in().release(step.finger, p);
                break;
            case Act::LeftDown:
                mouse.mouseButton(SDL_BUTTON_LEFT, true, x, y);
                break;
            case Act::LeftUp:
                mouse.mouseButton(SDL_BUTTON_LEFT, false, x, y);
                break;
            case Act::RightDown:
                mouse.mouseButton(SDL_BUTTON_RIGHT, true, x, y);
                break;
            case Act::RightUp:
                mouse.mouseButton(SDL_BUTTON_RIGHT, false, x, y);
                break;
            case Act::MouseTo:
                mouse.mouseMotion(x, y);
                break;
            }
            g.frame();
            if (!step.pose)
                continue;
            SCOPED_TRACE("step " + std::to_string(n));
            const Vec3 moved = world(g.s, g.on + step.pose->moved) - world(g.s, g.on);
            EXPECT_NEAR(g.lik.localScale().x, step.pose->scale, 1e-3);
            EXPECT_NEAR(turnOf(g.lik.rotationZ() - step.pose->turn + 180) - 180, 0, 1e-2);
            EXPECT_NEAR(g.lik.position().x, start.x + moved.x, 1e-3);
            EXPECT_NEAR(g.lik.position().y, start.y + moved.y, 1e-3);
        }
    }
}

} // namespace
