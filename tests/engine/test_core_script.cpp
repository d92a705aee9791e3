// The scripted headless player: every command, failing expectations and bad scripts.

#include "core_fixture.h"
#include "engine/Preferences.h"
#include "engine/ScriptPlayer.h"

#include <cmath>
#include <fstream>

using namespace engine;
using namespace coretest;

namespace {

// Notes input as the game sees it, in the log (where expect-log looks) and the journal.
class TapRecorder : public Component {
public:
    DRESSUP_COMPONENT(TapRecorder)

protected:
    // Down is noted before up, so a press and release seen in one frame would still be recorded in
    // that order.
    void update() override {
        Input& in = runtime().input();
        // Positions are rounded to whole pixels, so the expected strings hold plain integers even
        // where a share or a world projection gives a fraction.
        const auto at = [&](Vec2 p) {
            return std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y));
        };
        if (in.pointerDown())
            note("down " + at(in.pointerPosition()));
        if (in.pointerUp())
            note("up " + at(in.pointerPosition()));
        // Only the first frame of finger 1 is noted. Its later phases leave no entry, which is why
        // release2 has no line in the expected journal.
        for (const Touch& t : in.touches())
            if (t.fingerId == 1 && t.phase == TouchPhase::Began)
                note("second " + at(t.position));
        if (in.backDown())
            note("back down");
        if (in.backUp())
            note("back up");
    }
    void note(const std::string& s) {
        // The frame number goes only into the journal entry. Its " @" is also what the input test
        // filters on to separate these entries from those of other components.
        runtime().extension<Journal>().add(s + " @" +
                                           std::to_string(runtime().time().frameCount()));
        // The log line carries no frame number, so a search for the input text does not depend on
        // timing.
        runtime().logInfo("input: " + s);
    }
};

// Stands in for a real renderer: it draws nothing, and a capture writes a small placeholder file,
// enough for a test that checks only that the file exists.
class FileRenderer : public RenderBackend {
public:
    void draw(Runtime&) override {}
    // An ofstream does not create missing folders, so the parent of the path must exist by the
    // time this is called.
    void captureScreen(const std::string& path) override { std::ofstream(path) << "png"; }
};

class Script : public CoreTest {
protected:
    void SetUp() override {
        platform_.renderer = std::make_shared<FileRenderer>();
        // The scene text below names TapRecorder, so the type is registered before the scene is
        // loaded.
        rt().components().add<TapRecorder>();
        registerEngineComponents(rt().components());
        writeScene("Splash", R"(
objects:
  - name: Main Camera
    position: [0, 0, -10]
    components: [{type: Camera, orthographicSize: 5}]
  - name: Input
    components: [{type: TapRecorder}]
  - name: Buttons
    children:
      - name: btnPlay
        position: [1, 2, 0]
        components: [{type: BoxCollider, size: [1, 1, 1]}, {type: Probe, tag: play}]
      - name: Far
        position: [100, 0, 0]
        components: [{type: BoxCollider, size: [1, 1, 1]}]
      - name: Hidden
        active: false
)");
        writeScene("ScenaMain", "objects:\n  - name: Home\n");
        // Loaded directly, without running a frame, so a script starts with the objects in place
        // and the frame count at 0.
        rt().scenes().loadSceneNow("Splash");
    }
    // Each call gets a new player on the same runtime, so frames, log lines and preferences carry
    // over from one call to the next within a test.
    ScriptResult play(const std::string& text) {
        ScriptPlayer player(rt());
        return player.runText(text);
    }
};

TEST_F(Script, InputCommandsReachTheGameFromTheTopLeft) {
    const ScriptResult r = play(R"(
# a comment line
frames 1
tap 100 200          # 1280 - 200 = 1080 from the bottom
press 10 20
move 30 40
release 30 40
press 5 5
press2 50 60
release2 50 60
release 5 5
drag 0 0 100 0 0.1
back
tap 50% 25%          # shares of 720 x 1280
drag 0% 100% 12.5% 100% 0.05
)");
    ASSERT_TRUE(r.ok) << r.message;
    const Lines got = journal().only(" @");
    // Each press, move or release takes one frame: the first tap is down at 2 and up at 3. A drag
    // adds its duration at 60 frames a second between the two: 0.1 s is 6 frames, so down at 11
    // gives up at 18, and 0.05 s is 3 frames, from 23 to 27. Shares are measured from the top left
    // too: 25% of 1280 is 320, which is 960 from the bottom.
    EXPECT_EQ(got, (Lines{"down 100 1080 @2", "up 100 1080 @3", "down 10 1260 @4", "up 30 1240 @6",
                          "down 5 1275 @7", "second 50 1220 @8", "up 5 1275 @10", "down 0 1280 @11",
                          "up 100 1280 @18", "back down @19", "back up @20", "down 360 960 @21",
                          "up 360 960 @22", "down 0 0 @23", "up 90 0 @27"}));
    EXPECT_TRUE(rt().log().contains("input: down 100 1080"));
}

TEST_F(Script, WaitRunsSimulatedTimeAndSendDeliversBetweenFrames) {
    const ScriptResult r =
        play("wait 2\nsend btnPlay Say zdravo svete\nsend Buttons/btnPlay Add 3\n");
    ASSERT_TRUE(r.ok) << r.message;
    // Two seconds at 60 frames a second make 120 frames, and each send takes one more.
    EXPECT_EQ(rt().time().frameCount(), 122);
    EXPECT_NEAR(rt().time().time(), 122 / 60.0, 1e-4);
    // The last argument of send runs to the end of the line, so its space is kept.
    EXPECT_EQ(journal().only("play:Say").back(), "play:Say zdravo svete");
    // The bare name and the full path reach the same object.
    EXPECT_EQ(probe("Buttons/btnPlay").count, 3);
}

TEST_F(Script, TapObjectTapsTheCentreOfItsCollider) {
    const ScriptResult r = play("tap-object Buttons/btnPlay\n");
    ASSERT_TRUE(r.ok) << r.message;
    // 128 pixels a unit: (1, 2) is 128 right and 256 up of the centre (360, 640).
    EXPECT_EQ(journal().only("down").front(), "down 488 896 @1");
}

TEST_F(Script, ScreenshotsAreWaitedFor) {
    // The test does not make the shots folder itself, so the capture succeeds only if the folder
    // is created on the way.
    const auto file = dir_ / "shots" / "a.png";
    const ScriptResult r = play("screenshot " + file.string() + "\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(Script, ExpectationsPassAndFailWithTheLineAndWhatWasFound) {
    rt().prefs().setInt("brojPokretanja", 3);
    rt().prefs().setString("jezik", "sr latin");
    // Logged before any script runs: expect-log also finds lines older than the script.
    rt().logInfo("Greska: Menjanje odece.");
    ASSERT_TRUE(play("expect-scene Splash\nexpect-active Buttons/btnPlay\n"
                     "expect-inactive Buttons/Hidden\nexpect-pref brojPokretanja 3\n"
                     "expect-pref jezik sr latin\nexpect-log Menjanje odece\n")
                    .ok);

    struct Case {
        const char* line;
        const char* message;
    };
    // The tap-object cases cover each refusal separately. Far is active and has a collider, but at
    // x = 100 it lies well outside a view reaching about 2.8 units either side of the centre.
    const Case cases[] = {
        {"expect-scene ScenaMain",
         "line 2: expect-scene: expected scene ScenaMain, found scene Splash"},
        {"expect-active Buttons/Hidden",
         "line 2: expect-active: expected active object Buttons/Hidden, found it inactive"},
        {"expect-inactive Buttons/btnPlay",
         "line 2: expect-inactive: expected inactive object Buttons/btnPlay, found it active"},
        {"expect-active Buttons/Nope",
         "line 2: expect-active: expected active object Buttons/Nope, found no such object"},
        {"expect-pref brojPokretanja 4",
         "line 2: expect-pref: expected brojPokretanja = 4, found brojPokretanja = 3"},
        {"expect-pref nema 1",
         "line 2: expect-pref: expected nema = 1, found no value stored under nema"},
        {"expect-log Nema toga",
         "line 2: expect-log: expected a log line containing \"Nema toga\", found none"},
        {"tap-object Buttons/Nope", "line 2: tap-object: no object Buttons/Nope"},
        {"tap-object Buttons/Hidden", "line 2: tap-object: Buttons/Hidden is inactive"},
        {"tap-object Buttons/Far", "line 2: tap-object: Buttons/Far is off screen"},
        {"tap-object Input", "line 2: tap-object: Input has no collider"},
    };
    for (const Case& c : cases) {
        const ScriptResult r = play(std::string("frames 1\n") + c.line + "\nframes 1\n");
        EXPECT_FALSE(r.ok) << c.line;
        // A failed expectation or tap gives exit code 1, while a script that cannot be parsed
        // gives 2.
        EXPECT_EQ(r.exitCode, 1) << c.line;
        EXPECT_EQ(r.line, 2) << c.line;
        // Only the start of the message is compared, so more text may follow it.
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
    }
}

TEST_F(Script, BadScriptsFailBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Blank lines count towards the line number, as the send case shows. A percent sign is
    // accepted for positions but not for durations, and the sign of a share is checked as well.
    const Case cases[] = {
        {"frames 1\njump 3\n", "line 2: unknown command 'jump'"},
        {"tap 1\n", "line 1: tap: expected 2 argument(s), found 1"},
        {"tap 1 2 3\n", "line 1: tap: unexpected '3'"},
        {"wait soon\n", "line 1: wait: 'soon' is not a number"},
        {"frames -2\n", "line 1: frames: '-2' is negative"},
        {"wait 50%\n", "line 1: wait: '50%' is not a number"},
        {"tap 5%% 1\n", "line 1: tap: '5%%' is not a number"},
        {"drag 1 1 -5% 1 0.1\n", "line 1: drag: '-5%' is negative"},
        {"\n\nsend OnlyObject\n", "line 3: send: expected 2 argument(s), found 1"},
        {"expect-pref\n", "line 1: expect-pref: expected 2 argument(s), found 0"},
    };
    for (const Case& c : cases) {
        const ScriptResult r = play(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(rt().time().frameCount(), 0); // nothing ran, not even the good first line
}

TEST_F(Script, AGameThatQuitsEndsTheScript) {
    // The quit comes during the first frame, so the other 49 are dropped and the expectation after
    // them, which would fail, is not reached. The script still counts as passed.
    probe("Buttons/btnPlay").onUpdate = [](Probe& p) { p.runtime().quit(); };
    const ScriptResult r = play("frames 50\nexpect-scene Nowhere\n");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(rt().time().frameCount(), 1);
}

} // namespace
