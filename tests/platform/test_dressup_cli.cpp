// The dressup executable end to end: options, exit codes and messages of every script command
// (including failing expectations and bad lines), screenshots with the real picture, stored
// preferences and `dressup prefs`. Runs headless on the fixture board in tests/fixtures/render.

#include "engine/Preferences.h"
#include "platform/ImageCodecs.h"
#include "render_fixture.h"
#include "tests/engine/scratch_mount.h"
#include "tests/engine/special_files.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>

namespace rendertest {
namespace {

namespace fs = std::filesystem;

// What one finished child process left behind. The status starts at -1, which no test here
// expects, so an outcome that was never filled in cannot pass for an exit code of 0, 1 or 2.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Reads in binary, so PNG data and control bytes arrive unchanged. A file that cannot be opened
// gives an empty string, just as an empty file does, so a test that cares about the difference
// asks fs::exists as well.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes one shell word out of any text. Between single quotes the shell treats nothing as special
// but the closing quote, so each quote inside closes the word, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'. Double quotes, spaces and dollar signs need no treatment.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Runs the built executable as a child process, so what the tests see is what a user of the
// command line sees: exit status, the two output streams and the files left on disk. Each test has
// its own folder for the script, the captured output and the game's data. The parameterized suites
// below derive from it and add just their table of cases.
class DressupCli : public ::testing::Test {
protected:
    void SetUp() override {
        exe_ = fs::path(DRESSUP_BINARY_DIR) / "dressup";
        if (!fs::exists(exe_)) {
            // A skip in SetUp returns from it at once and keeps the test's body from running.
            // TearDown still runs, with dir_ empty, and finds nothing to remove.
            GTEST_SKIP() << "dressup is not built";
        }
        // The process id keeps test programs running side by side apart, and the test's name does
        // so for tests within one program. The name of a parameterized test holds a slash
        // (ExitStatusAndMessage/case3), so its folder lies one level deeper, which is why
        // create_directories is used and not create_directory.
        dir_ = fs::temp_directory_path() /
               ("dressup-cli-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again. Without this, preferences or pictures left by an earlier
        // process with the same id could be taken for results of this test.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        assets_ = fs::path(DRESSUP_SOURCE_DIR) / "tests" / "fixtures" / "render";
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not turn a passed test into a failed one.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Builds one shell command, waits for it to end and collects its results. The streams go to
    // two files so that a test can tell which one a message was written to. Each run overwrites
    // those files, but the returned Outcome holds its own copies, so a test may run the program
    // several times and compare the outcomes afterwards.
    Outcome run(const std::vector<std::string>& args) {
        // The assignment in front of the command holds for this child alone. SDL's dummy audio
        // driver lets it start on a machine without a sound device.
        std::string cmd = "SDL_AUDIODRIVER=dummy " + quote(exe_.string());
        for (const auto& a : args) {
            cmd += " " + quote(a);
        }
        cmd +=
            " >" + quote((dir_ / "out.txt").string()) + " 2>" + quote((dir_ / "err.txt").string());
        const int raw = std::system(cmd.c_str());
        Outcome r;
        // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512, and WEXITSTATUS turns it back into 2. WEXITSTATUS means something only after a
        // normal exit. A crash shows either as -1 or, when the shell reports it, as 128 plus the
        // signal's number, and neither is a status these tests expect.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir_ / "out.txt");
        r.err = slurp(dir_ / "err.txt");
        return r;
    }
    // Runs a script on the board, headless, with the test's own data folder.
    Outcome script(const std::string& text, std::vector<std::string> extra = {}) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the child opens it. A named stream would need closing by hand.
        std::ofstream(dir_ / "script.txt") << text;
        std::vector<std::string> args = {"--headless",
                                         "--assets",
                                         assets_.string(),
                                         "--start-scene",
                                         "Board",
                                         "--data-dir",
                                         (dir_ / "data").string(),
                                         "--host",
                                         "none",
                                         "--script",
                                         (dir_ / "script.txt").string()};
        // The extra options come last, after the defaults above. RecordingHostWritesItsFile relies
        // on this: its --host record:FILE follows --host none and is the one that takes effect.
        // The data folder is the same for all calls within one test, so what one run stores is
        // there for the next command.
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

    fs::path exe_, dir_, assets_;
};

TEST_F(DressupCli, HelpDocumentsEveryOptionAndCommand) {
    const Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    // Each word is looked for as a plain piece of text anywhere in the output. The list is kept by
    // hand: a new option or script command is covered once it has its own entry here.
    for (const char* word : {"--headless",
                             "--size",
                             "--fps",
                             "--data-dir",
                             "--assets",
                             "--seed",
                             "--start-scene",
                             "--pref-int",
                             "--pref-text",
                             "--host",
                             "record:FILE",
                             "--host-deny",
                             "--pick-image",
                             "--language",
                             "--camera",
                             "--ads",
                             "--script",
                             "dressup prefs",
                             "wait",
                             "frames",
                             "tap-object",
                             "press2",
                             "drag",
                             "back",
                             "send",
                             "screenshot",
                             "expect-scene",
                             "expect-active",
                             "expect-inactive",
                             "expect-pref",
                             "expect-log",
                             "Escape",
                             "right mouse",
                             "F11"}) {
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

// The arguments go to run() as they stand, without the assets, scene and data folder that script()
// would add. The message is a part of what stderr must hold, not the whole of it.
struct BadOption {
    std::vector<std::string> args;
    const char* message;
};

class DressupBadOptions : public DressupCli, public ::testing::WithParamInterface<BadOption> {};

// Status 2 stands for a command line or script that cannot be carried out as written, while 1 is
// left for a script whose expectations did not hold. Callers can tell the two apart without
// reading the message.
TEST_P(DressupBadOptions, ExitTwoWithAClearMessage) {
    std::vector<std::string> args = GetParam().args;
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

// The values lie just past what is accepted: 12x has a width but no height, 99999999999 is a
// number but does not fit in 32 bits (at most 2147483647), =x has a value but no key, and --script
// comes last with nothing after it. The two --pref-int cases share one message because text and
// overflow are refused alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, DressupBadOptions,
    ::testing::Values(
        BadOption{{"--bogus"}, "unknown option '--bogus'"},
        BadOption{{"--headless", "--size", "12x"}, "--size wants WIDTHxHEIGHT"},
        BadOption{{"--headless", "--fps", "0"}, "--fps wants"},
        BadOption{{"--headless", "--seed", "x"}, "--seed wants"},
        BadOption{{"--headless", "--pref-int", "a=b"}, "no 32-bit whole number"},
        BadOption{{"--headless", "--pref-int", "a=99999999999"}, "no 32-bit whole number"},
        BadOption{{"--headless", "--pref-text", "=x"}, "wants KEY=VALUE"},
        BadOption{{"--headless", "--host", "phone"}, "--host wants none, desktop"},
        BadOption{{"--headless", "--camera", "webcam"}, "--camera wants"},
        BadOption{{"--headless", "--ads", "banner"}, "--ads wants none or placeholder"},
        BadOption{{"--headless", "--script"}, "--script needs a value"},
        BadOption{{"prefs"}, "needs --data-dir"},
        BadOption{{"--headless", "--assets", "/nonexistent-assets"},
                  "no game assets in /nonexistent-assets"}));

TEST_F(DressupCli, UnknownStartSceneIsABadOption) {
    // With --frames 1 the program would stop after one frame if it accepted the name, so the test
    // would then fail on the status and not hang.
    const Outcome r = run({"--headless", "--assets", assets_.string(), "--start-scene", "Nope",
                           "--data-dir", (dir_ / "data").string(), "--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no scene named 'Nope'"), std::string::npos) << r.err;
}

TEST_F(DressupCli, DeniedPermissionListIsChecked) {
    // The refused word itself must appear in the message, so that somebody who passed several
    // permissions can see which one was not understood.
    const Outcome r =
        run({"--headless", "--assets", assets_.string(), "--start-scene", "Board", "--data-dir",
             (dir_ / "data").string(), "--host-deny", "microphone", "--frames", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("microphone"), std::string::npos) << r.err;
}

TEST_F(DressupCli, MissingScriptFileIsABadScript) {
    // Calls run() directly because script() would write a script file and pass its own --script
    // first. Here none.txt is never created.
    const Outcome r =
        run({"--headless", "--assets", assets_.string(), "--start-scene", "Board", "--data-dir",
             (dir_ / "data").string(), "--script", (dir_ / "none.txt").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

// One script and how it must end: 0 when all steps held, 1 when an expectation or a tap-object
// found something else, 2 when the script could not be read or a screenshot could not be written.
// The extra options are those given to script().
struct ScriptCase {
    const char* what;
    const char* script;
    int status;
    const char* message; // in stderr; "" for none expected
    std::vector<std::string> extra;
};

class DressupScripts : public DressupCli, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(DressupScripts, ExitStatusAndMessage) {
    const ScriptCase& c = GetParam();
    const Outcome r = script(c.script, c.extra);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    // An empty message leaves stderr unchecked. It does not demand that stderr is empty, since a
    // successful run writes its log there too.
    if (*c.message) {
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << "\n" << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DressupScripts,
    ::testing::Values(
        ScriptCase{"every command that acts",
                   R"(# a comment line
wait 0.5
frames 3
tap 360 640
press 100 100
move 120 110
release 120 110
press2 300 300
move2 310 320
release2 310 320
press 200 200
press2 400 400
move 210 200
move2 390 400
release2 390 400
release 210 200
drag 100 600 600 600 0.25
back
send Square Hello there
send Nobody Hello
expect-scene Board   # a trailing comment
expect-active Square
expect-inactive Hidden
)",
                   0,
                   "",
                   {}},
        ScriptCase{"tap on a button runs its binding",
                   "tap 160 240\nexpect-log no clip to play\n",
                   0,
                   "",
                   {}},
        ScriptCase{"tap-object on a collider", "tap-object Target\n", 0, "", {}},
        ScriptCase{"tap-object on a missing object",
                   "frames 1\ntap-object Nope\n",
                   1,
                   "line 2: tap-object: no object Nope",
                   {}},
        ScriptCase{"tap-object on an inactive object",
                   "tap-object Hidden\n",
                   1,
                   "line 1: tap-object: Hidden is inactive",
                   {}},
        ScriptCase{"tap-object on an object without collider",
                   "tap-object Texts\n",
                   1,
                   "has no collider or rectangle",
                   {}},
        ScriptCase{"expect-scene fails",
                   "frames 1\nexpect-scene Splash\n",
                   1,
                   "line 2: expect-scene: expected scene Splash, found scene Board",
                   {}},
        ScriptCase{"expect-active fails on an inactive object",
                   "expect-active Hidden\n",
                   1,
                   "line 1: expect-active: expected active object Hidden",
                   {}},
        ScriptCase{"expect-inactive fails on an active object",
                   "expect-inactive Square\n",
                   1,
                   "expected inactive object Square",
                   {}},
        ScriptCase{
            "expect-active on a missing object", "expect-active Nope\n", 1, "no such object", {}},
        ScriptCase{"expect-log fails",
                   "expect-log this was never written\n",
                   1,
                   "expect-log: expected a log line containing",
                   {}},
        ScriptCase{"expect-log finds a message without receiver",
                   "send Square Hello\nexpect-log has no receiver\n",
                   0,
                   "",
                   {}},
        ScriptCase{"preferences given on the command line",
                   "expect-pref brUlaza 7\nexpect-pref jezik local_de\n",
                   0,
                   "",
                   {"--pref-int", "brUlaza=7", "--pref-text", "jezik=local_de"}},
        ScriptCase{"expect-pref fails on another value",
                   "expect-pref brUlaza 8\n",
                   1,
                   "expect-pref: expected brUlaza = 8, found brUlaza = 7",
                   {"--pref-int", "brUlaza=7"}},
        ScriptCase{"expect-pref fails on a missing key",
                   "expect-pref nothing 1\n",
                   1,
                   "no value stored under nothing",
                   {}},
        ScriptCase{"unknown command", "frames 1\nfly 3\n", 2, "line 2: unknown command 'fly'", {}},
        ScriptCase{"bad number", "tap x 3\n", 2, "line 1: tap: 'x' is not a number", {}},
        ScriptCase{"missing argument", "wait\n", 2, "line 1", {}},
        ScriptCase{"extra argument", "frames 1 2\n", 2, "line 1", {}},
        ScriptCase{"negative wait", "wait -1\n", 2, "line 1", {}},
        ScriptCase{"a wait too long to count",
                   "frames 1\nwait 1e300\n",
                   2,
                   "line 2: wait: '1e300' is larger than 1000000",
                   {}},
        ScriptCase{"more frames than can be counted",
                   "frames 99999999999\n",
                   2,
                   "line 1: frames: '99999999999' is larger than 1000000",
                   {}},
        ScriptCase{"a screenshot over a file that cannot be replaced",
                   "frames 1\nscreenshot /proc/self/status\n",
                   2,
                   "line 2: screenshot: /proc/self/status: cannot replace it",
                   {}},
        ScriptCase{"a screenshot onto a folder", "frames 1\nscreenshot .\n", 2, "is a folder", {}},
        ScriptCase{"a screenshot into a folder that cannot be made",
                   "frames 1\nscreenshot /proc/none/shot.png\n",
                   2,
                   "line 2: screenshot: /proc/none/shot.png: ",
                   {}},
        ScriptCase{"a bad line stops the script before anything runs",
                   "expect-scene Nope\nfly\n",
                   2,
                   "line 2",
                   {}}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

// A folder given as the script is a bad script, not an empty one.
TEST_F(DressupCli, AFolderAsTheScriptIsABadScript) {
    // On Linux a folder can be opened for reading and fails at the first read, so a reader that
    // does not ask what the path is could take it for a script without lines and end with status
    // 0.
    fs::create_directories(dir_ / "scripts");
    const Outcome r =
        run({"--headless", "--assets", assets_.string(), "--start-scene", "Board", "--data-dir",
             (dir_ / "data").string(), "--script", (dir_ / "scripts").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a regular file (a folder)"), std::string::npos) << r.err;
}

// On a full disk the screenshot fails at once with the reason, not after a long wait.
TEST_F(DressupCli, AScreenshotOnAFullDiskFailsWithTheReason) {
    // A small file system of its own, so that filling it up touches nothing else. Where it cannot
    // be mounted, the test is skipped with the reason.
    services_test::ScratchMount disk("size=64k");
    if (!disk.ok())
        GTEST_SKIP() << disk.why();
    // The disk is filled before the program starts. The script, the captured output and the game's
    // data lie in dir_, outside this mount, so the screenshot is the write that meets the full
    // disk.
    ASSERT_TRUE(disk.fillSpace());
    const auto started = std::chrono::steady_clock::now();
    const Outcome r = script("frames 1\nscreenshot " + (disk / "shot.png").string() + "\n");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("line 2: screenshot: " + (disk / "shot.png").string()), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    // The limit covers the whole run, including the start of the program and the frame before the
    // screenshot, so it is far wider than the failing write needs.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    // No half-written picture may stay behind under the name that was asked for.
    EXPECT_FALSE(fs::exists(disk / "shot.png"));
}

// A screenshot's path that names a FIFO, a device, a socket or a link: the script stops with
// the reason, and what is there stays what it was (no PNG in its place, nothing through it).
TEST_F(DressupCli, AScreenshotNeverReplacesWhatIsNoRegularFile) {
    // The special files are made once and each gets a run of its own, because the script stops at
    // the first failing screenshot. The message must name the path as it was given, also for a
    // link. An empty text from changed() means that the file is still what it was.
    const services_test::SpecialFiles specials(dir_ / "special");
    for (const auto& file : specials.files()) {
        const Outcome r = script("frames 1\nscreenshot " + file.path.string() + "\n");
        EXPECT_EQ(r.status, 2) << file.kind << ": " << r.err;
        EXPECT_NE(r.err.find("line 2: screenshot: " + file.path.string() +
                             ": not a regular file (" + file.kind + ")"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(specials.changed(file), "") << file.kind;
    }
}

TEST_F(DressupCli, ScreenshotShowsTheDrawnFrame) {
    // The folder shots does not exist yet, so this also covers that the screenshot makes the
    // folders on its way.
    const fs::path shot = dir_ / "shots" / "board.png";
    const Outcome r = script("frames 2\nscreenshot " + shot.string() + "\n", {"--size", "360x640"});
    // These checks are fatal because decoding a picture that was not written would say nothing
    // about the pixels.
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(shot));
    const std::string bytes = slurp(shot);
    platform::ImageCodecs codecs;
    const engine::Image img = codecs.decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "shot");
    ASSERT_EQ(img.width, 360);
    ASSERT_EQ(img.height, 640);
    // 50 pixels a unit at this size: the red square of one unit in the middle, the camera's
    // background around it, the yellow button up left, the half-filled green bar below.
    EXPECT_EQ(pixel(img, 180, 320), (Px{255, 0, 0, 255}));
    // The square is 50 pixels wide around x = 180, so it ends at 205, and x = 210 lies just
    // outside it. A square drawn too large by a fifth or more would fail here.
    EXPECT_EQ(pixel(img, 180 + 30, 320), (Px{0x20, 0x40, 0x60, 255}));
    EXPECT_EQ(pixel(img, 80, 120), (Px{255, 255, 0, 255}));
    EXPECT_EQ(pixel(img, 180 - 100, 520), (Px{0x30, 0xC0, 0x30, 255}));
    EXPECT_EQ(pixel(img, 180 + 100, 520), (Px{0x20, 0x40, 0x60, 255})) << "the unfilled half";
}

// A landscape --size plays the upright game in the middle of it, as a window of that size shows
// it between bars: the screenshot is the game's picture, the same as at the upright size itself,
// and the scene is not laid out sideways (its one-unit square stays square).
TEST_F(DressupCli, ALandscapeSizePlaysTheUprightGame) {
    // Runs the same script at a given size and returns the outcome with the decoded picture. The
    // name keeps the two pictures in separate files. The check inside is an EXPECT because
    // GoogleTest's ASSERT macros return nothing and so cannot be used in a function that returns a
    // value.
    const auto shoot = [&](const std::string& size, const std::string& name) {
        const fs::path shot = dir_ / (name + ".png");
        const Outcome r = script("frames 2\nscreenshot " + shot.string() + "\n", {"--size", size});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string bytes = slurp(shot);
        return std::pair{
            r, platform::ImageCodecs().decode(
                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   "shot")};
    };
    // The landscape window is 720 high, and an upright 9:16 picture of that height is 720 * 9 / 16
    // = 405 wide. The second run asks for exactly that size, which is why the two pictures can be
    // compared byte by byte.
    const auto [landscape, wide] = shoot("1280x720", "landscape");
    const auto [upright, tall] = shoot("405x720", "upright");
    ASSERT_EQ(wide.width, 405);
    ASSERT_EQ(wide.height, 720);
    EXPECT_EQ(wide.rgba, tall.rgba) << "the same picture as at 405x720";
    // The notice is looked for in both streams joined, so the test does not depend on which of
    // them the log goes to. The upright run must not print it.
    EXPECT_NE((landscape.out + landscape.err).find("Screen: 1280x720 is not a shape"),
              std::string::npos);
    EXPECT_EQ((upright.out + upright.err).find("Screen:"), std::string::npos);
    // A window of that size (SDL's dummy display) shows the same game between bars.
    const fs::path shot = dir_ / "window.png";
    std::ofstream(dir_ / "window.txt") << "frames 2\nscreenshot " << shot.string() << "\n";
    // Put together by hand because run() sets the audio driver alone, and script() would add
    // --headless, which is just what this run must leave out.
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + quote(exe_.string()) +
                            " --host none --assets " + quote(assets_.string()) +
                            " --start-scene Board --data-dir " + quote((dir_ / "data").string()) +
                            " --size 1280x720 --script " + quote((dir_ / "window.txt").string()) +
                            " >/dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    const std::string bytes = slurp(shot);
    const engine::Image windowed = platform::ImageCodecs().decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "shot");
    EXPECT_EQ(windowed.width, 405);
    EXPECT_EQ(windowed.rgba, tall.rgba) << "the window's game is the same picture";
    // The red square in the middle: as many red pixels across as down.
    const Px red{255, 0, 0, 255};
    // Counts along the middle row (360 of 720) and the middle column (202 of 405). At this size a
    // unit is 50 * 405 / 360 = 56.25 pixels, so both counts come to about 56. The lower limit of
    // 40 keeps two counts of zero from passing as equal, and the difference of 2 leaves room for
    // rounding at the edges.
    int across = 0, down = 0;
    for (int x = 0; x < wide.width; ++x)
        across += pixel(wide, x, 360) == red;
    for (int y = 0; y < wide.height; ++y)
        down += pixel(wide, 202, y) == red;
    EXPECT_GT(across, 40);
    EXPECT_NEAR(across, down, 2);
}

TEST_F(DressupCli, RelativeScreenshotPathIsFromTheWorkingFolder) {
    fs::create_directories(dir_ / "work");
    std::ofstream(dir_ / "script.txt") << "frames 1\nscreenshot shots/rel.png\n";
    // The working folder belongs to the process, so the shell has to change it before the program
    // starts. With && a failed cd gives a status other than 0 and does not run the game from the
    // wrong place.
    const std::string cmd = "cd " + quote((dir_ / "work").string()) + " && " +
                            quote(exe_.string()) + " --headless --host none --assets " +
                            quote(assets_.string()) + " --start-scene Board --data-dir " +
                            quote((dir_ / "data").string()) + " --script " +
                            quote((dir_ / "script.txt").string()) + " >/dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    EXPECT_TRUE(fs::exists(dir_ / "work" / "shots" / "rel.png"));
    // A relative path must not be taken as relative to the data folder either, which is where the
    // game keeps its own files.
    EXPECT_FALSE(fs::exists(dir_ / "data" / "shots"));
}

TEST_F(DressupCli, WindowedScriptRunsOnADummyDisplay) {
    // The windowed path (window, events, presenting) without a display: SDL's dummy driver.
    const fs::path shot = dir_ / "window.png";
    std::ofstream(dir_ / "script.txt")
        << "frames 3\ntap 160 240\nscreenshot " << shot.string() << "\n";
    // Both streams go to one file, printed if the run fails. The order matters: 2>&1 has to follow
    // the redirection of stdout, or stderr would go to the terminal.
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + quote(exe_.string()) +
                            " --host none --assets " + quote(assets_.string()) +
                            " --start-scene Board --data-dir " + quote((dir_ / "data").string()) +
                            " --size 180x320 --script " + quote((dir_ / "script.txt").string()) +
                            " >" + quote((dir_ / "err.txt").string()) + " 2>&1";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << slurp(dir_ / "err.txt");
    ASSERT_TRUE(fs::exists(shot));
    const std::string bytes = slurp(shot);
    const engine::Image img = platform::ImageCodecs().decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "shot");
    // 180x320 is already an upright 9:16 shape, so the picture is as large as the window, without
    // bars, and the red square's middle is at half of each side.
    EXPECT_EQ(img.width, 180);
    EXPECT_EQ(img.height, 320);
    EXPECT_EQ(pixel(img, 90, 160), (Px{255, 0, 0, 255}));
}

TEST_F(DressupCli, PrefsPrintsEveryStoredKey) {
    // The first process stores the values given on its command line and ends. The second one finds
    // them in the same data folder, so they must have reached the disk. Numbers are printed bare
    // and texts in double quotes, with a quote inside a text escaped by a backslash.
    const Outcome first = script("frames 1\n", {"--pref-int", "brUlaza=3", "--pref-text",
                                                "jezik=local_de", "--pref-text", "quote=a \"b\""});
    ASSERT_EQ(first.status, 0) << first.err;
    const Outcome r = run({"prefs", "--data-dir", (dir_ / "data").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("brUlaza = 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("jezik = \"local_de\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("quote = \"a \\\"b\\\"\"\n"), std::string::npos) << r.out;
}

// Keys and texts holding terminal commands are printed as escapes: nothing the store holds
// reaches the terminal as a control byte.
TEST_F(DressupCli, PrefsPrintsControlBytesAsEscapes) {
    const fs::path file = dir_ / "data" / "preferences.sqlite3";
    {
        // The store lives in a block of its own, so it is destroyed before the command opens the
        // same file.
        engine::Preferences prefs(file, nullptr);
        prefs.setString("title", "\x1b]0;owned\x07");
        prefs.setString("clear\x1b[2J", "a\rb\tc\x7f");
        // The literal is split in two because a hex escape takes in all hex digits that follow it:
        // written in one piece, \x9b31 would be read as a single number. The same goes for the
        // next text, where a 2 follows.
        prefs.setString("csi", "\xc2\x9b"
                               "31m"); // the one-byte CSI, as UTF-8
        prefs.setString("lone", "\x9b"
                                "2J \xff"); // the same as a lone byte, and a byte of no sequence
        prefs.setString("text", "Ärmel \"x\"");
    }
    const Outcome r = run({"prefs", "--data-dir", (dir_ / "data").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("title = \"\\x1b]0;owned\\x07\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("clear\\x1b[2J = \"a\\rb\\tc\\x7f\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("csi = \"\\u009b31m\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("lone = \"\\x9b2J \\xff\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("text = \"Ärmel \\\"x\\\"\"\n"), std::string::npos) << r.out;
    // Where char is signed, the first byte of Ä (0xC3) is -61 and would count as below 0x20, hence
    // the cast to unsigned.
    for (const char c : r.out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos);
    // Neither byte occurs in the UTF-8 form of Ä (0xC3 0x84), so finding one would mean that a
    // stored byte came through unescaped.
    for (const char c : {'\x9b', '\xff'})
        EXPECT_EQ(r.out.find(c), std::string::npos) << int(static_cast<unsigned char>(c));
}

// A crafted store (a view standing for millions of rows) is not read: the command says which
// file is wrong and why, prints no value, exits with 1 and leaves the file where and as it is
// (a reader changes nothing; the game judges the store when it starts).
TEST_F(DressupCli, PrefsOfACraftedStoreNamesTheFileAndReadsNoFurther) {
    const fs::path file = dir_ / "data" / "preferences.sqlite3";
    fs::create_directories(file.parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The file stays small although reading the view would give five million rows, k1 to k5000000.
    // Its columns bear the names key, kind and value, so what gives it away is that prefs is a
    // view and not a table.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE VIEW prefs AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                           "SELECT i + 1 FROM n LIMIT 5000000) SELECT 'k' || i AS key, 'int' "
                           "AS kind, i AS value FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the bytes are read, so the copy taken next is the finished file that the
    // command will find.
    sqlite3_close(db);
    const std::string before = slurp(file);
    const Outcome r = run({"prefs", "--data-dir", (dir_ / "data").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    // The output is cut to 200 characters so that a failure does not fill the test log with
    // millions of rows.
    EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 200);
    EXPECT_NE(r.err.find("cannot read the preferences in " + file.string() +
                         ": \"prefs\" is not a table (the store looks damaged; it is left as it "
                         "is)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(file), before);
    // Setting a store aside under a .damaged- name would also count as a change, even if a file
    // with the old content were still in place.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos)
            << entry.path();
}

TEST_F(DressupCli, PrefsOfAnEmptyFolderSaysSoAndCreatesNothing) {
    // The folder does not exist at all. Having nothing stored is no error, so the status is 0, and
    // the notice goes to stderr so that a program reading stdout gets no line that looks like a
    // preference.
    const Outcome r = run({"prefs", "--data-dir", (dir_ / "empty").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("no preferences stored"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "empty" / "preferences.sqlite3"));
}

TEST_F(DressupCli, LongWaitsRunOnSimulatedTime) {
    // Two minutes of game time at 10 frames a second: 1,200 frames run as fast as they can.
    const Outcome r = script("wait 120\nexpect-scene Board\n", {"--fps", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(DressupCli, HeadlessRunWithoutScriptStopsAfterItsFrames) {
    // Without a script nothing else tells a headless run when to end, so --frames does. The log
    // line on stderr shows that the run got as far as drawing and did not just exit with 0.
    const Outcome r = run({"--headless", "--assets", assets_.string(), "--start-scene", "Board",
                           "--data-dir", (dir_ / "data").string(), "--frames", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("First frame drawn"), std::string::npos) << r.err;
}

TEST_F(DressupCli, RecordingHostWritesItsFile) {
    const fs::path record = dir_ / "host.jsonl";
    const Outcome r = script("frames 2\n", {"--host", "record:" + record.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(record));
}

} // namespace
} // namespace rendertest
