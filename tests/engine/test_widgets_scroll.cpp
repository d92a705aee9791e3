// Scroll views: drags that move the content under the finger, inertia after a release, the
// spring back of an elastic view, stopping, and the scrollbar kept in step both ways; drag
// events reaching the other listeners of the view.

#include "engine/Button.h"
#include "engine/DragListener.h"
#include "engine/Physics.h"
#include "engine/ScrollRect.h"
#include "engine/Scrollbar.h"
#include "engine/UIRect.h"
#include "widgets_fixture.h"

#include <cmath>

using namespace engine;
using namespace widgetstest;
using coretest::Lines;

namespace {

// Records the drag events it receives (a page snapper would sit here).
class DragProbe : public Component, public DragListener {
public:
    DRESSUP_COMPONENT(DragProbe)
    Lines events;
    void onBeginDrag(const PointerEventData&) override { events.push_back("begin"); }
    void onDrag(const PointerEventData&) override {
        if (events.empty() || events.back() != "drag")
            events.push_back("drag");
    }
    void onEndDrag(const PointerEventData&) override { events.push_back("end"); }
};

// A strip of four 400-unit pages in a 400-unit window; canvas units are screen pixels.
const std::string kStrip = std::string("objects:") + kCamera + R"(
  - name: Target
    components: [{type: Probe, tag: t}]
  - name: Canvas
    scale: 0.01
    components: [{type: Canvas}]
    children:
      - name: ScrollRect
        components:
          - {type: UIRect, size: [400, 600]}
          - {type: UIImage, color: [1, 1, 1, 0.1]}
          - type: ScrollRect
            content: Canvas/ScrollRect/Holder
            vertical: false
            horizontalScrollbar: Canvas/ScrollRect/Scrollbar
          - {type: DragProbe}
        children:
          - name: Holder
            position: [600, 0]
            components: [{type: UIRect, size: [1600, 0]}]
            children:
              - name: Button1
                position: [-600, 0]
                components:
                  - {type: UIRect, size: [300, 500]}
                  - {type: UIImage}
                  - {type: Button, onClick: [{target: Target, operation: Add, argument: 1}]}
              - {name: Button2, position: [-200, 0]}
              - {name: Button3, position: [200, 0]}
              - {name: Button4, position: [600, 0]}
          - name: Scrollbar
            position: [0, -320]
            components:
              - {type: UIRect, size: [400, 20]}
              - {type: Scrollbar, handleRect: Canvas/ScrollRect/Scrollbar/Handle}
            children:
              - name: Handle
                components: [{type: UIRect, size: [10, 20]}, {type: UIImage}]
)";

class Strip : public WidgetTest {
protected:
    void SetUp() override {
        run().components().add<DragProbe>();
        load("Strip", kStrip);
    }
    ScrollRect& view() { return component<ScrollRect>("Canvas/ScrollRect"); }
    Scrollbar& bar() { return component<Scrollbar>("Canvas/ScrollRect/Scrollbar"); }
    float contentX() { return object("Canvas/ScrollRect/Holder").localPosition().x; }
    Lines& events() { return component<DragProbe>("Canvas/ScrollRect").events; }
};

TEST_F(Strip, TheScrollbarShowsWhereTheContentIs) {
    EXPECT_FLOAT_EQ(view().horizontalNormalizedPosition(), 0);
    EXPECT_FLOAT_EQ(bar().value(), 0);
    EXPECT_FLOAT_EQ(bar().size(), 0.25f);
    struct Case {
        float value, contentX;
    } cases[] = {{1, -600}, {0.5f, 0}, {1.0f / 3, 200}, {0, 600}, {1.5f, -600}};
    for (const auto& c : cases) {
        bar().setValue(c.value);
        EXPECT_NEAR(contentX(), c.contentX, 1e-2f) << c.value;
        frames(1);
        EXPECT_NEAR(contentX(), c.contentX, 1e-2f) << c.value; // nothing springs back
    }
    // And the other way: moving the content moves the bar and its handle.
    object("Canvas/ScrollRect/Holder").setLocalPosition({-200, 0, 0});
    frames(1);
    EXPECT_NEAR(bar().value(), 2.0f / 3, 1e-5f);
    EXPECT_NEAR(object("Canvas/ScrollRect/Scrollbar/Handle").localPosition().x,
                -200 + 50 + 2.0f / 3 * 300, 1e-3f);
}

TEST_F(Strip, AValueWrittenToTheBarReadsBackAsWritten) {
    // A settling step blends the bar's value a little each frame and tests windows around
    // page values: what it wrote must be what it reads next frame.
    for (float v : {0.33f, 0.66f, 0.031f, 0.97f}) {
        bar().setValue(v);
        frames(2);
        EXPECT_EQ(bar().value(), v);
    }
}

TEST_F(Strip, ADragMovesTheContentUnderTheFingerAndIsNoTap) {
    run().input().press(0, {400, 640});
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        run().input().move(0, {400.0f - 20 * i, 640});
        frames(1);
    }
    EXPECT_NEAR(contentX(), 400, 1e-2f); // while held: exactly under the finger
    EXPECT_NEAR(bar().value(), 200.0f / 1200, 1e-3f);
    run().input().release(0, {200, 640});
    frames(1);
    EXPECT_EQ(events(), (Lines{"begin", "drag", "end"}));
    EXPECT_EQ(component<Button>("Canvas/ScrollRect/Holder/Button1").clickCount(), 0);
    // Once at rest, a tap on the same button is a click and no drag.
    frames(120);
    auto at = Physics::screenPointOf(run(), object("Canvas/ScrollRect/Holder/Button1"));
    ASSERT_TRUE(at);
    tap(*at);
    EXPECT_EQ(component<Button>("Canvas/ScrollRect/Holder/Button1").clickCount(), 1);
    EXPECT_EQ(events().size(), 3u);
}

TEST_F(Strip, AfterAQuickDragTheContentGlidesOnAndSlowsDown) {
    drag({550, 640}, {250, 640}, 5); // 300 pixels in 5 frames
    const float released = contentX();
    const float v0 = view().velocity().x;
    EXPECT_LT(v0, -1000); // units a second, leftwards
    frames(10);
    EXPECT_LT(contentX(), released - 50);
    const float v1 = view().velocity().x;
    EXPECT_LT(v0, v1);
    EXPECT_LT(v1, 0);
    frames(300);
    EXPECT_EQ(view().velocity().x, 0);
    EXPECT_GE(contentX(), -600 - 1e-3f); // never past the last page for good
    EXPECT_LE(contentX(), 600 + 1e-3f);
}

TEST_F(Strip, StoppingEndsTheGlideAndAPressStopsItToo) {
    drag({550, 640}, {250, 640}, 5);
    view().stopMovement();
    const float x = contentX();
    frames(10);
    EXPECT_FLOAT_EQ(contentX(), x);

    drag({550, 640}, {250, 640}, 5);
    run().input().press(0, {300, 100}); // below the strip: not on the view
    frames(1);
    EXPECT_NE(view().velocity().x, 0);
    run().input().release(0, {300, 100});
    frames(1);
    run().input().press(0, {300, 640});
    frames(1);
    EXPECT_EQ(view().velocity().x, 0);
}

TEST_F(Strip, PulledPastItsEndTheContentLagsAndSpringsBack) {
    drag({200, 640}, {400, 640}, 10); // rightwards from the first page
    const float pulled = contentX();
    EXPECT_GT(pulled, 600);
    EXPECT_LT(pulled, 800); // less than the finger went
    frames(120);
    EXPECT_NEAR(contentX(), 600, 0.5f);
    EXPECT_EQ(view().velocity().x, 0);
}

TEST_F(Strip, AClampedViewNeverLeavesItsBounds) {
    view().movementType = MovementType::Clamped;
    drag({200, 640}, {400, 640}, 10);
    EXPECT_FLOAT_EQ(contentX(), 600);
    drag({550, 640}, {170, 640}, 2);
    frames(200);
    EXPECT_FLOAT_EQ(contentX(), -600);
    EXPECT_FLOAT_EQ(bar().value(), 1);
}

TEST_F(Strip, DraggingTheScrollbarScrollsTheContent) {
    // The handle (100 wide at value 0) spans -200..-100 of the bar, at the bottom of the strip.
    drag({360 - 150, 640 - 320}, {360 + 150, 640 - 320}, 10);
    EXPECT_NEAR(bar().value(), 1, 1e-4f);
    EXPECT_NEAR(contentX(), -600, 1e-2f);
}

TEST_F(Strip, AnInactiveViewIgnoresItsScrollbar) {
    Scrollbar& scrollbar = bar();
    scrollbar.gameObject().setParent(&object("Canvas"), true);
    object("Canvas/ScrollRect").setActive(false);
    scrollbar.setValue(1);
    EXPECT_FLOAT_EQ(contentX(), 600);
    object("Canvas/ScrollRect").setActive(true);
    frames(1);
    EXPECT_FLOAT_EQ(scrollbar.value(), 0); // the view sets the bar back to where it is
}

TEST_F(Strip, AScrollbarDestroyedBeforeItsViewIsForgotten) {
    bar().gameObject().destroy();
    frames(2);
    EXPECT_EQ(view().horizontalScrollbar, nullptr);
    drag({400, 640}, {300, 640}, 4);
    frames(5);
    object("Canvas/ScrollRect").destroy();
    frames(1);
}

} // namespace
