// Clips played by name (speed, end pose, loops, child tracks) and state machines (triggers,
// transitions at a state's end, from any state, reset on activation), and bad clip data in a
// scene file.

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/SceneLoader.h"
#include "engine/SpriteRenderer.h"
#include "widgets_fixture.h"

using namespace engine;
using namespace widgetstest;

namespace {

// Btn plays clips by name, and btnSound runs the state machine. The machine goes round from idle
// through out, btnSound_levo and back to idle: out and back leave when their half-second clips
// end, the other two wait for a trigger. Clips without a wrap play once. The tests rely on these
// key times and values.
const std::string kAnimated = R"(objects:
  - name: Btn
    components:
      - type: Animation
        clips:
          - name: DugmeAnim
            tracks:
              - {property: scale, keys: [{t: 0, v: [1, 1, 1]}, {t: 0.5, v: [0.5, 0.5, 1]}, {t: 1, v: [1.5, 1.5, 1]}]}
          - name: Spin
            wrap: Loop
            tracks:
              - {property: rotation.z, keys: [{t: 0, v: [0]}, {t: 1, v: [360]}]}
          - name: Fade
            tracks:
              - {path: Icon, property: color.a, keys: [{t: 0, v: [1]}, {t: 0.5, v: [0]}]}
              - {path: Icon, property: position.x, interpolation: step, keys: [{t: 0, v: [0]}, {t: 0.25, v: [5]}]}
    children:
      - name: Icon
        components: [{type: SpriteRenderer}]
  - name: btnSound
    components:
      - type: Animator
        defaultState: idle
        clips:
          - {name: slideOut, tracks: [{property: position.x, keys: [{t: 0, v: [0]}, {t: 0.5, v: [-2]}]}]}
          - {name: slideBack, tracks: [{property: position.x, keys: [{t: 0, v: [-2]}, {t: 0.5, v: [0]}]}]}
        states:
          - {name: idle}
          - {name: out, clip: slideOut}
          - {name: btnSound_levo}
          - {name: back, clip: slideBack}
        transitions:
          - {from: idle, to: out, trigger: trigger}
          - {from: out, to: btnSound_levo, atEnd: true}
          - {from: btnSound_levo, to: back, trigger: triggerDesno}
          - {from: back, to: idle, atEnd: true}
          - {from: "*", to: idle, trigger: reset}
)";

class Clips : public WidgetTest {
protected:
    // GoogleTest makes a new fixture for each test, so every test starts from a freshly loaded
    // scene.
    void SetUp() override { load("Anim", kAnimated); }
    Animation& anim() { return component<Animation>("Btn"); }
    Animator& machine() { return component<Animator>("btnSound"); }
    // Runs whole frames, counted as 1/60 s. Adding 0.5 before the cast rounds to the nearest
    // frame, so 0.25 s is 15 frames; the time really run is returned.
    float seconds(float s) {
        const int n = static_cast<int>(s * 60 + 0.5f);
        frames(n);
        return static_cast<float>(n) / 60;
    }
};

TEST_F(Clips, AOnceClipPlaysAtItsSpeedAndEndsOnItsLastKey) {
    // The clip's time is speed times elapsed time. At speed 0.5, half a second reaches 0.25,
    // midway between the keys 1 and 0.5, so 0.75. At speed 2, 0.6 s reaches 1.2, past the last key
    // at 1, so the scale rests at 1.5 and playing is false.
    struct Case {
        float speed, after, scale;
        bool playing;
    } cases[] = {
        {1, 0.25f, 0.75f, true},   {1, 0.5f, 0.5f, true},  {1, 2, 1.5f, false},
        {0.5f, 0.5f, 0.75f, true}, {2, 0.25f, 0.5f, true}, {2, 0.6f, 1.5f, false},
    };
    for (const auto& c : cases) {
        // Some cases end while the clip still runs, and play() does not rewind a running clip, so
        // each case must stop it first.
        anim().stop();
        ASSERT_TRUE(anim().setSpeed("DugmeAnim", c.speed));
        ASSERT_TRUE(anim().play("DugmeAnim"));
        seconds(c.after);
        EXPECT_NEAR(object("Btn").localScale().x, c.scale, 0.02f) << c.speed << " " << c.after;
        EXPECT_FLOAT_EQ(object("Btn").localScale().z, 1);
        EXPECT_EQ(anim().isPlaying("DugmeAnim"), c.playing) << c.speed << " " << c.after;
    }
}

TEST_F(Clips, PlayingAClipStopsTheOthersAndAPlayingClipGoesOn) {
    anim().play("Spin");
    seconds(0.25f);
    anim().play("Spin"); // no rewind
    seconds(0.25f);
    // Two quarter seconds at 360 degrees a second make 180; a rewind at the second play() would
    // have left 90.
    EXPECT_NEAR(object("Btn").localEulerAngles().z, 180, 1);
    seconds(1);
    EXPECT_TRUE(anim().isPlaying("Spin")); // a loop runs until stopped
    EXPECT_NEAR(object("Btn").localEulerAngles().z, 180, 1);
    anim().play("DugmeAnim");
    EXPECT_FALSE(anim().isPlaying("Spin"));
    EXPECT_TRUE(anim().isPlaying());
    // Spin and DugmeAnim count once each; the play() call on the already running Spin adds
    // nothing.
    EXPECT_EQ(anim().playCount(), 2);
}

TEST_F(Clips, TracksReachChildrenAndColours) {
    anim().play("Fade");
    seconds(0.2f);
    EXPECT_FLOAT_EQ(object("Btn/Icon").localPosition().x, 0); // a step track holds its key
    // Alpha falls from 1 to 0 in 0.5 s, so after 0.2 s it is 1 - 0.4 = 0.6.
    EXPECT_NEAR(component<SpriteRenderer>("Btn/Icon").color.a, 0.6f, 0.02f);
    // The time is now 0.3 s, past the step key at 0.25, so x jumps straight to 5 without blending.
    seconds(0.1f);
    EXPECT_FLOAT_EQ(object("Btn/Icon").localPosition().x, 5);
    seconds(1);
    EXPECT_FLOAT_EQ(component<SpriteRenderer>("Btn/Icon").color.a, 0);
    // Only color.a has a track, so the other channels must keep their values.
    EXPECT_FLOAT_EQ(component<SpriteRenderer>("Btn/Icon").color.r, 1);
}

TEST_F(Clips, UnknownClipsAndADisabledAnimationChangeNothing) {
    EXPECT_FALSE(anim().play("Nope"));
    EXPECT_TRUE(logHas("no clip 'Nope'"));
    EXPECT_FALSE(anim().setSpeed("Nope", 2));
    anim().play("Spin");
    anim().setEnabled(false);
    seconds(0.5f);
    EXPECT_NEAR(object("Btn").localEulerAngles().z, 0, 1e-3f);
    anim().setEnabled(true);
    seconds(0.25f);
    // Only the quarter second after enabling counts: 0.25 * 360 = 90. Had the disabled half second
    // been made up, the angle would be 270. The clip goes on without another play().
    EXPECT_NEAR(object("Btn").localEulerAngles().z, 90, 1);
}

TEST_F(Clips, TriggersMoveTheMachineAndStatesEndWithTheirClips) {
    EXPECT_TRUE(machine().isInState("idle"));
    seconds(1);
    EXPECT_TRUE(machine().isInState("idle")); // no trigger, no move
    machine().setTrigger("trigger");
    frames(1);
    EXPECT_TRUE(machine().isInState("out"));
    // Taking the transition uses the trigger up, so one call moves the machine once.
    EXPECT_FALSE(machine().isTriggerSet("trigger"));
    seconds(0.25f);
    EXPECT_TRUE(machine().isInState("out"));
    // Halfway through the 0.5 s slide from 0 to -2.
    EXPECT_NEAR(object("btnSound").localPosition().x, -1, 0.05f);
    seconds(0.3f);
    EXPECT_TRUE(machine().isInState("btnSound_levo"));
    EXPECT_FALSE(machine().isInState("btnSound_levo", 1)); // only layer 0 exists
    // btnSound_levo has no clip, so the object rests where slideOut left it.
    EXPECT_FLOAT_EQ(object("btnSound").localPosition().x, -2);
    machine().setTrigger("triggerDesno");
    seconds(1);
    EXPECT_TRUE(machine().isInState("idle"));
    EXPECT_FLOAT_EQ(object("btnSound").localPosition().x, 0);
    // One full round: idle to out, to btnSound_levo, to back, to idle. The two moves at a clip's
    // end count like the triggered ones.
    EXPECT_EQ(machine().transitionCount(), 4);
}

TEST_F(Clips, ATriggerSetTooEarlyWaitsForItsTransition) {
    machine().setTrigger("trigger");
    frames(1);
    machine().setTrigger("triggerDesno"); // the slide is still running
    frames(1);
    EXPECT_TRUE(machine().isInState("out"));
    EXPECT_TRUE(machine().isTriggerSet("triggerDesno"));
    // The slide out ends after about 0.5 s, which leaves roughly 0.1 s of the 0.5 s slide back, so
    // the machine is still in back when checked.
    seconds(0.6f); // the slide ends, and the waiting trigger sends it back at once
    EXPECT_TRUE(machine().isInState("back"));
}

TEST_F(Clips, AnyStateTransitionsAndActivationResetTheMachine) {
    machine().setTrigger("trigger");
    seconds(0.1f);
    machine().setTrigger("reset");
    // Only 0.1 s into the slide: the "*" transition does not wait for the clip to end.
    frames(1);
    EXPECT_TRUE(machine().isInState("idle"));
    machine().setTrigger("trigger");
    seconds(0.1f);
    // No transition from out uses this trigger, so it would stay set. No frame runs before the
    // checks, so the reset must happen within the setActive calls themselves.
    machine().setTrigger("triggerDesno");
    object("btnSound").setActive(false);
    object("btnSound").setActive(true);
    EXPECT_TRUE(machine().isInState("idle"));
    EXPECT_FALSE(machine().isTriggerSet("triggerDesno"));
}

TEST(ClipData, BadClipsAndMachinesFailWithTheFileAndLine) {
    struct Case {
        const char* component;
        const char* message;
    } cases[] = {
        {"{type: Animation, clips: [{name: a, tracks: [{property: colour, keys: []}]}]}",
         "unknown animated property 'colour'"},
        {"{type: Animation, clips: [{name: a, tracks: [{property: scale, keys: [{t: 0, v: "
         "[1]}]}]}]}",
         "has 1 values, not 3"},
        {"{type: Animation, clips: [{name: a, wrap: Forever}]}", "unknown wrap 'Forever'"},
        {"{type: Animator, states: [{name: a}], transitions: [{from: a, to: nowhere, trigger: "
         "go}]}",
         "transition to unknown state 'nowhere'"},
        {"{type: Animator, states: [{name: a, clip: missing}]}", "unknown clip 'missing'"},
        {"{type: Animator, states: [{name: a}], transitions: [{from: a, to: a}]}",
         "needs a trigger or atEnd"},
    };
    for (const auto& c : cases) {
        // Each component is written in YAML's one-line form, so it fits after the list dash
        // without any indentation of its own.
        const std::string text =
            std::string("objects:\n  - name: X\n    components:\n      - ") + c.component + "\n";
        Runtime rt;
        // The component types must be registered before the scene is built, and each case has its
        // own Runtime, so nothing carries over from the one before.
        registerEngineComponents(rt.components());
        rt.log().setEcho(false);
        try {
            // Parsing and building are both inside the try, as either may find the error; the
            // failure below is reached only if neither throws. The name given here is the one the
            // message must start its position with.
            auto data = SceneLoader::parseText(text, "Bad.yaml");
            auto scene = SceneLoader::build(rt, "Bad", data);
            ADD_FAILURE() << "no error for " << c.component;
        } catch (const SceneError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Bad.yaml:"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

} // namespace
