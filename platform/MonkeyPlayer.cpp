/*
 * Plays the running game with seeded random input for a set stretch of game time and judges
 * whether memory or open files grew. run() picks one action after another, and every action passes
 * its time through the frames lambda, which steps the runtime, answers quit requests, notes the
 * scenes reached and takes samples. Taps are mostly aimed at objects found by walking the live
 * scene, with counts of earlier taps steering the choice. At the end the samples are split in two
 * halves and their peaks compared. The process figures are read from Linux's /proc.
 */
#include "platform/MonkeyPlayer.h"

#include "engine/BoxCollider.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/SceneWalk.h"
#include "host/HostProtocol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <random>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

// Memory a kept log line takes beside its text (its entry and the text's allocation).
constexpr double kLogLineOverhead = 64;

// One enabled collider of either kind is enough. A Button counts by being there, whether or not it
// is enabled.
bool takesTaps(const engine::GameObject& o) {
    for (auto* c : o.getComponents<engine::BoxCollider>())
        if (c->enabled())
            return true;
    for (auto* c : o.getComponents<engine::BoxCollider2D>())
        if (c->enabled())
            return true;
    return o.getComponent<engine::Button>() != nullptr;
}

std::string mib(double v) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << v << " MiB";
    return s.str();
}

} // namespace

// A frame length of zero or less falls back to 1/60 s, since run() divides by it and its clock
// would otherwise never reach the end.
MonkeyPlayer::MonkeyPlayer(engine::Runtime& runtime, double frameSeconds)
    : runtime_(runtime), frameSeconds_(frameSeconds > 0 ? frameSeconds : 1.0 / 60.0) {}

// Reads the resident size from the process's status text: a line "VmRSS: 204800 kB" gives 200, as
// stod skips the leading blanks and stops at the unit. Gives 0 when the file or the line is
// absent.
double MonkeyPlayer::residentMiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // in kB
    return 0;
}

// Font files are counted apart and left out of the returned number, so opening another font does
// not look like a descriptor leak. Sockets, pipes and links that cannot be read have no font
// extension and count as ordinary files. An error in the listing ends it early with what was
// counted so far.
int MonkeyPlayer::openFiles(int* fonts) {
    std::error_code ec;
    int n = 0, fontFiles = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code linkError;
        const auto target = std::filesystem::read_symlink(it->path(), linkError).extension();
        if (target == ".ttf" || target == ".ttc" || target == ".otf")
            ++fontFiles;
        else
            ++n;
    }
    if (fonts)
        *fonts = fontFiles;
    return n > 0 ? n - 1 : 0; // the listing's own descriptor
}

double MonkeyPlayer::sanitizerQuarantineMiB() {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory out of use up to its quarantine size (256 MiB unless
    // ASAN_OPTIONS says otherwise), which fills over a run.
    if (const char* env = std::getenv("ASAN_OPTIONS")) {
        const std::string options = env;
        const std::string key = "quarantine_size_mb=";
        // atof stops at the first character that is not part of a number, so
        // "quarantine_size_mb=64:detect_leaks=0" gives 64.
        if (auto at = options.find(key); at != std::string::npos)
            return std::atof(options.c_str() + at + key.size());
    }
    return 256;
#else
    return 0;
#endif
}

MonkeyReport MonkeyPlayer::run(const MonkeyOptions& options) {
    using engine::Vec2;
    MonkeyReport report;
    // Every random choice draws from this one generator, so adding, removing or reordering a draw
    // changes everything a given seed does afterwards.
    std::mt19937_64 rng(options.seed);
    const auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    // An index from 0 to n - 1. n must be at least 1, because n - 1 wraps around for 0.
    const auto below = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    // A negative warm-up means a quarter of the run. No samples are taken before it ends, which
    // keeps start-up loading out of the growth figures.
    const double warmup = options.warmupSeconds >= 0 ? options.warmupSeconds : options.seconds / 4;
    double now = 0, nextSample = warmup;
    engine::Input& input = runtime_.input();
    engine::Log& log = runtime_.log();

    // The only place where game time passes, so quits, new scenes and due samples are noticed in
    // the middle of any gesture. It stops at the time limit even when frames are left, so an
    // action cut short still runs its remaining input calls but no more frames. A count of 0 does
    // nothing.
    const auto frames = [&](long count) {
        for (long i = 0; i < count && now < options.seconds; ++i) {
            runtime_.frame(frameSeconds_);
            now += frameSeconds_;
            if (runtime_.quitRequested()) {
                ++report.quits;
                // The request is cleared first, or the next frame would count the same quit again.
                // Before a restart both fingers the player uses are cancelled, so a press begun in
                // the old game does not carry over into the new one.
                runtime_.cancelQuit();
                if (options.restart) {
                    log.info("Monkey: the game quit; starting it again");
                    input.cancel(0);
                    input.cancel(1);
                    options.restart();
                } else {
                    log.info("Monkey: the game asked to quit; playing on");
                }
            }
            const std::string scene = runtime_.scenes().activeSceneName();
            if (!scene.empty() &&
                std::find(report.scenes.begin(), report.scenes.end(), scene) == report.scenes.end())
                report.scenes.push_back(scene);
            if (now >= nextSample) {
                // Moves on by a fixed step rather than from the current time, so a sample taken
                // slightly late does not push back the ones after it.
                nextSample += options.sampleSeconds;
                MonkeySample s;
                s.gameSeconds = now;
                s.residentMiB = residentMiB();
                s.openFiles = openFiles(&s.fontFiles);
                // An estimate of the debug log's memory, to be taken off later. For 10000 lines
                // with 1000000 bytes of text it is (1000000 + 640000) / 1048576, about 1.6 MiB.
                s.logMiB = (static_cast<double>(log.keptBytes()) +
                            kLogLineOverhead * static_cast<double>(log.size())) /
                           (1024.0 * 1024.0);
                report.samples.push_back(s);
                std::ostringstream line;
                line.precision(1);
                line << std::fixed << "Monkey: at " << now << " s in " << scene << ": resident "
                     << s.residentMiB << " MiB (heap in use "
                     << static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0) << " MiB), "
                     << s.openFiles << " open files, debug log " << s.logMiB << " MiB";
                log.debug(line.str());
            }
        }
    };
    // Rounds to whole frames and runs at least one: 0.3 s at 60 frames a second is 18 frames.
    const auto seconds = [&](double s) { frames(std::max(1L, std::lround(s / frameSeconds_))); };
    const float width = static_cast<float>(runtime_.screen().width);
    const float height = static_cast<float>(runtime_.screen().height);
    const auto anywhere = [&] {
        return Vec2{static_cast<float>(uniform(0, width)), static_cast<float>(uniform(0, height))};
    };
    const auto onScreen = [&](Vec2 p) {
        return Vec2{std::clamp(p.x, 0.0f, width - 1), std::clamp(p.y, 0.0f, height - 1)};
    };
    // A point of an object that takes taps, or anywhere when none is on screen. Objects tapped
    // less often are likelier, and those shown in the last few looks (a dialog just opened) are
    // followed most of the time, so the way into every screen gets its turn.
    std::unordered_map<std::string, int> tapped;
    std::unordered_set<std::string> shownBefore;
    std::unordered_map<std::string, long> shownSince; // the look at which it (re)appeared
    long looks = 0;
    struct Tappable {
        std::string path;
        Vec2 point;
        bool fresh = false;
    };
    // Lists the tappable objects on screen with the point to tap and whether they are fresh. Each
    // call counts as a look, including those made through target(), so freshness can run out in
    // fewer than four actions.
    const auto look = [&] {
        ++looks;
        std::vector<Tappable> found;
        std::unordered_set<std::string> shown;
        engine::walkLiveObjects(runtime_, [&](engine::GameObject& o) {
            if (takesTaps(o))
                if (auto p = engine::Physics::screenPointOf(runtime_, o);
                    p && p->x >= 0 && p->y >= 0 && p->x < width && p->y < height) {
                    // A path missing from the previous look is stamped with the current one. An
                    // object that appears at look 10 is fresh in looks 10 to 13 and not in 14; if
                    // it vanishes for a single look, it starts afresh.
                    std::string path = o.path();
                    if (!shownBefore.count(path))
                        shownSince[path] = looks;
                    // Fresh for a few looks: a dialog's second tap (after a permission asked
                    // for) gets its turn too.
                    const bool fresh = looks - shownSince[path] < 4;
                    // The path is copied here before the next line moves it away.
                    shown.insert(path);
                    found.push_back({std::move(path), *p, fresh});
                }
            return true;
        });
        // Replaced only after the walk, so objects sharing a path are all compared with the
        // previous look and not with each other.
        shownBefore = std::move(shown);
        return found;
    };
    // Draws an object with weight 1 / (1 + earlier taps): one never tapped and one tapped three
    // times weigh 1 and 0.25, giving chances of 80% and 20%. The list must not be empty, and with
    // freshOnly at least one entry must be fresh, or there is no weight to draw from.
    const auto pick = [&](const std::vector<Tappable>& found, bool freshOnly) {
        std::vector<double> weights;
        for (const Tappable& t : found)
            weights.push_back(freshOnly && !t.fresh ? 0.0 : 1.0 / (1.0 + tapped[t.path]));
        const std::size_t i =
            std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(rng);
        ++tapped[found[i].path];
        return found[i].point;
    };
    // Looks again instead of reusing the main loop's list, so it also advances the look count.
    const auto target = [&] {
        const auto found = look();
        return found.empty() ? anywhere() : pick(found, false);
    };
    // The press gets a frame of its own before the first move, and each move is followed by a
    // frame so the game sees the whole path. A drag of 0.5 s at 60 frames a second makes 30 moves,
    // the last exactly at the end point.
    const auto drag = [&](int finger, Vec2 from, Vec2 to, double duration) {
        input.press(finger, from);
        frames(1);
        const long steps = std::max(1L, std::lround(duration / frameSeconds_));
        for (long i = 1; i <= steps; ++i) {
            input.move(finger,
                       Vec2::lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
            frames(1);
        }
        input.release(finger, to);
        frames(1);
    };

    // The host's answers, each to the object it goes to, with the arguments a host sends (mostly
    // granting a permission, as a player does).
    namespace obj = game::hostobject;
    namespace cb = game::hostcallback;
    // One argument is drawn evenly from args, so repeating a value makes it likelier: three "true"
    // to one "false" grants the permission 75% of the time.
    struct Answer {
        std::string_view object, message;
        std::vector<std::string> args;
    };
    const std::string picked = options.pickImage ? options.pickImage->string() : "";
    const std::vector<Answer> answers = {
        {obj::kSplash, cb::kLanguage, {"local_en", "local_ar", "local_de", "local_cz", "local_fr"}},
        {obj::kLoader, cb::kContinue, {""}},
        {obj::kFacade, cb::kCameraPermission, {"true", "true", "true", "false"}},
        {obj::kFacade, cb::kGalleryPermission, {"true", "true", "true", "false"}},
        {obj::kPlayController, cb::kCameraPermission, {"true", "true", "true", "false"}},
        {obj::kPlayController, cb::kReadWritePermission, {"true", "true", "true", "false"}},
        {obj::kMessenger, cb::kPickedPicture, {picked, picked, "/nonexistent/photo.png"}},
    };
    // Arguments no host sends.
    const std::array<std::string, 7> odd = {"",
                                            "2147483647",
                                            "-2147483648",
                                            "local_xx",
                                            std::string(300, 'w'),
                                            "\xff\xfe\n\t",
                                            "../../../etc/passwd"};

    while (now < options.seconds) {
        ++report.actions;
        // One roll chooses among the actions below. The limits are cumulative and must stay in
        // rising order: the branch at 48 takes the 10% of rolls between 38 and 48. Both the roll
        // and the look happen on every turn, even when the fresh branch then takes over.
        const double roll = uniform(0, 100);
        const auto found = look();
        const bool fresh =
            std::any_of(found.begin(), found.end(), [](const Tappable& t) { return t.fresh; });
        // This also guarantees what pick() needs with freshOnly: a list with at least one fresh
        // entry.
        if (fresh && uniform(0, 1) < 0.7) {
            const Vec2 p = pick(found, true);
            input.press(0, p);
            frames(1);
            input.release(0, p);
            frames(1);
        } else if (roll < 38) {
            const Vec2 p = found.empty() ? anywhere() : pick(found, false);
            input.press(0, p);
            // Holds the tap for 1 to 4 frames, so both very short and slightly longer presses
            // occur.
            frames(1 + static_cast<long>(below(4)));
            input.release(0, p);
            frames(1);
        } else if (roll < 48) {
            const Vec2 p = anywhere();
            input.press(0, p);
            frames(1);
            input.release(0, p);
            frames(1);
        } else if (roll < 60) {
            // A swipe, mostly sideways (the carousel and the category row scroll so).
            const Vec2 from = uniform(0, 1) < 0.5 ? target() : anywhere();
            const float dx = static_cast<float>(uniform(-0.8, 0.8)) * width;
            const float dy = static_cast<float>(uniform(-0.3, 0.3)) * height;
            drag(0, from, onScreen({from.x + dx, from.y + dy}), uniform(0.03, 0.8));
        } else if (roll < 64) {
            const Vec2 p = target();
            input.press(0, p);
            // A long press, held still for 0.3 to 2 seconds.
            seconds(uniform(0.3, 2.0));
            input.release(0, p);
            frames(1);
        } else if (roll < 69) {
            // Two fingers: pinch, spread and twist about a point.
            const Vec2 c = target();
            const float r0 = static_cast<float>(uniform(20, 200));
            const float r1 = static_cast<float>(uniform(20, 300));
            const float a0 = static_cast<float>(uniform(0, 6.283));
            const float a1 = a0 + static_cast<float>(uniform(-1.5, 1.5));
            // The side, 1 or -1, puts the two fingers opposite each other about c: with c at (300,
            // 600), a radius of 100 and an angle of 0 they are at x = 400 and x = 200. Near an
            // edge the clamping moves one finger closer to the centre than the other.
            const auto at = [&](float r, float a, float side) {
                return onScreen({c.x + side * r * std::cos(a), c.y + side * r * std::sin(a)});
            };
            input.press(0, at(r0, a0, 1));
            frames(1);
            input.press(1, at(r0, a0, -1));
            frames(1);
            const long steps = 5 + static_cast<long>(below(30));
            for (long i = 1; i <= steps; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(steps);
                const float r = r0 + (r1 - r0) * t, a = a0 + (a1 - a0) * t;
                input.move(0, at(r, a, 1));
                input.move(1, at(r, a, -1));
                frames(1);
            }
            // One finger, chosen at random, lifts a frame early, so the game also meets a
            // two-finger gesture that drops to one.
            input.release(uniform(0, 1) < 0.5 ? 0 : 1, at(r1, a1, 1));
            frames(1);
            input.release(0, at(r1, a1, 1));
            input.release(1, at(r1, a1, -1));
            frames(1);
        } else if (roll < 76) {
            input.pressBack();
            frames(1 + static_cast<long>(below(3)));
            input.releaseBack();
            frames(1);
        } else if (roll < 84) {
            // One message in five carries an odd argument instead of one the host would send, to
            // the same object and callback.
            const Answer& a = answers[below(answers.size())];
            const std::string arg =
                uniform(0, 1) < 0.2 ? odd[below(odd.size())] : a.args[below(a.args.size())];
            runtime_.postMessage(std::string(a.object), std::string(a.message), arg);
            frames(1);
        } else if (roll < 87) {
            // Quick taps on one spot (double taps and impatient fingers).
            const Vec2 p = target();
            // Between 2 and 7 taps, with the number drawn once before the loop. The point stays
            // the same even if the first tap changes the screen.
            for (std::size_t i = 0, n = 2 + below(6); i < n; ++i) {
                input.press(0, p);
                frames(1);
                input.release(0, p);
                frames(1);
            }
        } else {
            // The remaining 13% of rolls just wait, giving animations and timers time to run
            // without input.
            seconds(uniform(0.2, 3.0));
        }
        // A pause of 0 to 19 frames, so some actions follow the previous one at once.
        frames(static_cast<long>(below(20)));
    }
    report.gameSeconds = now;

    // Growth: the peak of the second half of the samples against the peak of the first. Each
    // screen holds its own pictures, so the memory of one moment depends on where the player
    // is; a long run visits the heaviest screen in both halves, and what leaks raises the
    // later peak.
    const auto& s = report.samples;
    std::ostringstream summary;
    summary << "seed " << options.seed << ", " << std::lround(now) << " s of game time, "
            << report.actions << " actions, " << report.quits << " quits; scenes:";
    for (const auto& name : report.scenes)
        summary << ' ' << name;
    // Too few samples are not a failure: the report goes back with ok left as it was and the
    // reason in the message.
    if (s.size() < 4) {
        report.message = summary.str() + "; too short to measure growth (" +
                         std::to_string(s.size()) + " samples)";
        return report;
    }
    // With an odd number the later half gets the extra sample: 9 split into 4 and 5.
    const std::size_t half = s.size() / 2;
    // Starts far below any real value, because resident minus log can be negative when the
    // resident size could not be read.
    double firstMem = -1e300, lastMem = -1e300;
    int firstFiles = 0, lastFiles = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The kept log grows as the run goes on, so its estimated size is taken off and does not
        // pass for a leak.
        const double mem = s[i].residentMiB - s[i].logMiB;
        if (i < half) {
            firstMem = std::max(firstMem, mem);
            firstFiles = std::max(firstFiles, s[i].openFiles);
        } else {
            lastMem = std::max(lastMem, mem);
            lastFiles = std::max(lastFiles, s[i].openFiles);
        }
    }
    const double memGrowth = lastMem - firstMem;
    // Under AddressSanitizer freed memory stays resident, so the allowed growth is widened by the
    // quarantine size; in other builds that adds 0.
    const double memBound = options.residentBoundMiB + sanitizerQuarantineMiB();
    const int filesGrowth = lastFiles - firstFiles;
    summary << "; " << s.size() << " samples from " << std::lround(warmup) << " s: resident peak "
            << mib(firstMem) << " in the first half, " << mib(lastMem)
            << " in the second (the debug log's " << mib(s.front().logMiB) << " to "
            << mib(s.back().logMiB) << " taken off), growth " << mib(memGrowth) << " (bound "
            << mib(memBound) << "); open files peak " << firstFiles << " then " << lastFiles
            << ", growth " << filesGrowth << " (bound " << options.openFilesBound << ")";
    report.message = summary.str();
    // Growth equal to the bound still passes, and so does a later peak below the first. With a
    // memory bound of 20, peaks of 310 and 325 MiB pass and 310 and 331 fail.
    if (memGrowth > memBound || filesGrowth > options.openFilesBound)
        report.ok = false;
    return report;
}

} // namespace platform
