// Input phases as frames see them, and world placement through parents.

#include "core_fixture.h"

using namespace engine;
using namespace coretest;

namespace {

// Both events arrive before the first beginFrame. They are spread over two frames, since a frame
// that saw only the end would miss the press; the third frame is empty.
TEST(CoreInput, ATapBetweenTwoFramesIsSeenAsBeganThenEnded) {
    Input in;
    in.press(0, {10, 20});
    in.release(0, {10, 20});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_FALSE(in.pointerUp());
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerDown());
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
}

TEST(CoreInput, MovesStationaryAndASecondFinger) {
    Input in;
    in.press(0, {0, 0});
    in.beginFrame();
    // The move and the second press fall between the same two frames and show up together: finger
    // 0 has moved by (5,0), finger 1 has just begun.
    in.move(0, {5, 0});
    in.press(1, {100, 100});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).deltaPosition, (Vec2{5, 0}));
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
    EXPECT_FALSE(in.pointerDown()); // the primary pointer is finger 0
    EXPECT_EQ(in.pointerPosition(), (Vec2{5, 0}));
    // With no event in between, the finger is still listed, now as stationary.
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    in.release(0, {5, 0});
    in.beginFrame();
    EXPECT_TRUE(in.pointerUp());
    // The frame after the release drops finger 0. Finger 1 moves to index 0 but keeps its id, so
    // an index must not be taken for a finger.
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, 1);
}

// The back key follows the same rule as a tap: press and release before one frame are seen in two
// successive frames, and the third sees nothing.
TEST(CoreInput, TheBackKeyGoesDownAndUpInSeparateFrames) {
    Input in;
    in.pressBack();
    in.releaseBack();
    in.beginFrame();
    EXPECT_TRUE(in.backDown());
    EXPECT_FALSE(in.backUp());
    in.beginFrame();
    EXPECT_FALSE(in.backDown());
    EXPECT_TRUE(in.backUp());
    in.beginFrame();
    EXPECT_FALSE(in.backUp());
}

class CoreTransform : public CoreTest {};

TEST_F(CoreTransform, WorldPlacementRoundTripsAndReparentingKeepsIt) {
    Scene& s = rt().scenes().createEmptyScene("T");
    GameObject& a = s.createObject("A");
    a.setLocalPosition({10, 0, 0});
    a.setLocalEulerAngles({0, 0, 90});
    a.setLocalScale({2, 3, 1});
    GameObject& b = s.createObject("B", &a);
    // The local point (1,1) is scaled by (2,3) to (2,3), turned by 90 degrees to (-3,2), then
    // moved by 10 along x, which gives (7,2).
    b.setLocalPosition({1, 1, 0});
    const Vec3 w = b.position();
    EXPECT_NEAR(w.x, 10 - 3, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    b.setPosition({4, 5, 0});
    EXPECT_NEAR(b.position().x, 4, 1e-4);
    EXPECT_NEAR(b.position().y, 5, 1e-4);
    // The setter takes a world angle. The parent is turned by 90, so the local angle becomes 30 -
    // 90 = -60.
    b.setRotationZ(30);
    EXPECT_NEAR(b.localEulerAngles().z, -60, 1e-4);

    const Vec3 before = b.position();
    // Leaving the parent rewrites the local values so that the world position and angle stay the
    // same.
    b.setParent(nullptr);
    EXPECT_NEAR(b.position().x, before.x, 1e-4);
    EXPECT_NEAR(b.position().y, before.y, 1e-4);
    EXPECT_NEAR(b.rotationZ(), 30, 1e-4);
    EXPECT_EQ(s.find("B"), &b);
    // An object can't be its own parent; that would close a loop in the tree.
    EXPECT_THROW(a.setParent(&a), std::invalid_argument);
}

TEST_F(CoreTransform, PathsAndNamesFindInactiveObjectsOnlyWhenAsked) {
    Scene& s = rt().scenes().createEmptyScene("T");
    GameObject& a = s.createObject("MainScena");
    GameObject& b = s.createObject("Buttons", &a);
    GameObject& c = s.createObject("DugmiciDesno", &b);
    // Buttons is switched off, so its child counts as inactive too, although its own switch is on.
    b.setActive(false);
    EXPECT_EQ(rt().find("MainScena/Buttons/DugmiciDesno"), &c);
    EXPECT_EQ(rt().find("/MainScena/Buttons/DugmiciDesno"), &c);
    EXPECT_EQ(rt().find("MainScena/Nope"), nullptr);
    EXPECT_EQ(rt().find(""), nullptr);
    // A search by name skips inactive objects unless the second argument asks for them, while a
    // path finds them without asking.
    EXPECT_EQ(rt().scenes().findByName("DugmiciDesno"), nullptr);
    EXPECT_EQ(rt().scenes().findByName("DugmiciDesno", true), &c);
    EXPECT_EQ(c.siblingIndex(), 0u);
    EXPECT_TRUE(c.isChildOf(a));
}

} // namespace
