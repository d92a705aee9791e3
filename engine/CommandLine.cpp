/*
 * Turns the program's arguments into launch options or an error text, and reads and writes
 * preferences for the launch. The parser goes through the arguments once, checks each value as it
 * meets it and stops at the first error. Rules that involve two options wait until the loop has
 * ended, so the order of options is free. The two preference functions are separate steps that
 * work on a store passed in by the caller.
 */
#include "engine/CommandLine.h"

#include "engine/Preferences.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace engine {

namespace {

// Succeeds only if the whole text is one number that fits T: "12x", " 12", "+12" and the empty
// string all fail, and so does a minus sign when T is unsigned. std::from_chars ignores the
// locale, so the decimal separator is a point everywhere. Callers use `out` only after true, as
// "12x" may already have written 12 to it.
template <class T> bool parseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return !s.empty() && ec == std::errc() && p == end;
}

} // namespace

// A raw string, so quotes and line breaks appear as typed; a closing parenthesis directly followed
// by a double quote would end it early. The option names are repeated in kWithValue and in the
// branches of parseCommandLine, and all three places must change together.
std::string helpText() {
    return R"(Usage: dressup [options]
       dressup prefs --data-dir DIR
       dressup --help

The dress-up game. Without --headless it opens a window.

Options:
  --headless            run without a window, at a fixed step, as fast as the machine allows
                        (simulated time: "wait 10" in a script takes a fraction of ten seconds)
  --fps N               headless frames per second of game time (default 60)
  --size WxH            screen size in pixels (default 720x1280)
  --data-dir DIR        the persistent data folder (default: $XDG_DATA_HOME/dressup, or
                        ~/.local/share/dressup); preferences, photos and caches live there
  --assets DIR          the built content folder (default: the one built beside the game)
  --seed N              seed of the game's random numbers (default: a fresh one each run)
  --start-scene NAME    the first scene (default "Splash")
  --pref-int KEY=N      store an integer preference before the first frame (repeatable)
  --pref-text KEY=TEXT  store a text preference before the first frame (repeatable)
  --host KIND           the native host beside the game:
                          none         no host: every host call is skipped
                          desktop      the desktop host (default)
                          record:FILE  a host that appends one JSON object per call (frame,
                                       time, method, arguments) to FILE
  --host-deny LIST      permissions the desktop host refuses, e.g. "camera,storage"
  --pick-image FILE     the picture the desktop host's picker returns
  --language CODE       the language the host reports (default: from the environment)
  --script FILE         (headless) run the commands in FILE, then exit
  --help                this text

Script commands, one per line; "#" starts a comment. Points are pixels from the top-left.
  wait SECONDS                  run frames for this much game time
  frames N                      run N frames
  tap X Y                       press, then release on the next frame
  tap-object PATH               tap the screen point over the centre of the object's collider
                                (or its rectangle for an interface element); an object that is
                                missing, inactive or off screen is an error
  press X Y, move X Y, release X Y      the first finger (one frame each)
  press2 X Y, move2 X Y, release2 X Y   a second finger
  drag X1 Y1 X2 Y2 SECONDS      press, move there over SECONDS, release
  back                          the back key down, then up on the next frame
  send OBJECT MESSAGE [ARG]     a host message to a scene object, delivered between frames
  screenshot FILE               the frame as drawn, as PNG
  expect-scene NAME             the current scene
  expect-active PATH            the object is active in the hierarchy
  expect-inactive PATH          the object exists and is not active
  expect-pref KEY VALUE         a stored preference (integers as decimal text)
  expect-log TEXT               some line of the debug log so far contains TEXT

Exit status: 0 when the script ran to its end (or the game quit), 1 when an expectation failed
(the line, what was expected and what was found are printed), 2 for a bad command line, a bad
script line or a failure to start.

"dressup prefs --data-dir DIR" prints every stored preference as "key = value", one per line.
)";
}

CommandLineResult parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's name.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parseCommandLine(args);
}

CommandLineResult parseCommandLine(const std::vector<std::string>& args) {
    LaunchOptions o;
    CommandLineResult result;
    // Each error path returns through this. The options gathered so far stay in `o` and are not
    // handed over, so a caller sees no half-read command line.
    const auto fail = [&](std::string text) {
        result.error = std::move(text);
        return result;
    };
    std::size_t i = 0;
    // "prefs" is a command only in first place; anywhere else it is reported as an unknown option.
    // The options after it go through the same loop as for the game.
    if (!args.empty() && args[0] == "prefs") {
        o.command = LaunchOptions::Command::PrintPrefs;
        i = 1;
    }
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help ends the parse at once, so later mistakes and the checks after the loop no longer
        // matter, while a mistake before it is still reported. Directly after an option that takes
        // a value, "--help" is read as that value.
        if (a == "--help" || a == "-h") {
            o.command = LaunchOptions::Command::Help;
            result.options = o;
            return result;
        }
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        // Every name here takes exactly one value and needs a branch below. A name listed without
        // a branch would be accepted and its value dropped silently.
        static const char* const kWithValue[] = {
            "--size",        "--fps",      "--data-dir",  "--assets", "--seed",
            "--start-scene", "--pref-int", "--pref-text", "--host",   "--host-deny",
            "--pick-image",  "--language", "--script"};
        bool known = false;
        for (const char* k : kWithValue)
            known = known || a == k;
        if (!known)
            return fail("unknown option '" + a + "' (see --help)");
        if (i + 1 >= args.size())
            return fail(a + ": needs a value");
        // Takes the next argument whatever it looks like, even with leading dashes, and moves i
        // past it. When an option is given twice the later value replaces the earlier one, except
        // for the preferences, which add up.
        const std::string& v = args[++i];
        if (a == "--size") {
            // Splits at the first lower-case x: "720x1280" gives 720 and 1280. "720x12x8" fails
            // because "12x8" is not a whole number, and "720X1280" because there is no x to split
            // at.
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parseNumber(v.substr(0, x), w) ||
                !parseNumber(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
                return fail("--size: expected WxH between 16 and 16384, found '" + v + "'");
            o.width = w;
            o.height = h;
        } else if (a == "--fps") {
            double f = 0;
            // std::from_chars also reads "nan" and "inf". NaN would slip past both range
            // comparisons, as each is false for it, so isfinite is tested as well.
            if (!parseNumber(v, f) || !std::isfinite(f) || f < 1 || f > 10000)
                return fail("--fps: expected a number from 1 to 10000, found '" + v + "'");
            o.fps = f;
        } else if (a == "--data-dir") {
            if (v.empty())
                return fail("--data-dir: needs a folder");
            o.dataDir = v;
        } else if (a == "--assets") {
            o.assetsDir = v;
        } else if (a == "--seed") {
            // The unsigned 32-bit type sets the accepted range: "-1" and "4294967296" both fail in
            // parseNumber.
            std::uint32_t s = 0;
            if (!parseNumber(v, s))
                return fail("--seed: expected a whole number from 0 to 4294967295, found '" + v +
                            "'");
            o.seed = s;
        } else if (a == "--start-scene") {
            if (v.empty() || v.find('/') != std::string::npos)
                return fail("--start-scene: expected a scene name, found '" + v + "'");
            o.startScene = v;
        } else if (a == "--pref-int" || a == "--pref-text") {
            // Only the first equals sign separates, so a text value may hold more of them: "a=b=c"
            // stores "b=c" under "a". An empty key is refused. An empty value is fine for text but
            // fails as an integer.
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0)
                return fail(a + ": expected KEY=VALUE, found '" + v + "'");
            const std::string key = v.substr(0, eq), value = v.substr(eq + 1);
            if (a == "--pref-int") {
                std::int32_t n = 0;
                if (!parseNumber(value, n))
                    return fail("--pref-int: '" + value + "' is not a 32-bit integer");
                // Collected in order and not yet stored; storeLaunchPreferences writes them once
                // the whole line has been accepted.
                o.prefInts.emplace_back(key, n);
            } else {
                o.prefTexts.emplace_back(key, value);
            }
        } else if (a == "--host") {
            // rfind with position 0 tests for a prefix. "record:" has 7 characters, so a size of 7
            // or less means that no file name follows it.
            if (v != "none" && v != "desktop" && (v.rfind("record:", 0) != 0 || v.size() <= 7))
                return fail("--host: expected none, desktop or record:FILE, found '" + v + "'");
            o.host = v;
        } else if (a == "--host-deny") {
            o.hostDeny = v;
        } else if (a == "--pick-image") {
            o.pickImage = v;
        } else if (a == "--language") {
            o.language = v;
        } else if (a == "--script") {
            o.script = v;
        }
    }
    // These checks come after the loop because the option they ask for may stand later, as in
    // "--script run.txt --headless".
    if (o.command == LaunchOptions::Command::PrintPrefs && o.dataDir.empty())
        return fail("prefs: needs --data-dir DIR");
    if (!o.script.empty() && !o.headless)
        return fail("--script: runs headless only (add --headless)");
    result.options = o;
    return result;
}

// Integers are written before texts, whatever their order on the command line; within each kind
// the order given is kept.
void storeLaunchPreferences(const LaunchOptions& options, Preferences& prefs) {
    for (const auto& [key, value] : options.prefInts)
        prefs.setInt(key, value);
    for (const auto& [key, value] : options.prefTexts)
        prefs.setString(key, value);
}

std::string describePreferences(const Preferences& prefs) {
    // A copy, so the sort leaves the store itself alone. Sorting by key makes the output
    // independent of the order in which the store returns its entries.
    auto entries = prefs.entries();
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.key < b.key; });
    std::ostringstream out;
    for (const auto& e : entries) {
        out << e.key << " = ";
        // An entry is either a 32-bit integer or a string. A value of a further type would make
        // std::get throw, so a new kind of preference needs its own case here.
        if (const auto* i = std::get_if<std::int32_t>(&e.value))
            out << *i;
        else
            out << std::get<std::string>(e.value);
        out << '\n';
    }
    return out.str();
}

} // namespace engine
