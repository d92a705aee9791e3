// Rays from the camera, point tests and the camera's conversions between screen, viewport and
// world.

#include "engine/BoxCollider.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/ClipRect.h"
#include "engine/Physics.h"
#include "widgets_fixture.h"

using namespace engine;
using namespace widgetstest;

namespace {

// Every box straddles the screen's centre unless said otherwise. The camera's near plane is at
// z = -9.7, so a box whose front face is at z = f is hit at distance f + 9.7.
const std::string kColliders = std::string("objects:") + kCamera + R"(
  - name: Far
    position: [0, 0, 5]
    components: [{type: BoxCollider, size: [2, 2, 1]}]
  - name: Near
    position: [0, 0, -1]
    components: [{type: BoxCollider, size: [2, 2, 1]}]
  - name: Switched
    position: [0, 0, -2]
    components: [{type: BoxCollider, enabled: false, size: [2, 2, 1]}]
  - name: Hidden
    active: false
    children:
      - name: Child
        position: [0, 0, -3]
        components: [{type: BoxCollider, size: [2, 2, 1]}]
  - name: Twin
    position: [0, 0, 2]
    components: [{type: BoxCollider, size: [2, 2, 1]}]
  - name: Twin
    position: [0.5, 0, 2]
    components: [{type: BoxCollider, size: [2, 2, 1]}]
  - name: Beyond
    position: [0, 0, 40]
    components: [{type: BoxCollider, size: [2, 2, 1]}]
  - name: Bar
    position: [2.5, -4, 0]
    rotation: 90
    components: [{type: BoxCollider, size: [3, 0.4, 1]}]
  - name: Big
    position: [-2.5, -4, 0]
    scale: 2
    components: [{type: BoxCollider, size: [0.5, 0.5, 1]}]
  - name: Column
    position: [0, 5, 0]
    components: [{type: BoxCollider2D, center: [0, -1], size: [2, 4]}]
  - name: Empty
    position: [0, 5, 0]
    components: [{type: BoxCollider2D, size: [10.5, -7]}]
)";

class Rays : public WidgetTest {
protected:
    void SetUp() override { load("Rays", kColliders); }
    std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits)
            out.push_back(h.object->name() + (h.object->position().x != 0 ? "+" : ""));
        return out;
    }
    static constexpr Vec2 kCentre{360, 640};
};

TEST_F(Rays, FirstHitIsTheNearestEnabledColliderOfAnActiveObject) {
    auto hit = Physics::raycastFromScreen(run(), kCentre, 30);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Near");
    EXPECT_NEAR(hit->distance, -1.5f + 9.7f, 1e-4f);
    EXPECT_NEAR(hit->point.z, -1.5f, 1e-4f);
    EXPECT_EQ(Physics::raycastName(run(), kCentre, 30), "Near");

    object("Near").getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(Physics::raycastName(run(), kCentre, 30), "Twin");
    object("Switched").getComponent<BoxCollider>()->setEnabled(true);
    object("Hidden").setActive(true);
    EXPECT_EQ(Physics::raycastName(run(), kCentre, 30), "Child");
}

TEST_F(Rays, AllHitsComeNearestFirstWithTiesInTreeOrder) {
    EXPECT_EQ(names(Physics::raycastAllFromScreen(run(), kCentre)),
              (std::vector<std::string>{"Near", "Twin", "Twin+", "Far", "Beyond"}));
    // Within the tap distance the box 49.2 units away is out of reach.
    EXPECT_EQ(names(Physics::raycastAllFromScreen(run(), kCentre, 30)),
              (std::vector<std::string>{"Near", "Twin", "Twin+", "Far"}));
}

TEST_F(Rays, NothingUnderThePointGivesNoHitAndAnEmptyName) {
    EXPECT_FALSE(Physics::raycastFromScreen(run(), {20, 20}));
    EXPECT_TRUE(Physics::raycastAllFromScreen(run(), {20, 20}).empty());
    EXPECT_EQ(Physics::raycastName(run(), {20, 20}), "");
}

TEST_F(Rays, TurnedAndScaledBoxesAreHitWhereTheyAreDrawn) {
    struct Case {
        Vec2 screen;
        std::string hit;
    } cases[] = {
        {{610, 240}, "Bar"}, // centre of the bar turned upright: x 2.5, y -4
        {{610, 360}, "Bar"}, // 1.2 above its centre: inside the upright bar (1.5 half length)
        {{700, 240}, ""},    // 0.9 to the side: outside once turned (0.2 half width)
        {{110, 240}, "Big"}, // centre of the doubled box: x -2.5, y -4
        {{150, 240}, "Big"}, // 0.4 from it: inside the doubled 0.5 box (0.5 half size)
        {{170, 240}, ""},    // 0.6 from it: outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(Physics::raycastName(run(), c.screen, 30), c.hit)
            << c.screen.x << "," << c.screen.y;
}

TEST_F(Rays, ARayStartingInsideABoxDoesNotHitIt) {
    GameObject& box = run().scenes().activeScene()->createObject("AroundCamera");
    box.setPosition({0, 0, -9.5f});
    box.addComponent<BoxCollider>().size = {1, 1, 2};
    EXPECT_EQ(Physics::raycastName(run(), kCentre, 30), "Near");
}

TEST_F(Rays, PointTestsUseEnabled2DBoxesAndIgnoreEmptyOnes) {
    // Column: x -1..1, y 2..6 in the world.
    EXPECT_EQ(Physics::overlapPoint(run(), {0.5f, 2.5f}),
              object("Column").getComponent<BoxCollider2D>());
    EXPECT_EQ(Physics::overlapPoint(run(), {0.5f, 6.5f}), nullptr);
    EXPECT_EQ(Physics::overlapPointAll(run(), {0, 4}).size(), 1u); // the negative box holds nothing
    object("Column").getComponent<BoxCollider2D>()->setEnabled(false);
    EXPECT_EQ(Physics::overlapPoint(run(), {0.5f, 2.5f}), nullptr);
    // Rays do not hit 2D boxes.
    EXPECT_EQ(Physics::raycastName(run(), {360, 1040}), "");
}

TEST_F(Rays, CollidersBelowAClipAreHitOnlyWhereTheClipShowsThem) {
    // Near (x -1..1) shows its right half only; to its left the ray goes on to the twins behind.
    auto& clip = object("Near").addComponent<ClipRect>();
    clip.rect = {0, -1, 1, 2};
    EXPECT_EQ(Physics::raycastName(run(), {330, 640}, 30), "Twin");
    EXPECT_EQ(Physics::raycastName(run(), {390, 640}, 30), "Near");
    EXPECT_EQ(names(Physics::raycastAllFromScreen(run(), {330, 640}, 30)),
              (std::vector<std::string>{"Twin", "Twin+", "Far"}));
    clip.setEnabled(false);
    EXPECT_EQ(Physics::raycastName(run(), {330, 640}, 30), "Near");

    // A clip framed by a still object stays put while the column moves below it: the column
    // (world y 2..6) is seen through y 4..6 only, framed by Far at the origin.
    auto& window = object("Column").addComponent<ClipRect>();
    window.frame = &object("Far");
    window.rect = {-1, 4, 2, 2};
    auto* column = object("Column").getComponent<BoxCollider2D>();
    EXPECT_EQ(Physics::overlapPoint(run(), {0.5f, 2.5f}), nullptr);
    EXPECT_EQ(Physics::overlapPoint(run(), {0.5f, 4.5f}), column);
    object("Column").setPosition({0, 3, 0}); // now y 0..4: only its top edge is in the window
    EXPECT_EQ(Physics::overlapPoint(run(), {0.5f, 3.5f}), nullptr);
    EXPECT_EQ(Physics::overlapPointAll(run(), {0.5f, 4}).size(), 1u);
}

TEST_F(Rays, TheScreenPointOverAnObjectIsTheCentreOfItsCollider) {
    auto p = Physics::screenPointOf(run(), object("Bar"));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 610, 1e-3f);
    EXPECT_NEAR(p->y, 240, 1e-3f);
    p = Physics::screenPointOf(run(), object("Column"));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->y, 640 + 400, 1e-3f);
    EXPECT_FALSE(Physics::screenPointOf(run(), object("Main Camera")));
}

class CameraMaths : public WidgetTest {
protected:
    void SetUp() override { load("Cam", std::string("objects:") + kCamera); }
    Camera& camera() { return *Camera::main(run()); }
};

TEST_F(CameraMaths, ScreenAndViewportPointsMapOntoTheView) {
    struct Case {
        Vec3 camPos;
        float size;
        Vec3 screen;
        Vec3 world;
    } cases[] = {
        {{0, 0, -10}, 6.4f, {0, 0, 0}, {-3.6f, -6.4f, -10}},
        {{0, 0, -10}, 6.4f, {720, 1280, 0}, {3.6f, 6.4f, -10}},
        {{0, 0, -10}, 6.4f, {360, 640, 10}, {0, 0, 0}},
        {{1, 2, -10}, 6.4f, {360, 640, 0}, {1, 2, -10}},
        {{0, 0, -10}, 14, {720, 1280, 0}, {7.875f, 14, -10}},
    };
    for (const auto& c : cases) {
        camera().gameObject().setPosition(c.camPos);
        camera().orthographicSize = c.size;
        const Vec3 w = camera().screenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4f);
        EXPECT_NEAR(w.y, c.world.y, 1e-4f);
        EXPECT_NEAR(w.z, c.world.z, 1e-4f);
        const Vec3 back = camera().worldToScreenPoint(w);
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
        EXPECT_NEAR(back.z, c.screen.z, 1e-4f);
    }
}

TEST_F(CameraMaths, ViewportPointsAtADistanceAndTheScreensAspect) {
    const Vec3 w = camera().viewportToWorldPoint({0.25f, 0.8f, 10});
    EXPECT_NEAR(w.x, -1.8f, 1e-4f);
    EXPECT_NEAR(w.y, 3.84f, 1e-4f);
    EXPECT_NEAR(w.z, 0, 1e-4f);
    EXPECT_FLOAT_EQ(camera().aspect(), 720.0f / 1280.0f);
    run().screen().width = 1080;
    run().screen().height = 1920;
    EXPECT_NEAR(camera().screenToWorldPoint({1080, 1920, 0}).x, 3.6f, 1e-4f);
    camera().aspectOverride = 0.75f;
    EXPECT_NEAR(camera().viewportToWorldPoint({1, 1, 0}).x, 4.8f, 1e-4f);
}

TEST_F(CameraMaths, TheMainCameraIsTheActiveEnabledOneWithTheLowestDepth) {
    GameObject& second = run().scenes().activeScene()->createObject("Second");
    Camera& other = second.addComponent<Camera>();
    other.depth = -1;
    EXPECT_EQ(Camera::main(run()), &other);
    second.setActive(false);
    EXPECT_EQ(Camera::main(run()), &camera());
    camera().setEnabled(false);
    EXPECT_EQ(Camera::main(run()), nullptr);
    EXPECT_EQ(Physics::raycastName(run(), {360, 640}), "");
}

} // namespace
