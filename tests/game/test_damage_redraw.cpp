// Drawing only what changed gives, frame for frame, what drawing every frame whole gives: the
// built game runs the same scripted sessions (start to the play scene, then dressing up with
// category and element panels, taps and scrolls) twice, once with --full-redraw, with a
// screenshot after every step, and the screenshots must be identical. Pictures stored cropped
// to their visible part put every piece exactly where the whole pictures do: the dressing-up
// session played with the built content and with a copy whose cropped pictures are made whole
// again gives identical screenshots. Skipped while the executable or the content has not been
// built.

#include "game_fixture.h"
#include "platform/DesktopHost.h"
#include "platform/ImageCodecs.h"
#include "tests/content/png_image.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <span>
#include <sstream>

namespace {

std::filesystem::path executable() {
    for (auto p : {std::filesystem::path(DRESSUP_BINARY_DIR) / "dressup",
                   std::filesystem::path(DRESSUP_BINARY_DIR) / "app" / "dressup"})
        if (std::filesystem::is_regular_file(p))
            return p;
    return {};
}

// The script with its own screenshots taken out and one after every step, numbered.
std::string everyStepShown(const std::string& name, int& shots) {
    std::ifstream in(std::filesystem::path(DRESSUP_SOURCE_DIR) / "tests" / "scripts" / name);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("screenshot", 0) == 0)
            continue;
        out << line << "\nscreenshot shots/" << shots++ << ".png\n";
    }
    return out.str();
}

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plays `script` (with a screenshot after every step) in `run`; returns the number of shots.
int play(const std::filesystem::path& exe, const std::filesystem::path& assets,
         const std::filesystem::path& run, const std::string& script,
         const std::vector<std::string>& extra) {
    int shots = 0;
    const std::string text = everyStepShown(script, shots);
    std::filesystem::create_directories(run / "shots");
    std::ofstream(run / "script.txt") << text;
    std::vector<std::string> argv{exe.string(), "--headless",
                                  "--assets",   assets.string(),
                                  "--data-dir", (run / "data").string(),
                                  "--seed",     "7",
                                  "--script",   (run / "script.txt").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(run);
    std::string output;
    const int rc = platform::runProgram(argv, &output);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(rc, 0) << output;
    return shots;
}

// A copy of the built content with every cropped picture made whole again (its part put back in
// place on a transparent canvas) and the sidecars removed; returns how many were made whole.
int copyWithWholePictures(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive);
    const platform::ImageCodecs codecs;
    int made = 0;
    std::vector<fs::path> sidecars;
    for (const auto& e : fs::recursive_directory_iterator(to / "Resources"))
        if (e.path().filename() == "_cropped.yaml")
            sidecars.push_back(e.path());
    for (const auto& sidecar : sidecars) {
        for (const auto& e : fs::directory_iterator(sidecar.parent_path())) {
            const auto crop = art_test::croppedAs(e.path());
            if (!crop)
                continue;
            const std::string bytes = bytesOf(e.path());
            const engine::Image part = codecs.decode(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                e.path().string());
            engine::Image whole(int(crop->wholeWidth), int(crop->wholeHeight));
            for (int y = 0; y < part.height; ++y)
                std::copy_n(part.at(0, y), std::size_t(part.width) * 4,
                            whole.at(int(crop->x), y + int(crop->y)));
            const auto png = codecs.encodePng(whole);
            std::ofstream(e.path(), std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            ++made;
        }
        fs::remove(sidecar);
    }
    return made;
}

TEST(DamageRedraw, CroppedPicturesPutEveryPieceWhereTheWholePicturesDo) {
    const auto exe = executable();
    const std::filesystem::path assets(DRESSUP_ASSET_DIR);
    if (exe.empty() || !std::filesystem::exists(assets / "Resources" / "Odeca"))
        GTEST_SKIP() << "dressup or its content has not been built";
    const auto dir = gametest::freshFolder("dressup-cropped");
    ASSERT_GT(copyWithWholePictures(assets, dir / "whole-assets"), 250);
    const std::vector<std::string> extra{"--start-scene", "ScenaPlay"};
    const int shots = play(exe, assets, dir / "cropped", "play_dress.txt", extra);
    ASSERT_GT(shots, 5);
    play(exe, dir / "whole-assets", dir / "whole", "play_dress.txt", extra);
    for (int i = 0; i < shots; ++i) {
        const std::string name = "shots/" + std::to_string(i) + ".png";
        const std::string cropped = bytesOf(dir / "cropped" / name);
        ASSERT_FALSE(cropped.empty()) << name;
        EXPECT_TRUE(cropped == bytesOf(dir / "whole" / name))
            << name << " differs from the same frame drawn from the whole pictures";
    }
    std::filesystem::remove_all(dir);
}

struct Session {
    const char* script;
    std::vector<std::string> extra;
};

TEST(DamageRedraw, ScriptedSessionsLookTheSameAsWholeFrames) {
    const auto exe = executable();
    if (exe.empty() ||
        !std::filesystem::exists(std::filesystem::path(DRESSUP_ASSET_DIR) / "Resources" / "Odeca"))
        GTEST_SKIP() << "dressup or its content has not been built";
    const Session sessions[] = {
        {"home_to_play.txt", {}},
        {"play_dress.txt",
         {"--start-scene", "ScenaPlay", "--pref-int", "sound=1", "--pref-int", "zvuk=1"}},
    };
    const auto dir = gametest::freshFolder("dressup-damage");
    const auto cwd = std::filesystem::current_path();
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.script);
        int shots = 0;
        const std::string script = everyStepShown(s.script, shots);
        ASSERT_GT(shots, 5);
        for (const char* mode : {"changes", "whole"}) {
            const auto run = dir / s.script / mode;
            std::filesystem::create_directories(run / "shots");
            std::ofstream(run / "script.txt") << script;
            std::vector<std::string> argv{
                exe.string(), "--headless",
                "--assets",   std::filesystem::path(DRESSUP_ASSET_DIR).string(),
                "--data-dir", (run / "data").string(),
                "--seed",     "7",
                "--script",   (run / "script.txt").string()};
            argv.insert(argv.end(), s.extra.begin(), s.extra.end());
            if (std::string(mode) == "whole")
                argv.push_back("--full-redraw");
            std::filesystem::current_path(run);
            std::string output;
            const int rc = platform::runProgram(argv, &output);
            std::filesystem::current_path(cwd);
            ASSERT_EQ(rc, 0) << output;
        }
        for (int i = 0; i < shots; ++i) {
            const std::string name = "shots/" + std::to_string(i) + ".png";
            const std::string changes = bytesOf(dir / s.script / "changes" / name);
            ASSERT_FALSE(changes.empty()) << name;
            EXPECT_TRUE(changes == bytesOf(dir / s.script / "whole" / name))
                << name << " differs from the frame drawn whole";
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
