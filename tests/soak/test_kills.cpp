// The built game killed with SIGKILL at random moments of a session that writes everything it
// keeps: the start count and other preferences, the catalogue cache (a new catalogue every
// round, served on loopback) with its banner pictures, and photos (the final screen's capture
// and its framed picture). After every kill, what the next start finds: every photo of an
// earlier round still there and unchanged, every photo file a whole PNG, the cached catalogue
// the one of an earlier round or this one (never half of one, never gone once written), the
// preferences stored before still there. A last whole run removes what the killed writes left.

#include "LoopbackHttpServer.h"
#include "child_process.h"
#include "platform/ImageCodecs.h"
#include "soak_files.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using soaktest::ChildProcess;
using soaktest::readFile;
using soaktest::TempFolder;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kKills = 10;
#else
constexpr int kKills = 30;
#endif

// From the splash through the home screen to the play scene, then four photos.
const char* const kSession = R"(wait 2.2
expect-scene ScenaMain
wait 1.5
tap 360 700
wait 3.3
expect-scene ScenaPlay
wait 1.6
tap-object MainScena/Buttons/DugmiciDesno/btnSave
wait 3
tap-object ZadnjiEkran/BtnHolder/btnRestartZE
wait 0.5
tap-object MainScena/Buttons/DugmiciDesno/btnSave
wait 3
tap-object ZadnjiEkran/BtnHolder/btnRestartZE
wait 0.5
tap-object MainScena/Buttons/DugmiciDesno/btnSave
wait 3
tap-object ZadnjiEkran/BtnHolder/btnRestartZE
wait 0.5
tap-object MainScena/Buttons/DugmiciDesno/btnSave
wait 3
)";

bool decodesAsPng(const fs::path& file, std::string& why) {
    const std::string bytes = readFile(file);
    try {
        const auto image = platform::ImageCodecs::decodePngWithLibspng(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            file.filename().string(), {});
        return image.width > 0 && image.height > 0;
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
}

std::map<std::string, std::string> storedPrefs(const fs::path& data) {
    TempFolder out("dressup-kills");
    const fs::path file = out.path() / "prefs.txt";
    {
        ChildProcess prefs({(fs::path(DRESSUP_BINARY_DIR) / "dressup").string(), "prefs",
                            "--data-dir", data.string()},
                           file);
        prefs.waitFor(std::chrono::seconds(60));
    }
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find(" = "); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 3);
    return values;
}

int number(const std::map<std::string, std::string>& prefs, const std::string& key) {
    auto it = prefs.find(key);
    return it == prefs.end() ? 0 : std::stoi(it->second);
}

// The sample catalogue, or the sample without its last game (a second catalogue).
std::string catalogue(bool shorter) {
    std::string text =
        readFile(fs::path(DRESSUP_SOURCE_DIR) / "samples" / "moregames" / "banner.xml");
    if (shorter) {
        const auto last = text.rfind("<Igra>");
        const auto end = text.find("</Igra>", last);
        text.erase(last, end + 7 - last);
    }
    return text;
}

std::set<std::string> temporaries(const fs::path& folder) {
    std::set<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().find(".part-") != std::string::npos ||
            e.path().filename().string().find(".tmp-") != std::string::npos)
            found.insert(e.path().filename().string());
    return found;
}

} // namespace

TEST(Kills, NothingWrittenBeforeAKillIsLostAndNoFileIsHalfWritten) {
    TempFolder dir("dressup-kills");
    const fs::path data = dir.path() / "data";
    const fs::path photos = data / "Velvetine Games";
    const fs::path cache = data / "MoreGamesData";
    fs::create_directories(data);
    const fs::path script = dir.path() / "session.txt";
    std::ofstream(script) << kSession;

    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    LoopbackHttpServer server;
    for (const auto& e :
         fs::directory_iterator(fs::path(DRESSUP_SOURCE_DIR) / "samples" / "moregames"))
        if (e.path().extension() == ".png")
            server.setReply("/mg/" + e.path().filename().string(), {200, readFile(e.path()), 0});
    std::ofstream(data / "settings.yaml") << "catalogueServer: " << server.url("/mg/") << "\n";

    const auto run = [&](int round, std::vector<std::string> extra) {
        std::vector<std::string> argv{(fs::path(DRESSUP_BINARY_DIR) / "dressup").string(),
                                      "--headless",
                                      "--size",
                                      "720x1280",
                                      "--render-threads",
                                      "2",
                                      "--seed",
                                      std::to_string(round),
                                      "--assets",
                                      DRESSUP_ASSET_DIR,
                                      "--data-dir",
                                      data.string(),
                                      "--host",
                                      "record:" + (dir.path() / "calls.jsonl").string(),
                                      "--script",
                                      script.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    };
    const fs::path output = dir.path() / "output.txt";

    // Two whole runs, one with each catalogue: what a finished write leaves; sound and music
    // are switched off before the first.
    std::map<bool, std::string> cached;
    double longest = 0;
    for (int round = 0; round < 2; ++round) {
        server.setReply("/mg/banner.xml", {200, catalogue(round == 1), 0});
        const auto started = std::chrono::steady_clock::now();
        ChildProcess game(run(round, round == 0 ? std::vector<std::string>{"--pref-int", "sound=0",
                                                                           "--pref-int", "zvuk=0"}
                                                : std::vector<std::string>{}),
                          output);
        const auto status = game.waitFor(std::chrono::seconds(240));
        ASSERT_TRUE(status) << "a whole run took more than 240 s";
        ASSERT_EQ(ChildProcess::exitCode(*status), 0) << readFile(output);
        longest = std::max(
            longest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        cached[round == 1] = readFile(cache / "banner.xml");
        ASSERT_FALSE(cached[round == 1].empty()) << readFile(output);
    }
    ASSERT_NE(cached[false], cached[true]);

    std::map<std::string, std::string> keptPhotos;
    for (const auto& e : fs::directory_iterator(photos))
        keptPhotos[e.path().filename().string()] = readFile(e.path());
    ASSERT_EQ(keptPhotos.size(), 8u);
    auto prefs = storedPrefs(data);
    ASSERT_EQ(number(prefs, "brUlaza"), 2);
    ASSERT_EQ(number(prefs, "brojka"), 8);

    // The kill comes at a random moment of a session; the window shrinks to the shortest
    // session seen, so a machine that got faster since the whole runs still gets its kills.
    std::mt19937 random(2027);
    double window = longest;
    int kills = 0, rounds = 0, strays = 0;
    while (kills < kKills && rounds < 4 * kKills) {
        const int round = 2 + rounds++;
        server.setReply("/mg/banner.xml", {200, catalogue(round % 2 == 1), 0});
        const double at = std::uniform_real_distribution<double>(0.05, window)(random);
        {
            const auto started = std::chrono::steady_clock::now();
            ChildProcess game(run(round, {}), output);
            if (game.waitFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(at)))) {
                // It ended before the kill came: no kill this round.
                const double took =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                        .count();
                window = std::max(0.1, std::min(window, took));
                continue;
            }
            if (!game.kill())
                continue; // it ended just before the kill
            ++kills;
        }
        const std::string when =
            "after the kill of round " + std::to_string(round) + " at " + std::to_string(at) + " s";

        // Photos: every one kept before is there unchanged; every photo file is a whole PNG.
        for (const auto& [name, bytes] : keptPhotos)
            ASSERT_EQ(readFile(photos / name), bytes) << name << " changed or is gone " << when;
        for (const auto& e : fs::directory_iterator(photos)) {
            const std::string name = e.path().filename().string();
            if (name[0] == '.') {
                ++strays;
                continue; // a temporary file of a write that never finished
            }
            std::string why;
            ASSERT_TRUE(decodesAsPng(e.path(), why)) << name << " " << when << ": " << why;
            keptPhotos.emplace(name, readFile(e.path()));
        }
        // The cached catalogue is one of the two, whole; its banner pictures are whole PNGs.
        const std::string now = readFile(cache / "banner.xml");
        ASSERT_TRUE(now == cached[false] || now == cached[true])
            << "the cached catalogue " << when << ":\n"
            << now;
        for (const auto& e : fs::directory_iterator(cache))
            if (e.path().extension() == ".png") {
                std::string why;
                ASSERT_TRUE(decodesAsPng(e.path(), why))
                    << e.path().filename() << " " << when << ": " << why;
            }
        // Preferences stored before: the switches stay off, the counts never go back.
        const auto later = storedPrefs(data);
        ASSERT_EQ(later.count("sound") ? later.at("sound") : "", "0") << when;
        ASSERT_EQ(later.count("zvuk") ? later.at("zvuk") : "", "0") << when;
        ASSERT_GE(number(later, "brUlaza"), number(prefs, "brUlaza")) << when;
        ASSERT_GE(number(later, "brojka"), number(prefs, "brojka")) << when;
        prefs = later;
    }
    EXPECT_EQ(kills, kKills) << "the game ended before most kills came";

    // A whole run after the kills: it goes on from the stored counts and clears what the
    // killed writes left.
    const int startsBefore = number(prefs, "brUlaza");
    {
        ChildProcess game(run(999, {}), output);
        const auto status = game.waitFor(std::chrono::seconds(240));
        ASSERT_TRUE(status);
        ASSERT_EQ(ChildProcess::exitCode(*status), 0) << readFile(output);
    }
    EXPECT_EQ(number(storedPrefs(data), "brUlaza"), startsBefore + 1);
    EXPECT_EQ(temporaries(photos), std::set<std::string>{});
    EXPECT_EQ(temporaries(cache), std::set<std::string>{});
    std::cout << "kills: " << kills << " SIGKILLs in " << rounds << " rounds (up to " << window
              << " s into a session); " << keptPhotos.size() << " photos kept, " << strays
              << " unfinished temporary files seen after kills, none left after the "
              << "next whole run; nothing lost\n";
}
