// Touch gestures on the character while a photo shoot is up: drag with one finger from the
// character, pinch and twist with a second, clamped uniform scale, and no drag after a
// two-finger gesture until every finger has lifted.

#include "engine/Camera.h"
#include "photo/PomerajLika.h"
#include "photo_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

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
    g.in().press(0, g.on);
    g.in().press(1, g.on + Vec2{100, 0});
    g.frame();
    auto& pomeraj = g.s.g().component<game::PomerajLika>("MenuSlikanje");
    EXPECT_TRUE(pomeraj.dvaDole());
    EXPECT_FALSE(pomeraj.jedanDole());
    g.in().move(1, g.on + Vec2{300, 0});
    g.frame();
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

} // namespace
