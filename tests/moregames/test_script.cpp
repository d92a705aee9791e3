// The more-games panel played through by the built game (tests/scripts/more_games.txt), with the
// sample catalogue served on loopback as the configured catalogue server: the banners come from
// the server, the column scrolls, and a tapped banner's address goes through the platform's
// link opener, which the recording host records; and every way out of the panel on every screen
// that opens it, with play going on after (tests/scripts/more_games_ways.txt).

#include "engine/Image.h"
#include "game_run.h"
#include "moregames_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <span>

namespace mgtest {
namespace {

TEST(MoreGamesScript, TheHomePanelShowsTheServersBannersScrollsAndOpensOne) {
    LoopbackHttpServer server;
    serveSample(server, "/moregames/");
    const auto dir = gametest::freshFolder("dressup-more-games-script");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.yaml")
        << "catalogueServer: " << server.url("/moregames/") << "\n";
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    const auto run = gametest::runHeadless(
        dir, fs::path(DRESSUP_SOURCE_DIR) / "tests/scripts/more_games.txt", {"--seed", "5"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(server.requestsFor("/moregames/banner.xml"), 1);
    for (const char* shot : {"01-banners.png", "02-scrolled.png", "03-tapped.png"})
        EXPECT_TRUE(fs::is_regular_file(dir / "more-games" / shot)) << shot;
    for (const char* picture : {"moonlit_ballroom.png", "ocean_pearl_spa.png"})
        EXPECT_TRUE(isPng(dir / "data" / "MoreGamesData" / picture)) << picture;
    // The recording: the panel's label, then the tapped game's page through the link opener.
    const std::string calls = readFile(dir / "calls.jsonl");
    const auto label = calls.find("ScenaBiranje***btnMoreGames");
    const auto link =
        calls.find(R"("link":"https://store.example.com/app/example.velvetine.starlight")");
    EXPECT_NE(label, std::string::npos) << calls;
    EXPECT_NE(link, std::string::npos) << calls;
    EXPECT_LT(label, link);
    if (!HasFailure())
        fs::remove_all(dir);
    else
        std::printf("kept %s\n", dir.c_str());
}

engine::Image decodeShot(const fs::path& file) {
    const std::string bytes = readFile(file);
    return platform::ImageCodecs().decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        file.string());
}

// The share of pixels of two pictures of one size that differ by more than a little.
double differingShare(const engine::Image& a, const engine::Image& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.empty())
        return 1;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        int d = 0;
        for (std::size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        differing += d > 24;
    }
    return static_cast<double>(differing) / static_cast<double>(a.rgba.size() / 4);
}

// Every way out of the panel on the home, dressing and final screens, at several moments, each
// followed by more play (tests/scripts/more_games_ways.txt): the script's expectations hold, and
// each screen looks as it did before the panel opened (the panel never leaves the view zoomed).
TEST(MoreGamesScript, EveryWayOutOfThePanelOnEveryScreenAndPlayGoesOn) {
    LoopbackHttpServer server;
    serveSample(server, "/moregames/");
    const auto dir = gametest::freshFolder("dressup-more-games-ways");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.yaml")
        << "catalogueServer: " << server.url("/moregames/") << "\n";
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    const auto run = gametest::runHeadless(
        dir, fs::path(DRESSUP_SOURCE_DIR) / "tests/scripts/more_games_ways.txt", {"--seed", "5"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const fs::path shots = dir / "more-games-ways";
    std::map<std::string, engine::Image> shot;
    for (const char* name :
         {"00-home", "01-home-panel", "02-home-after-back-button", "03-home-after-back-key",
          "04-play-panel", "05-play-after-back-button", "06-play-after-back-key", "07-photo",
          "08-photo-panel", "09-photo-after-back-button", "10-photo-after-back-key",
          "11-dressing-again"}) {
        ASSERT_TRUE(isPng(shots / (std::string(name) + ".png"))) << name;
        shot[name] = decodeShot(shots / (std::string(name) + ".png"));
    }
    // The home screen after each way out is the home screen (stars twinkle, the girl breathes),
    // not the zoomed panel; the photo comes back as it was shown.
    EXPECT_GT(differingShare(shot["00-home"], shot["01-home-panel"]), 0.5);
    EXPECT_LT(differingShare(shot["00-home"], shot["02-home-after-back-button"]), 0.1);
    EXPECT_LT(differingShare(shot["00-home"], shot["03-home-after-back-key"]), 0.1);
    EXPECT_GT(differingShare(shot["07-photo"], shot["08-photo-panel"]), 0.5);
    EXPECT_LT(differingShare(shot["07-photo"], shot["09-photo-after-back-button"]), 0.1);
    EXPECT_LT(differingShare(shot["07-photo"], shot["10-photo-after-back-key"]), 0.1);
    // Dressing went on after each way out of the panel on the dressing screen.
    const std::string calls = readFile(dir / "calls.jsonl");
    for (const char* label : {"Scenaplay***elem03", "Scenaplay***elem05", "Scenaplay***elem07",
                              "Scenaplay***elem14", "zadnjiekran***btnSaveToGallery"})
        EXPECT_NE(calls.find(label), std::string::npos) << label;
    if (!HasFailure())
        fs::remove_all(dir);
    else
        std::printf("kept %s\n", dir.c_str());
}

} // namespace
} // namespace mgtest
