/*
 * Turns the argument list of `dressup` into an AppOptions value or one error message, and builds
 * the help text. parse() walks the arguments once from left to right: it splits off an inline
 * value, settles help and the bare flags, checks the name against a table, fetches the value and
 * hands it to the branch that validates and stores it. Rules that join several options are checked
 * after the walk, so their order on the command line does not matter. The first problem found ends
 * the walk, and the half-filled options are dropped with it. The help text repeats the limits and
 * defaults as plain text, so a change to them has to be made there too.
 */
#include "platform/AppOptions.h"

#include <charconv>
#include <limits>
#include <sstream>

namespace platform {

namespace {

// Accepts the text only when the whole of it is one number that fits T. std::from_chars skips no
// spaces, takes no leading plus and ignores the locale, and it stops at the first character it
// can't use, so the check against `end` is what refuses "60x". A value too large for T comes back
// as an error code. For an unsigned T a minus sign is refused as well. With trailing characters
// `out` has already been written although the answer is false.
template <class T> bool parseNumber(const std::string& text, T& out) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Splits at the first x of either case, so "720x1280" gives 720 and 1280, while "720x1280x2" fails
// because "1280x2" is no whole number. The bounds are tested after both numbers are stored:
// "720x9" answers false with w and h already changed, which does no harm as long as the caller
// gives up its options on false, as parse() does.
bool parseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return false;
    }
    return parseNumber(text.substr(0, x), w) && parseNumber(text.substr(x + 1), h) && w >= 16 &&
           h >= 16 && w <= 8192 && h <= 8192;
}

} // namespace

std::variant<AppOptions, AppOptions::Error>
AppOptions::parse(const std::vector<std::string>& args) {
    // Starts from the member defaults in the header; an option that is not given keeps its
    // default.
    AppOptions o;
    std::size_t i = 0;
    // The word is recognised in first place alone, so args must begin after the program's name.
    // Anywhere later "prefs" ends as an unknown option.
    if (!args.empty() && args[0] == "prefs") {
        o.command = Command::Prefs;
        i = 1;
    }
    auto fail = [](std::string m) { return Error{std::move(m)}; };
    for (; i < args.size(); ++i) {
        // A copy, because the name is cut at the equals sign below while args[i] keeps the full
        // argument for the unknown-option message.
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            // Cuts at the first equals sign, so a value may hold more of them:
            // "--pref-int=brojka=3" becomes the name "--pref-int" and the value "brojka=3".
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        // Gives the inline value if there is one, else takes the next argument and moves i past
        // it, so the loop does not read it as an option. It must therefore be called once per
        // option. The next argument is taken as it stands, even when it starts with dashes.
        // "--assets=" yields an empty string, which differs from no value at all; that is why
        // several branches test for empty.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            return std::nullopt;
        };
        auto flagOnly = [&]() { return !inlineValue; };

        // Ends the walk at once: arguments after it are not looked at, but a mistake before it has
        // already been reported. It stands ahead of the prefs check so that "prefs --help" works
        // too.
        if (name == "--help" || name == "-h") {
            o.command = Command::Help;
            return o;
        }
        if (o.command == Command::Prefs && name != "--data-dir") {
            return fail("'dressup prefs' takes only --data-dir DIR");
        }
        if (name == "--headless") {
            if (!flagOnly()) {
                return fail("--headless takes no value");
            }
            o.headless = true;
            continue;
        }
        if (name == "--full-redraw") {
            if (!flagOnly()) {
                return fail("--full-redraw takes no value");
            }
            o.fullRedraw = true;
            continue;
        }
        // A valued option needs both an entry here and a branch in the chain below. Without the
        // entry its branch is not reached; without the branch its value would be accepted and
        // silently dropped, since the chain has no final else.
        static const char* const kValued[] = {
            "--size",           "--fps",      "--data-dir",       "--assets", "--seed",
            "--start-scene",    "--pref-int", "--pref-text",      "--host",   "--host-deny",
            "--pick-image",     "--language", "--camera",         "--script", "--frames",
            "--render-threads", "--monkey",   "--monkey-seconds", "--ads"};
        bool known = false;
        for (const char* k : kValued) {
            // `name` is a std::string, so this compares the characters and not the pointers.
            known = known || name == k;
        }
        // Tested before value() is called, so that a misspelt last option is reported as unknown
        // and not as lacking a value, and so that args[i] still is the option itself.
        if (!known) {
            return fail("unknown option '" + args[i] + "'");
        }
        // From here on i may point at the value, which is why the messages below use `name` or a
        // literal.
        const auto v = value();
        if (!v) {
            return fail(name + " needs a value");
        }
        if (name == "--size") {
            if (!parseSize(*v, o.width, o.height)) {
                return fail("--size wants WIDTHxHEIGHT (16 to 8192 each), not '" + *v + "'");
            }
        } else if (name == "--fps") {
            if (!parseNumber(*v, o.fps) || o.fps < 1 || o.fps > 1000) {
                return fail("--fps wants a whole number from 1 to 1000, not '" + *v + "'");
            }
        } else if (name == "--frames") {
            long n = 0;
            // Zero is accepted and stored, and stays distinct from the option being absent, which
            // leaves the optional empty.
            if (!parseNumber(*v, n) || n < 0) {
                return fail("--frames wants a whole number of frames, not '" + *v + "'");
            }
            o.frames = n;
        } else if (name == "--render-threads") {
            // The field is unsigned, so parseNumber already refuses "-1" and only the upper bound
            // is left to test.
            if (!parseNumber(*v, o.renderThreads) || o.renderThreads > 64) {
                return fail("--render-threads wants 0 to 64, not '" + *v + "'");
            }
        } else if (name == "--data-dir") {
            if (v->empty()) {
                return fail("--data-dir needs a folder");
            }
            // Made absolute here: the game hands paths inside the data folder back to it (the
            // photos' paths), which a relative folder would resolve twice.
            std::error_code ec;
            // The error_code overload reports a failure through `ec` instead of throwing, which
            // keeps it an ordinary error message.
            o.dataDir = std::filesystem::absolute(*v, ec);
            if (ec) {
                return fail("--data-dir '" + *v + "': " + ec.message());
            }
        } else if (name == "--assets") {
            if (v->empty()) {
                return fail("--assets needs a folder");
            }
            // Kept as typed, unlike the data folder: a relative path stays relative to the working
            // folder.
            o.assetsDir = *v;
        } else if (name == "--seed") {
            std::uint64_t s = 0;
            if (!parseNumber(*v, s)) {
                return fail("--seed wants a whole number, not '" + *v + "'");
            }
            o.seed = s;
        } else if (name == "--start-scene") {
            if (v->empty()) {
                return fail("--start-scene needs a scene name");
            }
            o.startScene = *v;
        } else if (name == "--pref-int" || name == "--pref-text") {
            const auto eq = v->find('=');
            // The key must not be empty, but the value may be: "--pref-text KEY=" stores an empty
            // text, while "--pref-int KEY=" fails below because parseNumber refuses empty text.
            if (eq == std::string::npos || eq == 0) {
                return fail(name + " wants KEY=VALUE, not '" + *v + "'");
            }
            const std::string key = v->substr(0, eq), val = v->substr(eq + 1);
            if (name == "--pref-int") {
                std::int32_t n = 0;
                if (!parseNumber(val, n)) {
                    return fail("--pref-int " + key + ": '" + val + "' is no 32-bit whole number");
                }
                // Repeats are appended in command line order, also for the same key, whereas a
                // repeated single-valued option replaces the earlier value.
                o.prefInts.emplace_back(key, n);
            } else {
                o.prefTexts.emplace_back(key, val);
            }
        } else if (name == "--host") {
            // "record:" is 7 characters long, so a size above 7 means that a file name follows it.
            if (*v != "none" && *v != "desktop" &&
                !(v->rfind("record:", 0) == 0 && v->size() > 7)) {
                return fail("--host wants none, desktop or record:FILE, not '" + *v + "'");
            }
            o.host = *v;
        } else if (name == "--ads") {
            if (*v != "none" && *v != "placeholder") {
                return fail("--ads wants none or placeholder, not '" + *v + "'");
            }
            o.ads = *v;
        } else if (name == "--host-deny") {
            // Stored unchecked and unsplit, so a misspelt permission raises no error here.
            o.hostDeny = *v;
        } else if (name == "--pick-image") {
            if (v->empty()) {
                return fail("--pick-image needs a file");
            }
            // Made absolute here: the game reads the picked path as "file:///" + path, so a
            // path relative to the working folder would be read from the root.
            std::error_code ec;
            o.pickImage = std::filesystem::absolute(*v, ec);
            if (ec) {
                return fail("--pick-image '" + *v + "': " + ec.message());
            }
        } else if (name == "--language") {
            if (v->empty()) {
                return fail("--language needs a code (de, pt_BR, local_de)");
            }
            o.language = *v;
        } else if (name == "--camera") {
            if (*v != "auto" && *v != "synthetic" && *v != "system") {
                return fail("--camera wants auto, synthetic or system, not '" + *v + "'");
            }
            o.camera = *v;
        } else if (name == "--script") {
            o.script = *v;
        } else if (name == "--monkey") {
            std::uint64_t s = 0;
            if (!parseNumber(*v, s)) {
                return fail("--monkey wants a whole number (the seed), not '" + *v + "'");
            }
            o.monkey = s;
        } else if (name == "--monkey-seconds") {
            double s = 0;
            // Written as a negated range on purpose: from_chars also reads "nan", for which every
            // comparison is false, so the test `s <= 0 || s > 1e7` would let it through. Infinity
            // fails the upper bound. Fractions and exponents are fine: "1e3" is 1000 seconds.
            if (!parseNumber(*v, s) || !(s > 0 && s <= 1e7)) {
                return fail("--monkey-seconds wants game seconds above 0, not '" + *v + "'");
            }
            o.monkeySeconds = s;
        }
    }
    // `monkey` and `script` are tested for being present, not for their value, so seed 0 counts as
    // a monkey run.
    if (o.monkey && (!o.headless || o.script)) {
        return fail("--monkey plays headless and without a script");
    }
    // An empty folder can only mean that --data-dir was not given, because an empty value was
    // refused above. The prefs command demands it outright instead of falling back to the default
    // folder.
    if (o.command == Command::Prefs && o.dataDir.empty()) {
        return fail("'dressup prefs' needs --data-dir DIR");
    }
    return o;
}

std::string AppOptions::helpText(const std::filesystem::path& defaultAssets) {
    std::ostringstream s;
    // The asset folder is the one part filled in at run time. It goes in through string() because
    // streaming a path directly would put quotes around it.
    s << "Usage: dressup [OPTIONS]\n"
         "       dressup prefs --data-dir DIR\n"
         "\n"
         "A dress-up game. Without options it opens a 720x1280 window and starts at the splash.\n"
         "\n"
         "Playing:\n"
         "  left mouse button        a finger (touch 0); drag to swipe\n"
         "  right mouse button held  a second finger, mirrored about the first finger's press\n"
         "                           point (or the window's middle): pinch and twist\n"
         "  touch screen             real fingers (multi-touch)\n"
         "  Escape, Backspace        the device's back key\n"
         "  F11                      fullscreen on and off\n"
         "\n"
         "Options:\n"
         "  --headless               no window: frames run as fast as possible at a fixed step,\n"
         "                           drawn in memory (screenshots show the real picture), no "
         "sound\n"
         "  --size WxH               screen size in pixels, 16 to 8192 each (default 720x1280);\n"
         "                           the game plays upright (width / height 0.46 to 0.75):\n"
         "                           another shape gets the largest such game that fits, in\n"
         "                           the middle (9:16 when landscape), the rest left to bars;\n"
         "                           in a window its aspect is kept when the window is resized\n"
         "  --fps N                  headless frames per second of game time (default 60)\n"
         "  --frames N               headless without a script: stop after N frames\n"
         "  --data-dir DIR           persistent data folder: preferences, photos, caches\n"
         "                           (default $XDG_DATA_HOME/dressup or ~/.local/share/dressup)\n"
         "  --assets DIR             the game's built assets (default "
      << defaultAssets.string()
      << ")\n"
         "  --seed N                 seed of the game's random numbers (default: from entropy)\n"
         "  --start-scene NAME       first scene (default Splash)\n"
         "  --pref-int KEY=N         store an integer preference before the first frame\n"
         "  --pref-text KEY=TEXT     store a text preference before the first frame\n"
         "  --host KIND              the native host beside the game:\n"
         "                             none         absent (every host call is skipped)\n"
         "                             desktop      the desktop host (default): clipboard,\n"
         "                                          Pictures folder, wallpaper, file chooser\n"
         "                             record:FILE  answers like a phone's host and appends one\n"
         "                                          JSON object per call to FILE\n"
         "  --ads KIND               what the ad slots show: none (default) or placeholder\n"
         "                           (marked boxes where a phone shows its ads, for layout\n"
         "                           checks; desktop host only)\n"
         "  --host-deny LIST         permissions the host refuses: camera, storage (comma list)\n"
         "  --pick-image FILE        the picture the host's picker answers with\n"
         "  --language CODE          language reported at start (de, pt_BR, local_de, ...);\n"
         "                           default: the desktop's locale\n"
         "  --camera KIND            auto (the machine's cameras, else a synthetic one),\n"
         "                           synthetic, or system\n"
         "  --script FILE            run an input script, then exit (headless, or in a window\n"
         "                           at the fixed step of --fps)\n"
         "  --monkey SEED            headless: a random player drawn from SEED taps, swipes,\n"
         "                           pinches, presses back and sends host answers over every\n"
         "                           screen, then checks that memory and open files did not\n"
         "                           grow (exit 1 when they did); the game's --seed defaults to\n"
         "                           SEED, so the same command plays the same game again\n"
         "  --monkey-seconds S       how long it plays, in game seconds (default 600)\n"
         "  --render-threads N       drawing threads (default 0: one per core, at most 8)\n"
         "  --full-redraw            draw every frame whole instead of only what changed\n"
         "                           (the same pixels; for comparisons)\n"
         "  --help                   this text\n"
         "\n"
         "Scripts: one command per line, '#' starts a comment; coordinates are pixels from the\n"
         "top-left corner:\n"
         "  wait SECONDS             let game time pass\n"
         "  frames N                 run N frames\n"
         "  tap X Y                  press and release finger 0\n"
         "  tap-object PATH          tap the middle of an object's collider or rectangle\n"
         "  press X Y | move X Y | release X Y      finger 0; press2, move2, release2: finger 1\n"
         "  drag X1 Y1 X2 Y2 SECONDS\n"
         "  back                     the back key, down then up on the next frame\n"
         "  send OBJECT MESSAGE [ARG] a host message, delivered between frames\n"
         "  screenshot FILE          the frame as drawn, as PNG\n"
         "  expect-scene NAME | expect-active PATH | expect-inactive PATH\n"
         "  expect-pref KEY VALUE | expect-log TEXT\n"
         "\n"
         "Exit status: 0 when the script (or the game) ended, 1 when an expectation failed,\n"
         "2 for a bad script line or a bad option (the message names it).\n"
         "\n"
         "'dressup prefs --data-dir DIR' prints every stored preference, one 'KEY = VALUE' a line\n"
         "(texts in double quotes).\n";
    return s.str();
}

} // namespace platform
