// The more-games panel played through by the built game (tests/scripts/more_games.txt), with the
// sample catalogue served on loopback as the configured catalogue server: the banners come from
// the server, the column scrolls, and a tapped banner's address goes through the platform's
// link opener, which the recording host records.

#include "game_run.h"
#include "moregames_fixture.h"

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

} // namespace
} // namespace mgtest
