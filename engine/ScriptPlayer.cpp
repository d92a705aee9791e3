/*
 * Plays a line-based text script against a running Runtime: it feeds touches, back presses and
 * messages, advances the game in frames of a fixed length, and checks scenes, objects, preferences
 * and log lines. The text is parsed completely into ScriptCommand values first; run() then
 * executes them in order and stops at the first failure or once a quit is requested. Input and
 * messages take effect only inside a frame, so the commands that feed them also run one. Exit code
 * 2 marks trouble with the script or a file, 1 a game state other than the script needs. execute()
 * relies on the argument counts and number ranges that parse() has checked.
 */
#include "engine/ScriptPlayer.h"

#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/Services.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace engine {

namespace {

// Point: a screen coordinate, in pixels or as a share of the screen ("50%").
enum class Arg { Number, Point, Word, Rest };

// The arguments of one command, in order. A Rest has to come last, because parsing stops at it.
struct Syntax {
    std::vector<Arg> args;
    int optional = 0; // how many trailing args may be left out
};

// The parser's table of known commands. A name added here also needs a branch in execute(), where
// an unmatched name falls through and counts as success.
const std::map<std::string, Syntax, std::less<>>& commands() {
    using A = Arg;
    static const std::map<std::string, Syntax, std::less<>> table = {
        {"wait", {{A::Number}}},
        {"frames", {{A::Number}}},
        {"tap", {{A::Point, A::Point}}},
        {"tap-object", {{A::Rest}}},
        {"press", {{A::Point, A::Point}}},
        {"move", {{A::Point, A::Point}}},
        {"release", {{A::Point, A::Point}}},
        {"press2", {{A::Point, A::Point}}},
        {"move2", {{A::Point, A::Point}}},
        {"release2", {{A::Point, A::Point}}},
        {"drag", {{A::Point, A::Point, A::Point, A::Point, A::Number}}},
        {"back", {{}}},
        {"send", {{A::Word, A::Word, A::Rest}, 1}},
        {"screenshot", {{A::Rest}}},
        {"expect-scene", {{A::Word}}},
        {"expect-active", {{A::Rest}}},
        {"expect-inactive", {{A::Rest}}},
        {"expect-pref", {{A::Word, A::Rest}}},
        {"expect-log", {{A::Rest}}},
        {"wait-log", {{A::Number, A::Rest}}},
    };
    return table;
}

// The whole word must be a number: "5x" leaves p short of the end and fails. The isfinite test is
// needed because from_chars also accepts "inf" and "nan".
bool number(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Dropping '\r' as well lets scripts with Windows line endings parse like any other, since getline
// leaves it at the end of the line.
std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// A '#' at the start of a word starts a comment.
std::string stripComment(const std::string& line) {
    // "tap-object Row#2" keeps its '#', while "tap-object Row #2" is cut to "tap-object Row ".
    // There is no way to quote a '#' that follows a space.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

ScriptResult failure(int code, int line, const std::string& text) {
    ScriptResult r;
    r.ok = false;
    r.exitCode = code;
    r.line = line;
    r.message = "line " + std::to_string(line) + ": " + text;
    return r;
}

} // namespace

// A frame length of zero or less becomes 1/60 s, because execute() divides by it to turn seconds
// into frames.
ScriptPlayer::ScriptPlayer(Runtime& runtime, double frameSeconds)
    : runtime_(runtime), frameSeconds_(frameSeconds > 0 ? frameSeconds : 1.0 / 60.0) {}

// Appends to `out`, so after a failure it still holds the commands of the lines before the bad
// one. Blank and comment lines are skipped but counted, which keeps reported line numbers equal to
// those in an editor.
ScriptResult ScriptPlayer::parse(const std::string& text, std::vector<ScriptCommand>& out) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = trim(stripComment(raw));
        if (line.empty())
            continue;
        ScriptCommand c;
        c.line = lineNo;
        const auto sp = line.find_first_of(" \t");
        c.name = line.substr(0, sp);
        c.rest = sp == std::string::npos ? std::string() : trim(line.substr(sp));
        auto it = commands().find(c.name);
        if (it == commands().end())
            return failure(2, lineNo, "unknown command '" + c.name + "'");
        const Syntax& syntax = it->second;
        // Split the words; a Rest argument takes the remainder of the line as it stands.
        std::string remaining = c.rest;
        for (std::size_t i = 0; i < syntax.args.size(); ++i) {
            remaining = trim(remaining);
            // True for the trailing optional arguments. For "send" (3 arguments, 1 optional),
            // index 2 gives 2 + 1 >= 3 and may be missing; index 1 gives 2 >= 3, which is false,
            // so it is required.
            const bool mayBeMissing = i + syntax.optional >= syntax.args.size();
            if (remaining.empty()) {
                if (mayBeMissing)
                    break;
                return failure(2, lineNo,
                               c.name + ": expected " +
                                   std::to_string(syntax.args.size() - syntax.optional) +
                                   " argument(s), found " + std::to_string(c.args.size()));
            }
            // Spaces inside the remainder are kept, so object paths, file names and log texts may
            // contain them.
            if (syntax.args[i] == Arg::Rest) {
                c.args.push_back(remaining);
                remaining.clear();
                break;
            }
            const auto end = remaining.find_first_of(" \t");
            std::string word = remaining.substr(0, end);
            remaining = end == std::string::npos ? std::string() : remaining.substr(end);
            if (syntax.args[i] == Arg::Number || syntax.args[i] == Arg::Point) {
                double v = 0;
                // A lone "%" is not a share; it goes to number() whole and is rejected there.
                // Shares above 100% are accepted and land off the screen.
                const bool share =
                    syntax.args[i] == Arg::Point && word.size() > 1 && word.back() == '%';
                if (!number(share ? word.substr(0, word.size() - 1) : word, v))
                    return failure(2, lineNo, c.name + ": '" + word + "' is not a number");
                if (v < 0)
                    return failure(2, lineNo, c.name + ": '" + word + "' is negative");
                // This bound keeps the later conversions of frame counts to int in range.
                if (v > ScriptPlayer::kMaxNumber)
                    return failure(2, lineNo,
                                   c.name + ": '" + word + "' is larger than " +
                                       std::to_string(static_cast<long>(ScriptPlayer::kMaxNumber)));
            }
            // The word is stored as text, with any '%', because a share can only be resolved
            // against the screen size when the command runs.
            c.args.push_back(word);
        }
        if (!trim(remaining).empty())
            return failure(2, lineNo, c.name + ": unexpected '" + trim(remaining) + "'");
        out.push_back(std::move(c));
    }
    return {};
}

// Runs nothing for a count of zero, and stops between frames once the game asks to quit, so a long
// wait does not outlive it.
void ScriptPlayer::frames(int count) {
    for (int i = 0; i < count && !runtime_.quitRequested(); ++i)
        runtime_.frame(frameSeconds_);
}

// Parsing everything first means a typo in the last line fails before any command has touched the
// game.
ScriptResult ScriptPlayer::runText(const std::string& text) {
    std::vector<ScriptCommand> commands;
    ScriptResult r = parse(text, commands);
    if (!r.ok)
        return r;
    return run(commands);
}

ScriptResult ScriptPlayer::runFile(const std::string& path) {
    std::string text;
    try {
        text = readScriptFile(path);
    } catch (const FileReadError& e) {
        // Built by hand instead of with failure(), because no script line is to blame and the
        // message should carry no line number.
        ScriptResult r;
        r.ok = false;
        r.exitCode = 2;
        r.message = std::string("cannot read the script: ") + e.what();
        return r;
    }
    return runText(text);
}

std::string ScriptPlayer::readScriptFile(const std::string& path) {
    return readRegularFile(path, kMaxScriptBytes);
}

// A quit requested by the game ends the script as a success, and the commands left, expectations
// included, are not run.
ScriptResult ScriptPlayer::run(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) {
        if (runtime_.quitRequested())
            break;
        ScriptResult r = execute(c);
        if (!r.ok)
            return r;
    }
    return {};
}

ScriptResult ScriptPlayer::execute(const ScriptCommand& c) {
    const auto num = [&](std::size_t i) { return std::stod(c.args.at(i)); };
    // Frames for a span of time; the parser bounds every number, so this stays an int.
    const auto framesFor = [&](double seconds) {
        // Rounds up, so a wait is never shorter than asked: 0.11 s at 1/60 s is 6.6, so 7 frames.
        // Subtracting 1e-9 absorbs floating-point error; a quotient of 6.0000000001 gives 6
        // frames, not 7.
        return static_cast<int>(
            std::min(std::ceil(seconds / frameSeconds_ - 1e-9), double{INT_MAX / 2}));
    };
    const float width = static_cast<float>(runtime_.screen().width);
    const float height = static_cast<float>(runtime_.screen().height);
    // A coordinate ending in '%' is that share of the screen's width or height.
    const auto coordinate = [&](std::size_t i, float extent) {
        const std::string& a = c.args.at(i);
        if (!a.empty() && a.back() == '%')
            return static_cast<float>(std::stod(a.substr(0, a.size() - 1)) / 100.0 * extent);
        return static_cast<float>(std::stod(a));
    };
    // Script points count from the top-left; input counts from the bottom-left.
    const auto point = [&](std::size_t i) {
        // On a 720 x 1280 screen, "50% 25%" becomes x = 360 and y = 1280 - 320 = 960.
        return Vec2{coordinate(i, width), height - coordinate(i + 1, height)};
    };
    const auto expectFail = [&](const std::string& expected, const std::string& found) {
        return failure(1, c.line, c.name + ": expected " + expected + ", found " + found);
    };
    Input& input = runtime_.input();
    const std::string& n = c.name;

    if (n == "wait") {
        frames(framesFor(num(0)));
    } else if (n == "frames") {
        const double v = num(0);
        // The parser allows fractions in every Number because "wait" takes them, so a value such
        // as 1.5 is only refused here, when the command is reached.
        if (v != std::floor(v))
            return failure(2, c.line, "frames: '" + c.args[0] + "' is not a whole number");
        frames(static_cast<int>(v));
    } else if (n == "tap") {
        const Vec2 p = point(0);
        input.press(0, p);
        // The frame between press and release lets the game see the finger down; without it both
        // events would fall into the same frame.
        frames(1);
        input.release(0, p);
        frames(1);
    } else if (n == "tap-object") {
        return tapObject(c);
    } else if (n == "press" || n == "press2") {
        // Pointer 0 is the first finger and pointer 1 the second. The finger stays down through
        // later commands until the matching release.
        input.press(n == "press" ? 0 : 1, point(0));
        frames(1);
    } else if (n == "move" || n == "move2") {
        input.move(n == "move" ? 0 : 1, point(0));
        frames(1);
    } else if (n == "release" || n == "release2") {
        input.release(n == "release" ? 0 : 1, point(0));
        frames(1);
    } else if (n == "drag") {
        const Vec2 a = point(0), b = point(2);
        // At least one step, so a drag of 0 seconds still moves to its end and the division below
        // is never by zero. With 1/60 s frames, 0.5 s gives 30 moves, plus one frame each for
        // press and release: 32 frames.
        const int steps = std::max(1, framesFor(num(4)));
        input.press(0, a);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            input.move(0, Vec2::lerp(a, b, static_cast<float>(i) / steps));
            frames(1);
        }
        input.release(0, b);
        frames(1);
    } else if (n == "back") {
        input.pressBack();
        frames(1);
        input.releaseBack();
        frames(1);
    } else if (n == "send") {
        runtime_.postMessage(c.args[0], c.args[1],
                             c.args.size() > 2 ? MessageArg(c.args[2]) : MessageArg());
        // Posted messages are delivered at the start of a frame, so this one has arrived before
        // the next command checks its effect.
        frames(1);
    } else if (n == "screenshot") {
        return screenshot(c);
    } else if (n == "expect-scene") {
        const std::string found = runtime_.scenes().activeSceneName();
        if (found != c.args[0])
            return expectFail("scene " + c.args[0], "scene " + (found.empty() ? "(none)" : found));
    } else if (n == "expect-active" || n == "expect-inactive") {
        const bool wantActive = n == "expect-active";
        GameObject* o = runtime_.find(c.args[0]);
        const std::string want =
            std::string(wantActive ? "active" : "inactive") + " object " + c.args[0];
        // A missing object fails "expect-inactive" too, so a mistyped path cannot pass as an
        // inactive object.
        if (!o)
            return expectFail(want, "no such object");
        if (o->activeInHierarchy() != wantActive)
            return expectFail(
                want, o->activeInHierarchy()
                          ? "it active"
                          : (o->activeSelf() ? "it inactive (a parent is off)" : "it inactive"));
    } else if (n == "expect-pref") {
        const std::string& key = c.args[0];
        const std::string want = c.args.size() > 1 ? c.args[1] : "";
        std::optional<std::string> found;
        for (const auto& e : runtime_.prefs().entries()) {
            if (e.key != key)
                continue;
            // Integers are compared as decimal text: a stored 7 matches "7" but not "07".
            if (const auto* i = std::get_if<std::int32_t>(&e.value))
                found = std::to_string(*i);
            else
                found = std::get<std::string>(e.value);
        }
        if (!found)
            return expectFail(key + " = " + want, "no value stored under " + key);
        if (*found != want)
            return expectFail(key + " = " + want, key + " = " + *found);
    } else if (n == "expect-log") {
        const std::string& text = c.args[0];
        // A log source, when set, is searched in place of the runtime's own log. Lines from before
        // this command count as well.
        const bool has = logSource_ ? logSource_().find(text) != std::string::npos
                                    : runtime_.log().contains(text);
        if (!has)
            return expectFail("a log line containing \"" + text + "\"", "none");
    } else if (n == "wait-log") {
        // Frames go on until the line appears (work outside the game, such as a download,
        // takes real time), for at most the given seconds of real time.
        const std::string& text = c.args[1];
        const auto has = [&] {
            return logSource_ ? logSource_().find(text) != std::string::npos
                              : runtime_.log().contains(text);
        };
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(num(0));
        // The log is checked before the first frame, so a line that is already there passes at
        // once. A quit fails the command here, unlike in run(), because frames() would no longer
        // advance the game.
        while (!has()) {
            if (runtime_.quitRequested() || std::chrono::steady_clock::now() > deadline)
                return expectFail(
                    "a log line containing \"" + text + "\" within " + c.args[0] + " s", "none");
            frames(1);
            // Gives other threads time to work. Each pass still advances game time by a full
            // frame, so game time and real time drift apart during the wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return {};
}

// Clears the target path, requests the capture, runs the one frame that draws it, then waits until
// the file exists or a failure is reported.
ScriptResult ScriptPlayer::screenshot(const ScriptCommand& c) {
    // Relative to the working directory (the renderer would take it below the data folder).
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(c.args[0], ec).lexically_normal();
    const auto fail = [&](const std::string& why) {
        return failure(2, c.line, "screenshot: " + file.string() + ": " + why);
    };
    if (std::filesystem::is_directory(file, ec))
        return fail("is a folder");
    // A path such as "shots/" gets here when no such folder exists yet; an existing one was caught
    // above.
    if (file.filename().empty())
        return fail("names no file");
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // Only a regular file is replaced: a FIFO, a device or a link stays what it is.
    try {
        requireReplaceable(file);
    } catch (const ServiceError& e) {
        return failure(2, c.line, std::string("screenshot: ") + e.what());
    }
    // An old picture goes first, so that finding the file below means this one was written.
    std::filesystem::remove(file, ec);
    // remove() resets ec, so an error left by create_directories does not show up here.
    if (ec && ec != std::errc::no_such_file_or_directory)
        return fail("cannot replace it (" + ec.message() + ")");
    // A capture that fails at once (or during the frame) says so in the log.
    const std::string failed = "Screen capture to " + file.string() + " failed: ";
    // Finds failures by the exact start of the log text, path included, so failed captures to
    // other files are passed over. The prefix must stay the same as the wording the engine logs.
    const auto failures = [&] {
        std::vector<std::string> found;
        for (const auto& e : runtime_.log().entries())
            if (e.text.rfind(failed, 0) == 0)
                found.push_back(e.text);
        return found;
    };
    // The log may still hold failures of earlier captures to this same path, so only a rise in
    // their number counts as a new one.
    const std::size_t earlier = failures().size();
    runtime_.captureScreen(file.string());
    frames(1);
    if (const auto now = failures(); now.size() > earlier)
        return fail(now.back().substr(failed.size()));
    // The picture may be written in another thread: wait for it in wall time, or for the
    // renderer to report that the write failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        if (std::filesystem::is_regular_file(file, ec))
            return {};
        // No frame runs during this wait, so the renderer's per-frame report does not happen and
        // failures have to be collected here.
        for (const std::string& line : runtime_.reportFailedCaptures())
            if (line.rfind(failed, 0) == 0)
                return fail(line.substr(failed.size()));
        if (std::chrono::steady_clock::now() >= deadline)
            return fail("was not written within 20 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Taps the point Physics gives for the object. Success means the tap was sent; nothing here checks
// that the object, and not something covering it, received it.
ScriptResult ScriptPlayer::tapObject(const ScriptCommand& c) {
    const std::string& path = c.args[0];
    GameObject* o = runtime_.find(path);
    if (!o)
        return failure(1, c.line, "tap-object: no object " + path);
    if (!o->activeInHierarchy())
        return failure(1, c.line, "tap-object: " + path + " is inactive");
    const std::optional<Vec2> p = Physics::screenPointOf(runtime_, *o);
    if (!p)
        return failure(1, c.line,
                       "tap-object: " + path +
                           " has no collider or rectangle, or there is no "
                           "main camera");
    const Screen& s = runtime_.screen();
    // Valid points run from 0 up to but not including the size: at width 720, x = 719.5 is on the
    // screen and 720 is off.
    if (p->x < 0 || p->y < 0 || p->x >= static_cast<float>(s.width) ||
        p->y >= static_cast<float>(s.height)) {
        // The point is in input coordinates, counted from the bottom, so y is flipped back to the
        // script's top-left origin: at height 1280, a y of 1300 is reported as -20.
        std::ostringstream where;
        where << "tap-object: " << path << " is off screen (at " << p->x << ", "
              << static_cast<float>(s.height) - p->y << ")";
        return failure(1, c.line, where.str());
    }
    // The point already counts from the bottom-left, so it goes to the input unflipped. It is not
    // computed again for the release, even if the object moves in between.
    runtime_.input().press(0, *p);
    frames(1);
    runtime_.input().release(0, *p);
    frames(1);
    return {};
}

} // namespace engine
