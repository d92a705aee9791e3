// The soak: the built game played by its seeded random player (`dressup --headless --monkey
// SEED`) over every scene and screen: the home screen and its dialogs, the loading scene, the
// play scene with its panels, both photo shoots (the synthetic camera and a picked picture), the
// final screen with its photos, and the more-games panel with the sample catalogue served on
// loopback. Every seed played must end without a crash or a sanitizer report, with its memory
// and open files within the player's bounds (the player checks them and exits with 1), and with
// every photo it kept a whole PNG. One test starts at the splash, one in the play scene; each
// plays its first seed and a further one only for a screen the first missed (downloads take
// real time, so a seed's path may differ a little from run to run).
//
// A longer run, seeds of one's choosing ("A-B" or "A,B,C"), from a scene of one's choosing:
//   DRESSUP_SOAK_SEEDS=1-20 DRESSUP_SOAK_SECONDS=1500 DRESSUP_SOAK_START=Splash
//       build/asan/tests/soak_tests --gtest_filter=Soak.ChosenSeeds   (one command)

#include "LoopbackHttpServer.h"
#include "child_process.h"
#include "soak_files.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using soaktest::readFile;
using soaktest::shellQuoted;
using soaktest::TempFolder;
using soaktest::wholePng;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Game seconds a seed plays: under the sanitizers a frame costs several times as much.
constexpr double kDefaultSeconds = kSanitized ? 200 : 500;
// Each test plays the first seed of its list, and the next ones only for a screen it missed.
const std::vector<std::uint64_t> kSplashSeeds = {3, 2, 4};
const std::vector<std::uint64_t> kPlaySeeds = {5, 4, 3};
// A run that takes longer than this is stopped and fails (the player's game time is bounded;
// this bounds a game that hangs).
constexpr auto kWallLimit = std::chrono::seconds(270);

std::vector<std::uint64_t> seedsFromEnvironment() {
    const char* env = std::getenv("DRESSUP_SOAK_SEEDS");
    std::vector<std::uint64_t> seeds;
    if (!env || !*env)
        return seeds;
    const std::string text = env;
    if (auto dash = text.find('-'); dash != std::string::npos) {
        const std::uint64_t from = std::stoull(text.substr(0, dash));
        const std::uint64_t to = std::stoull(text.substr(dash + 1));
        for (std::uint64_t s = from; s <= to && seeds.size() < 10000; ++s)
            seeds.push_back(s);
        return seeds;
    }
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');)
        if (!item.empty())
            seeds.push_back(std::stoull(item));
    return seeds;
}

double secondsFromEnvironment() {
    const char* env = std::getenv("DRESSUP_SOAK_SECONDS");
    return env && *env ? std::stod(env) : kDefaultSeconds;
}

// What one seed's run found.
struct SeedRun {
    std::string failure; // empty when the run ended well
    std::string summary; // the player's own summary line
    std::set<std::string> reached;
};

// Plays one seed from `startScene` and checks the run; the marks of the screens reached go to
// `reached`.
SeedRun playSeed(std::uint64_t seed, double seconds, const std::string& startScene) {
    SeedRun result;
    TempFolder dir("dressup-soak");
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);

    // The sample catalogue and its banners, served on loopback.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    LoopbackHttpServer server;
    for (const auto& entry :
         fs::directory_iterator(fs::path(DRESSUP_SOURCE_DIR) / "samples" / "moregames"))
        server.setReply("/moregames/" + entry.path().filename().string(),
                        {200, readFile(entry.path()), 0});
    std::ofstream(data / "settings.yaml")
        << "catalogueServer: " << server.url("/moregames/") << "\n";
    const fs::path picked =
        fs::path(DRESSUP_SOURCE_DIR) / "samples" / "moregames" / "moonlit_ballroom.png";

    // Freed memory is held back from reuse for a while under AddressSanitizer; a smaller
    // quarantine keeps the growth bound close (the player adds it to the bound).
    if (kSanitized) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = asan ? asan : "";
        if (options.find("quarantine_size_mb") == std::string::npos)
            options += std::string(options.empty() ? "" : ":") + "quarantine_size_mb=64";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }

    const std::vector<std::string> argv{(fs::path(DRESSUP_BINARY_DIR) / "dressup").string(),
                                        "--headless",
                                        "--size",
                                        kSanitized ? "480x854" : "720x1280",
                                        "--render-threads",
                                        "2",
                                        "--assets",
                                        DRESSUP_ASSET_DIR,
                                        "--data-dir",
                                        data.string(),
                                        "--host",
                                        "record:" + (dir.path() / "calls.jsonl").string(),
                                        "--camera",
                                        "synthetic",
                                        "--pick-image",
                                        picked.string(),
                                        "--start-scene",
                                        startScene,
                                        "--monkey",
                                        std::to_string(seed),
                                        "--monkey-seconds",
                                        std::to_string(static_cast<long>(seconds))};
    const std::string again =
        "DRESSUP_SOAK_SEEDS=" + std::to_string(seed) +
        " DRESSUP_SOAK_SECONDS=" + std::to_string(static_cast<long>(seconds)) +
        " DRESSUP_SOAK_START=" + startScene + " " +
        (fs::path(DRESSUP_BINARY_DIR) / "tests" / "soak_tests").string() +
        " --gtest_filter=Soak.ChosenSeeds";
    const std::string repeat =
        "\nseed " + std::to_string(seed) + " from " + startScene +
        " failed; play it again with:\n  " + again +
        "\n(the game alone, with a catalogue server of its own: " + shellQuoted(argv) + ")";

    const auto started = std::chrono::steady_clock::now();
    const fs::path log = dir.path() / "output.txt";
    bool stopped = false;
    int status = -1;
    {
        soaktest::ChildProcess game(argv, log);
        if (auto ended = game.waitFor(kWallLimit))
            status = soaktest::ChildProcess::exitCode(*ended);
        else
            stopped = game.kill();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string output = readFile(log);
    const auto summaryAt = output.rfind("Monkey: seed");
    if (summaryAt != std::string::npos)
        result.summary = output.substr(summaryAt, output.find('\n', summaryAt) - summaryAt);

    std::ostringstream failure;
    if (stopped)
        failure << "the run took more than " << kWallLimit.count() << " s of wall time";
    for (const char* report :
         {"AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"})
        if (const auto at = output.find(report); at != std::string::npos && failure.str().empty())
            failure << output.substr(at > 3000 ? at - 3000 : 0, 9000);
    if (failure.str().empty() && status != 0)
        failure << "exit status " << status << "; the end of its log:\n"
                << output.substr(output.size() > 6000 ? output.size() - 6000 : 0);
    if (failure.str().empty() && result.summary.empty())
        failure << "no summary from the player";
    std::error_code ec;
    int photos = 0;
    for (const auto& entry : fs::directory_iterator(data / "Velvetine Games", ec)) {
        if (entry.path().filename().string()[0] == '.')
            continue;
        ++photos;
        if (!wholePng(entry.path()) && failure.str().empty())
            failure << entry.path().filename() << " is no whole PNG";
    }
    if (!failure.str().empty())
        result.failure = failure.str() + repeat;

    // What the player reached: the screens leave their marks in the log, the data folder and
    // the player's summary.
    const auto mark = [&](bool reached, const std::string& what) {
        if (reached)
            result.reached.insert(what);
    };
    for (const char* scene : {"Splash", "ScenaMain", "Loading", "ScenaPlay"})
        mark(result.summary.find(std::string(" ") + scene + " ") != std::string::npos ||
                 result.summary.find(std::string(" ") + scene + ";") != std::string::npos,
             std::string("the scene ") + scene);
    mark(output.find("*SLIKANJE*") != std::string::npos, "the camera shoot");
    mark(output.find("Slika putanja unity") != std::string::npos, "the gallery shoot");
    mark(photos > 0, "the final screen's photos");
    mark(fs::exists(data / "MoreGamesData" / "banner.xml"), "the cached catalogue");
    mark(output.find("btnMoreGames") != std::string::npos, "the more-games panel");
    std::cout << "soak: " << startScene << ": " << result.summary << "; " << photos
              << " photos; reached:";
    for (const auto& r : result.reached)
        std::cout << " " << r << ";";
    std::cout << " " << wall << " s of wall time\n";
    return result;
}

// Plays the seeds in turn, until every screen of `wanted` was reached by some seed (a later
// seed only when an earlier one missed a screen); every seed played must end well.
void soakUntilReached(const std::vector<std::uint64_t>& seeds, double seconds,
                      const std::string& startScene, std::set<std::string> wanted) {
    const auto started = std::chrono::steady_clock::now();
    for (std::uint64_t seed : seeds) {
        const SeedRun run = playSeed(seed, seconds, startScene);
        ASSERT_TRUE(run.failure.empty()) << run.failure;
        for (const auto& r : run.reached)
            wanted.erase(r);
        std::string missed;
        for (const auto& w : wanted)
            missed += (missed.empty() ? "" : ", ") + w;
        if (!missed.empty())
            std::cout << "soak: seed " << seed << " missed " << missed << "\n";
        if (wanted.empty() || std::chrono::steady_clock::now() - started > kWallLimit / 2)
            break;
    }
    std::string missed;
    for (const auto& w : wanted)
        missed += (missed.empty() ? "" : ", ") + w;
    EXPECT_TRUE(wanted.empty()) << "no seed of the list reached " << missed;
}

} // namespace

// From a fresh start: the splash, the home screen and its dialogs, the loading scene, the play
// scene, the more-games panel with the catalogue, the final screen.
TEST(Soak, FromTheSplashEveryScreenWithoutFaultsOrGrowth) {
    soakUntilReached(kSplashSeeds, kDefaultSeconds, "Splash",
                     {"the scene Splash", "the scene ScenaMain", "the scene Loading",
                      "the scene ScenaPlay", "the more-games panel", "the cached catalogue",
                      "the final screen's photos"});
}

// From the play scene, where the photo shoots are: its panels, both shoots, the final screen.
// Under the sanitizers a seed plays too short a time to be sure of reaching both shoots: they
// are reported there, and required of the normal build.
TEST(Soak, FromThePlaySceneBothPhotoShootsWithoutFaultsOrGrowth) {
    std::set<std::string> wanted{"the scene ScenaPlay", "the final screen's photos"};
    if (!kSanitized) {
        wanted.insert("the camera shoot");
        wanted.insert("the gallery shoot");
    }
    soakUntilReached(kPlaySeeds, kDefaultSeconds, "ScenaPlay", wanted);
}

namespace {

// Seeds of one's own choosing (DRESSUP_SOAK_SEEDS). The test exists only when the variable is
// set: a plain run neither plays it nor reports it as passed.
void playChosenSeeds() {
    const char* start = std::getenv("DRESSUP_SOAK_START");
    for (std::uint64_t seed : seedsFromEnvironment()) {
        const SeedRun run =
            playSeed(seed, secondsFromEnvironment(), start && *start ? start : "Splash");
        EXPECT_TRUE(run.failure.empty()) << run.failure;
    }
}

class ChosenSeeds : public ::testing::Test {
public:
    void TestBody() override { playChosenSeeds(); }
};

// Registered while the test program starts, before the test list is read.
const bool chosenSeedsRegistered = [] {
    if (seedsFromEnvironment().empty())
        return false;
    ::testing::RegisterTest("Soak", "ChosenSeeds", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new ChosenSeeds; });
    return true;
}();

} // namespace
