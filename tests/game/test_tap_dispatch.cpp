// The shared tap dispatch: the touch test of a release (ray within 30 units, cast twice, dark
// layers swallowing, every hit of the name), the press-then-release pattern and the press
// animation.

#include "core/TapDispatch.h"
#include "engine/Animation.h"
#include "tests/engine/widgets_fixture.h"

#include <gtest/gtest.h>

using namespace engine;
using coretest::Lines;

namespace {

// World (x, y) is screen (360 + 100x, 640 + 100y); the near plane is at z = -9.7.
const std::string kTaps = std::string("objects:") + widgetstest::kCamera + R"(
  - name: btnPlay
    position: [-2, 4, 0]
    components:
      - {type: BoxCollider, size: [1, 1, 1]}
      - type: Animation
        clips: [{name: DugmeAnim, tracks: [{property: scale, keys: [{t: 0, v: [1, 1, 1]}, {t: 0.2, v: [0.8, 0.8, 1]}]}]}]
  - name: Zatamni
    position: [2, 4, -1]
    components: [{type: BoxCollider, size: [1, 1, 1]}]
  - name: btnBehindDark
    position: [2, 4, 0]
    components: [{type: BoxCollider, size: [1, 1, 1]}]
  - name: btnTwin
    position: [-2, 0, 0]
    components: [{type: BoxCollider, size: [1, 1, 1]}]
  - name: btnTwin
    position: [-2.2, 0, 1]
    components: [{type: BoxCollider, size: [1, 1, 1]}]
  - name: btnFront
    position: [2, 0, -1]
    components: [{type: BoxCollider, size: [1, 1, 1]}]
  - name: btnBack
    position: [2, 0, 1]
    components: [{type: BoxCollider, size: [1, 1, 1]}]
  - name: btnFar
    position: [-2, -4, 25]
    components: [{type: BoxCollider, size: [1, 1, 1]}]
  - name: Unlisted
    position: [2, -4, 0]
    components: [{type: BoxCollider, size: [1, 1, 1]}]
)";

// The inverse of the camera's mapping, for 720x1280 only: (-2, 4) becomes (160, 1040). Depth has
// no part in it, so objects that differ only in z share one screen point.
Vec2 screenOf(float x, float y) {
    return {360 + 100 * x, 640 + 100 * y};
}

class Taps : public widgetstest::WidgetTest {
protected:
    void SetUp() override {
        load("Taps", kTaps);
        // The dark layer gets a row as well, so when it does not act, that is due to the
        // swallowing and not to a missing row. "Unlisted" is left out on purpose of the table.
        for (const char* name :
             {"btnPlay", "btnBehindDark", "btnTwin", "btnFront", "btnBack", "btnFar", "Zatamni"})
            taps.add(name, [this, name](GameObject* touched) {
                // Records the row's name and the path of the object passed in, or the name alone
                // for a null object, so a test can tell which row ran and with what.
                acted.push_back(std::string(name) + (touched ? "@" + touched->path() : ""));
            });
    }
    game::TapDispatch taps;
    Lines acted;
};

TEST_F(Taps, AReleaseActsOnTheNameUnderItWithinThirtyUnits) {
    struct Case {
        const char* what;
        Vec2 point;
        const char* rez;
        Lines acted;
    };
    // The expected hits follow from the boxes, each one unit wide. The twins span x -2.5 to -1.5
    // and -2.7 to -1.7, so a ray at -2 meets both. The front face of btnFront is at z -1.5, before
    // btnBack's at 0.5. From the near plane at -9.7, 30 units reach z 20.3, short of btnFar's face
    // at 24.5.
    const Case cases[] = {
        {"a button", screenOf(-2, 4), "btnPlay", {"btnPlay@btnPlay"}},
        {"the dark layer swallows", screenOf(2, 4), "Zatamni", {}},
        {"every object of the name",
         screenOf(-2, 0),
         "btnTwin",
         {"btnTwin@btnTwin", "btnTwin@btnTwin"}},
        {"the nearest name only", screenOf(2, 0), "btnFront", {"btnFront@btnFront"}},
        {"beyond 30 units", screenOf(-2, -4), "", {}},
        {"a name without a row", screenOf(2, -4), "Unlisted", {}},
        {"nothing", screenOf(0, -2), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        acted.clear();
        // A leftover value shows that release writes the name even on a miss, where it must become
        // empty.
        std::string rez = "stale";
        taps.release(run(), c.point, rez);
        EXPECT_EQ(rez, c.rez);
        EXPECT_EQ(acted, c.acted);
    }
    EXPECT_TRUE(logHas("Zatamni"));
}

TEST_F(Taps, TheHookSeesEveryMatchingHitBeforeItsAction) {
    std::string rez;
    Lines seen;
    // "Unlisted" has no row, yet the hook is called: it depends on the hit, not on an action being
    // there.
    taps.release(run(), screenOf(2, -4), rez, [&](GameObject& o) { seen.push_back(o.name()); });
    taps.release(run(), screenOf(-2, 0), rez, [&](GameObject& o) {
        // The number of actions done so far proves the order. It is 0 at the first twin and 1 at
        // the second, so hook and action alternate, hit by hit.
        seen.push_back(o.name() + " after " + std::to_string(acted.size()));
    });
    EXPECT_EQ(seen, (Lines{"Unlisted", "btnTwin after 0", "btnTwin after 1"}));
}

TEST_F(Taps, FollowingThePointerActsOnReleaseOnly) {
    std::string rez;
    run().input().press(0, screenOf(-2, 4));
    // The frame lets the input take in the press, so press and release fall into separate frames
    // and followRelease can tell them apart.
    frames(1);
    EXPECT_EQ(taps.followRelease(run(), rez), 0);
    run().input().release(0, screenOf(-2, 4));
    frames(1);
    EXPECT_EQ(taps.followRelease(run(), rez), 1);
    EXPECT_EQ(acted, Lines{"btnPlay@btnPlay"});
}

TEST_F(Taps, PressThenReleaseActsOnlyWhenTheReleaseFindsThePressedName) {
    auto& anim = component<Animation>("btnPlay");
    std::string rez;
    // rez carries the pressed name from touchDown to touchUp, so both calls need the same string,
    // unchanged in between.
    taps.touchDown(run(), screenOf(-2, 4), rez);
    EXPECT_EQ(rez, "btnPlay");
    EXPECT_TRUE(anim.isPlaying("DugmeAnim"));
    // Stopped by hand, so that the animation found playing after touchUp can only have been
    // started there.
    anim.stop();
    EXPECT_FALSE(taps.touchUp(run(), screenOf(2, 0), rez)); // slid off onto another button
    EXPECT_TRUE(anim.isPlaying("DugmeAnim"));               // the pressed one springs back
    EXPECT_EQ(acted, Lines{});
    taps.touchDown(run(), screenOf(-2, 4), rez);
    EXPECT_TRUE(taps.touchUp(run(), screenOf(-2, 4), rez));
    EXPECT_EQ(acted, Lines{"btnPlay@btnPlay"});
    // Press and release find the same name here and the name has a row, but the dark layer still
    // refuses the action.
    taps.touchDown(run(), screenOf(2, 4), rez);
    EXPECT_EQ(rez, "Zatamni");
    EXPECT_FALSE(taps.touchUp(run(), screenOf(2, 4), rez));
    EXPECT_EQ(acted, Lines{"btnPlay@btnPlay"});
}

TEST_F(Taps, OnlyObjectsNamedButtonsPlayThePressAnimation) {
    auto& anim = component<Animation>("btnPlay");
    game::TapDispatch::AnimateButton(&object("btnPlay"));
    EXPECT_TRUE(anim.isPlaying("DugmeAnim"));
    EXPECT_FLOAT_EQ(anim.state("DugmeAnim")->speed, 1);
    // Only the name changes; the component and its clip stay. So the name alone decides whether
    // the animation plays.
    object("btnPlay").setName("Play");
    anim.stop();
    game::TapDispatch::AnimateButton(&object("Play"));
    EXPECT_FALSE(anim.isPlaying());
    // A null object has to be accepted; the test passes if the call returns.
    game::TapDispatch::AnimateButton(nullptr);
}

TEST_F(Taps, RowsRunByNameAndAnActionMayRebuildTheTable) {
    EXPECT_FALSE(taps.run("nobody", nullptr));
    // The running action replaces its own row and then still uses its captured pointer to push
    // "first". The table must therefore keep the running function alive until it returns. The
    // second run finds only the new action, which shows that add replaces a row of the same name.
    taps.add("btnRebuild", [this](GameObject*) {
        taps.add("btnRebuild", [this](GameObject*) { acted.push_back("second"); });
        acted.push_back("first");
    });
    EXPECT_TRUE(taps.run("btnRebuild", nullptr));
    EXPECT_TRUE(taps.run("btnRebuild", nullptr));
    EXPECT_EQ(acted, (Lines{"first", "second"}));
}

} // namespace
