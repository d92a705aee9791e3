// Whole sessions of the built game on a data folder that fills up or turns read-only (a small
// tmpfs the test mounts; mounting needs root): the player's settings stored before stay (sound
// and music off, the start count, the photo number), every write that fails says so in the log,
// the session plays to its end, no photo is half-written, and nothing is written outside the
// game's folders.

#include "LoopbackHttpServer.h"
#include "child_process.h"
#include "soak_files.h"
#include "tests/engine/scratch_mount.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using soaktest::ChildProcess;
using soaktest::readFile;
using soaktest::TempFolder;
using soaktest::wholePng;

namespace {

// From the splash through the home screen to the play scene and two photos, the first handed
// to the gallery; then the values the store must hold. Where the photo cannot be written the
// final screen gives it up at once: back to dressing, the notice that there is no space up, no
// number used.
std::string session(bool canWrite, int starts, int photos) {
    const std::string leave = canWrite
                                  ? "wait 3\ntap-object ZadnjiEkran/BtnHolder/btnRestartZE\n"
                                  : "wait 1\nexpect-inactive ZadnjiEkran\n"
                                    "expect-active NemaMesta/Panel\nexpect-active Canvas/Panel\n";
    return "wait 2.2\n"
           "expect-scene ScenaMain\n"
           "wait 1.5\n"
           "tap 360 700\n"
           "wait 3.3\n"
           "expect-scene ScenaPlay\n"
           "wait 1.6\n"
           "tap-object MainScena/Buttons/DugmiciDesno/btnSave\n" +
           std::string(canWrite ? "wait 3\ntap-object ZadnjiEkran/BtnHolder/btnSaveToGallery\n"
                                  "wait 0.1\n"
                                : "") +
           leave +
           "wait 0.5\n"
           "expect-active Canvas/Panel\n"
           "tap-object MainScena/Buttons/DugmiciDesno/btnSave\n" +
           leave +
           "wait 0.5\n"
           "expect-active Canvas/Panel\n"
           "expect-pref sound 0\n"
           "expect-pref zvuk 0\n"
           "expect-pref brUlaza " +
           std::to_string(starts) +
           "\n"
           "expect-pref brojka " +
           std::to_string(photos) + "\n";
}

// Every file below `folder`, with its size.
std::map<std::string, std::uintmax_t> filesBelow(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            found[fs::relative(it->path(), folder).string()] = it->file_size(ec);
    return found;
}

struct Ran {
    int exitCode = -1;
    std::string output;
};

} // namespace

TEST(FullDisk, TheGameGoesOnWithTheStoredSettingsWhenItsFolderCannotBeWritten) {
    struct Case {
        const char* what;
        const char* options;
        std::function<bool(services_test::ScratchMount&)> spoil;
        std::vector<std::string> lines; // what the log must say
    };
    const Case cases[] = {
        {"a full disk",
         "size=8m",
         [](services_test::ScratchMount& m) { return m.fillSpace(); },
         {"preferences.sqlite3 for writing (", "cannot store key", "No space left on device"}},
        {"a read-only data folder",
         "size=8m",
         [](services_test::ScratchMount& m) { return m.makeReadOnly(); },
         {"preferences.sqlite3 for writing (", "cannot store key", "Read-only file system"}},
    };
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    LoopbackHttpServer server;
    for (const auto& e :
         fs::directory_iterator(fs::path(DRESSUP_SOURCE_DIR) / "samples" / "moregames"))
        server.setReply("/mg/" + e.path().filename().string(), {200, readFile(e.path()), 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services_test::ScratchMount mount(c.options);
        if (!mount.ok()) {
            GTEST_SKIP() << mount.why();
        }
        const fs::path data = mount / "data";
        fs::create_directories(data);
        std::ofstream(data / "settings.yaml") << "catalogueServer: " << server.url("/mg/") << "\n";
        // The game's working folder, home and desktop folders: nothing may appear there.
        TempFolder work("dressup-disk");
        const fs::path home = work.path() / "home";
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("XDG_PICTURES_DIR", (home / "Pictures").c_str(), 1);

        const auto play = [&](const std::string& script, std::vector<std::string> extra) {
            std::ofstream(work.path() / "session.txt") << script;
            std::vector<std::string> argv{(fs::path(DRESSUP_BINARY_DIR) / "dressup").string(),
                                          "--headless",
                                          "--size",
                                          "720x1280",
                                          "--render-threads",
                                          "2",
                                          "--assets",
                                          DRESSUP_ASSET_DIR,
                                          "--data-dir",
                                          data.string(),
                                          "--host",
                                          "record:" + (work.path() / "calls.jsonl").string(),
                                          "--script",
                                          (work.path() / "session.txt").string()};
            argv.insert(argv.end(), extra.begin(), extra.end());
            const fs::path out = work.path() / "output.txt";
            fs::remove(out);
            Ran ran;
            {
                ChildProcess game(argv, out, work.path());
                const auto status = game.waitFor(std::chrono::seconds(240));
                ran.exitCode = status ? ChildProcess::exitCode(*status) : -1000;
            }
            ran.output = readFile(out);
            return ran;
        };

        // A first session on a good disk: sound and music off, one start, two photos, the
        // catalogue cached.
        const Ran first =
            play(session(true, 1, 2), {"--pref-int", "sound=0", "--pref-int", "zvuk=0"});
        ASSERT_EQ(first.exitCode, 0) << first.output;
        ASSERT_TRUE(fs::exists(data / "MoreGamesData" / "banner.xml")) << first.output;
        const auto before = filesBelow(data);
        const auto workBefore = filesBelow(work.path());

        ASSERT_TRUE(c.spoil(mount));
        // The second session: the stored settings hold (sound and music stay off, the start
        // count goes on from 1) though nothing can be kept; the photos that could not be written
        // give their number back.
        const Ran second = play(session(false, 2, 2), {});
        EXPECT_EQ(second.exitCode, 0)
            << second.output.substr(second.output.size() > 8000 ? second.output.size() - 8000 : 0);
        for (const auto& line : c.lines)
            EXPECT_NE(second.output.find(line), std::string::npos)
                << "no log line with \"" << line << "\"";
        // Each failed photo says why, and its number is taken again by the next.
        const auto count = [&](const std::string& text) {
            std::size_t n = 0;
            for (auto at = second.output.find(text); at != std::string::npos;
                 at = second.output.find(text, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("Photo03.png failed"), 2u);
        EXPECT_EQ(count("the photo could not be saved"), 2u);
        EXPECT_EQ(second.output.find("Photo04.png"), std::string::npos);
        EXPECT_EQ(second.output.find("AddressSanitizer"), std::string::npos) << second.output;
        EXPECT_EQ(second.output.find("runtime error:"), std::string::npos) << second.output;

        // What the first session kept is all there, unchanged; nothing half-written was left.
        const auto after = filesBelow(data);
        for (const auto& [name, size] : before) {
            if (name == "filler")
                continue;
            ASSERT_TRUE(after.count(name)) << name << " is gone";
            if (name.find("preferences.sqlite3") == std::string::npos) {
                EXPECT_EQ(after.at(name), size) << name;
            }
        }
        for (const auto& [name, size] : after) {
            EXPECT_EQ(fs::path(name).filename().string().find(".part-"), std::string::npos) << name;
            if (fs::path(name).extension() == ".png") {
                EXPECT_TRUE(wholePng(data / name)) << name;
            }
        }
        // Nothing outside the game's folders: the working folder holds only what the test put
        // there (the script, the output, the host's record), home stays empty.
        auto workAfter = filesBelow(work.path());
        for (const auto& [name, size] : workAfter)
            EXPECT_TRUE(workBefore.count(name) || name == "output.txt") << name << " appeared";
        EXPECT_TRUE(filesBelow(home).empty());

        // A later start still finds the stored settings.
        const Ran third =
            play("wait 0.5\nexpect-pref sound 0\nexpect-pref zvuk 0\nexpect-pref brUlaza 2\n", {});
        EXPECT_EQ(third.exitCode, 0) << third.output;
        std::cout << "full disk: " << c.what << ": the session went on; "
                  << std::count(second.output.begin(), second.output.end(), '\n') << " log lines\n";
    }
}
