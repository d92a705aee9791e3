// Hook order and timing of components: activation, the first frame, objects switched on, off
// and destroyed while a frame walks the tree.

#include "core_fixture.h"

using namespace engine;
using namespace coretest;

namespace {

// The walk order of this tree is a, b, off, c: a parent, then its children, then the next root.
// Off starts inactive, so its hooks appear only once a test switches it on.
constexpr const char* kTree = R"(
objects:
  - name: A
    components: [{type: Probe, tag: a}]
    children:
      - name: B
        components: [{type: Probe, tag: b}]
      - name: Off
        active: false
        components: [{type: Probe, tag: off}]
  - name: C
    components: [{type: Probe, tag: c}]
)";

// Loads the tree before each test. The journal then already holds the awake and onEnable lines,
// which is why many tests run a frame and empty it before the part they check.
class Hooks : public CoreTest {
protected:
    void SetUp() override {
        writeScene("Tree", kTree);
        rt().scenes().loadSceneNow("Tree");
    }
};

// Loading alone wakes the objects, while start waits for the first frame. There the starts come
// before the first update, and the late updates follow when the updates are through.
TEST_F(Hooks, ActivationIsParentFirstAndTheFirstFrameStartsBeforeUpdates) {
    EXPECT_EQ(takeJournal(),
              (Lines{"a:awake", "a:onEnable", "b:awake", "b:onEnable", "c:awake", "c:onEnable"}));
    frames(1);
    EXPECT_EQ(takeJournal(), (Lines{"a:start", "b:start", "c:start", "a:update", "b:update",
                                    "c:update", "a:lateUpdate", "b:lateUpdate", "c:lateUpdate"}));
    frames(1);
    EXPECT_EQ(takeJournal(), (Lines{"a:update", "b:update", "c:update", "a:lateUpdate",
                                    "b:lateUpdate", "c:lateUpdate"}));
}

TEST_F(Hooks, AnObjectActivatedDuringAFrameWakesAtOnceAndStartsInTheNext) {
    frames(1);
    takeJournal();
    // B switches on its sibling Off from inside the update walk. Off wakes between b:update and
    // c:update, but gets neither update nor lateUpdate in that frame.
    probe("A/B").onUpdate = [this](Probe&) { rt().find("A/Off")->setActive(true); };
    frames(1);
    EXPECT_EQ(takeJournal(), (Lines{"a:update", "b:update", "off:awake", "off:onEnable", "c:update",
                                    "a:lateUpdate", "b:lateUpdate", "c:lateUpdate"}));
    // The hook is removed so that the second frame shows nothing but the normal course.
    probe("A/B").onUpdate = nullptr;
    frames(1);
    Lines next = takeJournal();
    // The start that was put off comes before the updates of the next frame, and the object then
    // updates once like the others.
    EXPECT_EQ(next.front(), "off:start");
    EXPECT_EQ(std::count(next.begin(), next.end(), "off:update"), 1);
}

// Switching off, on, off and on again gives one awake and one start, but an onEnable for each
// activation.
TEST_F(Hooks, CreatedRunsOnceAndBecomesActiveEachTime) {
    GameObject* off = rt().find("A/Off");
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(journal().only(":awake").size() == 3); // not the inactive one
    frames(1);
    takeJournal();
    off->setActive(true);
    off->setActive(false);
    off->setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"off:awake", "off:onEnable", "off:onDisable", "off:onEnable"}));
    frames(2);
    EXPECT_EQ(journal().only(":start"), (Lines{"off:start"}));
}

TEST_F(Hooks, DeactivationIsChildrenFirstAndSkipsTheRestOfTheFrame) {
    frames(1);
    takeJournal();
    // A switches itself off during its own update. Its child b is disabled before it, b's update
    // for this frame is dropped, and neither gets a lateUpdate, while C runs on as usual.
    probe("A").onUpdate = [this](Probe&) { rt().find("A")->setActive(false); };
    frames(1);
    EXPECT_EQ(takeJournal(),
              (Lines{"a:update", "b:onDisable", "a:onDisable", "c:update", "c:lateUpdate"}));
    // The child is inactive through its parent, yet its own switch stays on, so it would come back
    // with the parent.
    EXPECT_FALSE(rt().find("A/B")->activeInHierarchy());
    EXPECT_TRUE(rt().find("A/B")->activeSelf());
}

TEST_F(Hooks, DestroyingAnObjectLaterInTheWalkSkipsItAndFreesItAtTheFrameEnd) {
    frames(1);
    takeJournal();
    GameObject* c = rt().find("C");
    // C comes later in the walk than B, so it is destroyed before its update was due. Its
    // onDisable and onDestroy run at once, inside b's update.
    probe("A/B").onUpdate = [c](Probe&) { c->destroy(); };
    frames(1);
    EXPECT_EQ(takeJournal(), (Lines{"a:update", "b:update", "c:onDisable", "c:onDestroy",
                                    "a:lateUpdate", "b:lateUpdate"}));
    EXPECT_EQ(rt().find("C"), nullptr);
}

// The component must stay usable until its own update returns, although its onDestroy has already
// run by then.
TEST_F(Hooks, AnObjectDestroyingItselfFromItsOwnUpdateIsSafe) {
    frames(1);
    takeJournal();
    probe("A").onUpdate = [](Probe& p) {
        p.gameObject().destroy();
        // This note is written after destroy and lands behind the five hook lines, which shows
        // that the call returned into a live object.
        p.note("after");
    };
    frames(2);
    Lines got = takeJournal();
    EXPECT_EQ(got[0], "a:update");
    EXPECT_EQ(got[1], "b:onDisable");
    EXPECT_EQ(got[2], "b:onDestroy");
    EXPECT_EQ(got[3], "a:onDisable");
    EXPECT_EQ(got[4], "a:onDestroy");
    EXPECT_EQ(got[5], "a:after");
    // Two frames ran, but the update appears once: the second frame no longer visits A.
    EXPECT_EQ(std::count(got.begin(), got.end(), "a:update"), 1);
    EXPECT_EQ(rt().find("A"), nullptr);
}

TEST_F(Hooks, ComponentsAddedToActiveObjectsWakeAtOnce) {
    frames(1);
    takeJournal();
    GameObject& o = rt().scenes().activeScene()->createObject("New", rt().find("C"));
    Probe& p = o.addComponent<Probe>();
    // The question mark is the tag of a probe whose tag was not set.
    EXPECT_EQ(takeJournal(), (Lines{"?:awake", "?:onEnable"}));
    // Switching the component, not its object, gives the same pair of hooks and no second awake.
    p.setEnabled(false);
    p.setEnabled(true);
    EXPECT_EQ(takeJournal(), (Lines{"?:onDisable", "?:onEnable"}));
    frames(1);
    EXPECT_EQ(journal().only(":start"), (Lines{"?:start"}));
}

TEST_F(Hooks, ADisabledComponentGetsNoFrameHooks) {
    probe("C").setEnabled(false);
    EXPECT_EQ(journal().lines.back(), "c:onDisable");
    takeJournal();
    frames(2);
    // A line that begins with c: would be a hook of the disabled probe.
    for (const auto& l : takeJournal())
        EXPECT_NE(l.rfind("c:", 0), 0u) << l;
}

TEST_F(Hooks, SceneChangeDestroysTheOldSceneAtTheFrameEndAndKeepsSurvivors) {
    writeScene("Other", "objects:\n  - name: X\n    components: [{type: Probe, tag: x}]\n");
    frames(1);
    // C would go with the old scene otherwise; it stands for an object that lives through the
    // change.
    rt().find("C")->dontDestroyOnLoad();
    takeJournal();
    // The request only notes the change, so the active scene is still Tree until the frame has
    // run.
    rt().scenes().loadScene("Other");
    EXPECT_EQ(rt().scenes().activeSceneName(), "Tree");
    frames(1);
    EXPECT_EQ(rt().scenes().activeSceneName(), "Other");
    Lines got = takeJournal();
    // The frame ran in the old scene, then the old scene went and the new one woke.
    auto at = [&](const std::string& s) {
        return std::find(got.begin(), got.end(), s) - got.begin();
    };
    // The three positions prove the order: the last hook of the old frame, the end of the old
    // scene, the waking of the new one.
    EXPECT_LT(at("a:lateUpdate"), at("a:onDestroy"));
    EXPECT_LT(at("a:onDestroy"), at("x:awake"));
    EXPECT_EQ(std::count(got.begin(), got.end(), "c:onDestroy"), 0);
    EXPECT_NE(rt().find("C"), nullptr);
    EXPECT_EQ(rt().find("A"), nullptr);
    frames(1);
    // x woke at the end of the previous frame and starts in this one; c started long ago and
    // doesn't start again.
    EXPECT_EQ(journal().only(":start"), (Lines{"x:start"}));
}

TEST_F(Hooks, AFailingHookIsLoggedAndTheFrameGoesOn) {
    frames(1);
    probe("A").onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
    takeJournal();
    frames(1);
    EXPECT_TRUE(rt().log().contains("Probe.update on 'A' failed: boom"));
    // The other two objects and A itself still reach lateUpdate, so a failed update doesn't switch
    // the component off for the frame.
    EXPECT_EQ(journal().only(":lateUpdate").size(), 3u);
}

} // namespace
