// The configured links: the shipped settings file, the user's overrides and bad values.

#include "core/GameSettings.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "game_fixture.h"
#include "home/GlavnaBiranje.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using game::GameSettings;

namespace {

TEST(Settings, TheShippedFileIsCleanAndMatchesTheBuiltInValues) {
    GameSettings s;
    // With no log given, the returned list is the one place where errors can be seen.
    const auto errors = s.applyFile(
        std::filesystem::path(DRESSUP_SOURCE_DIR) / "assets" / "settings.yaml", nullptr);
    // front() is evaluated only if the expectation fails, that is, when the list has an element.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The comparison is with default-constructed settings, so the shipped file and the built-in
    // values have to be changed together.
    EXPECT_EQ(s, GameSettings());
    for (const std::string* link :
         {&s.storePage(), &s.developerPage(), &s.site(), &s.socialPage(), &s.privacyPage(),
          &s.shareLink(), &s.ratingLink(), &s.moreGamesLink(1), &s.moreGamesLink(2),
          &s.moreGamesLink(3), &s.catalogueServer()})
        EXPECT_TRUE(GameSettings::isValidAddress(*link)) << *link;
    EXPECT_EQ(s.catalogueServer().back(), '/');
    // The extra game links are numbered 1 to 3; a number on either side gives an empty string.
    EXPECT_EQ(s.moreGamesLink(0), "");
    EXPECT_EQ(s.moreGamesLink(4), "");
}

TEST(Settings, AddressesMustBeWebOrStoreAddresses) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"https://www.velvetine-games.example/", true},
        {"http://a.example", true},
        {"market://details?id=example.velvetine.dressup", true},
        {"ftp://a.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://a.example/with space", false},
        {"https://a.example/\n", false},
        {"www.velvetine-games.example", false},
        {"", false},
        {"HTTPS://A.EXAMPLE", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameSettings::isValidAddress(c.text), c.valid) << c.text;
}

TEST(Settings, BadValuesAreErrorsNamingTheKeyAndTheOldValueStays) {
    struct Case {
        const char* yaml;
        const char* key;
    };
    // The wrong values cover another scheme, a list, a map, a number, an empty text and a null.
    // The catalogue server must also end in a slash, so a good web address without one is refused.
    // In the last case links itself has the wrong shape, and the one error names the whole
    // section.
    const Case cases[] = {
        {"links: {site: 'ftp://a.example/'}", "links.site"},
        {"links: {site: [https://a.example/]}", "links.site"},
        {"links: {site: {url: https://a.example/}}", "links.site"},
        {"links: {shareLink: 42}", "links.shareLink"},
        {"links: {moreGames2: ''}", "links.moreGames2"},
        {"links: {privacyPage: ~}", "links.privacyPage"},
        {"catalogueServer: https://a.example/moregames", "catalogueServer"},
        {"catalogueServer: [x]", "catalogueServer"},
        {"links: [https://a.example/]", "links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        // Fresh settings and a fresh log for each case, so that the single error and the logged
        // key belong to this text alone.
        GameSettings s;
        engine::Log log;
        log.setEcho(false);
        const auto errors = s.apply(c.yaml, "user settings.yaml", &log);
        ASSERT_EQ(errors.size(), 1u);
        // The key is looked for with its quotes, so an error about 'links.site' would not pass for
        // one about 'links'.
        EXPECT_NE(errors[0].find(std::string("'") + c.key + "'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("user settings.yaml"), std::string::npos);
        EXPECT_TRUE(log.contains(c.key));
        EXPECT_EQ(s, GameSettings()) << "nothing changed";
    }
}

TEST(Settings, GoodValuesAreTakenAndOthersKept) {
    GameSettings s;
    // Values are judged one by one: the bad socialPage gives the single error and keeps its
    // built-in value, while the three good ones around it are taken.
    const auto errors = s.apply(R"(
links:
  site: https://site.example/
  moreGames3: market://details?id=example.third
  socialPage: nonsense
catalogueServer: http://cdn.example/games/
)",
                                "test");
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(s.site(), "https://site.example/");
    EXPECT_EQ(s.moreGamesLink(3), "market://details?id=example.third");
    EXPECT_EQ(s.catalogueServer(), "http://cdn.example/games/");
    EXPECT_EQ(s.socialPage(), GameSettings().socialPage());
}

TEST(Settings, UnknownKeysAreWarningsAndBrokenFilesErrors) {
    GameSettings s;
    engine::Log log;
    log.setEcho(false);
    // Unknown keys, nested or at the top, reach the log but not the returned errors.
    EXPECT_TRUE(s.apply("links: {sites: https://a.example/}\ncolour: red", "t", &log).empty());
    EXPECT_TRUE(log.contains("links.sites"));
    EXPECT_TRUE(log.contains("colour"));
    // Text that does not parse and a document that is not a map give one error each; an empty
    // document gives none.
    EXPECT_EQ(s.apply("links: {site: [unclosed", "t", &log).size(), 1u);
    EXPECT_EQ(s.apply("- just\n- a list", "t", &log).size(), 1u);
    EXPECT_TRUE(s.apply("", "t", &log).empty());
    // The same settings went through all four texts, so this shows that none of them left a trace.
    EXPECT_EQ(s, GameSettings());
}

TEST(Settings, TheUsersFileInTheDataFolderWins) {
    const auto dir = gametest::freshFolder("dressup-settings");
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::create_directories(dir / "data");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir / "assets" / "settings.yaml")
        << "links: {site: https://assets.example/, privacyPage: https://assets.example/pp}\n";
    std::ofstream(dir / "data" / "settings.yaml")
        << "links: {site: https://user.example/, privacyPage: 'not an address'}\n";
    engine::Paths paths;
    paths.setAssetsPath(dir / "assets");
    paths.setPersistentDataPath(dir / "data");
    engine::Log log;
    log.setEcho(false);
    const GameSettings s = GameSettings::load(paths, &log);
    EXPECT_EQ(s.site(), "https://user.example/");
    // The user's bad value falls back to the one from the assets folder, not to the built-in one:
    // the files are applied in layers, assets first.
    EXPECT_EQ(s.privacyPage(), "https://assets.example/pp");
    EXPECT_TRUE(log.contains("links.privacyPage"));
    std::filesystem::remove_all(dir);
}

// Only a regular file of bounded size is read; whatever else stands in its place is refused with
// the reason, at once, and the values in force stay.
TEST(Settings, OnlyARegularFileOfBoundedSizeIsRead) {
    const auto dir = gametest::freshFolder("dressup-settings");
    const auto fifo = dir / "fifo" / "settings.yaml";
    std::filesystem::create_directories(fifo.parent_path());
    // Nobody writes to this FIFO, so an ordinary open for reading would block and the test would
    // hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zero = dir / "zero" / "settings.yaml";
    std::filesystem::create_directories(zero.parent_path());
    // The link leads to a device that never ends. The refusal has to name the device, so the kind
    // is judged by the link's target.
    std::filesystem::create_symlink("/dev/zero", zero);
    const auto folder = dir / "folder" / "settings.yaml";
    std::filesystem::create_directories(folder);
    const auto big = dir / "big" / "settings.yaml";
    std::filesystem::create_directories(big.parent_path());
    // The first line is a valid link and the rest is a comment that alone fills the limit, so size
    // is the only ground for refusal. Had the file been read, the site would differ from the
    // built-in one below.
    std::ofstream(big) << "links: {site: https://big.example/}\n#"
                       << std::string(GameSettings::kMaxFileBytes, 'x') << "\n";
    struct Case {
        std::filesystem::path file;
        const char* reason;
    };
    // The last reason spells out the limit, so it has to follow any change of kMaxFileBytes.
    for (const Case& c :
         {Case{fifo, "not a regular file (a FIFO)"}, Case{zero, "not a regular file (a device)"},
          Case{folder, "not a regular file (a folder)"},
          Case{big, "more than the limit of 65536"}}) {
        engine::Log log;
        log.setEcho(false);
        GameSettings s;
        const auto errors = s.applyFile(c.file, &log);
        ASSERT_EQ(errors.size(), 1u) << c.file;
        EXPECT_NE(errors[0].find(c.file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_TRUE(log.contains(c.reason)) << c.file;
        EXPECT_EQ(s, GameSettings()) << c.file;
    }
    // Removes the link to the device, not the device.
    std::filesystem::remove_all(dir);
}

TEST(Settings, TheHomeControllerTakesItsLinksFromTheInstalledSettings) {
    GameSettings s;
    s.apply(R"(
links:
  storePage: https://s.example/store
  developerPage: https://s.example/dev
  site: https://s.example/
  socialPage: https://s.example/social
  privacyPage: https://s.example/pp
)",
            "t");
    // Installing replaces what current() returns for the whole process, not just for this test.
    GameSettings::install(s);
    game::GlavnaBiranje::takeLinks(GameSettings::current());
    // The names differ on the two sides: the store page feeds the rating link and the developer
    // page the link to more games.
    EXPECT_EQ(game::GlavnaBiranje::linkRateUs, "https://s.example/store");
    EXPECT_EQ(game::GlavnaBiranje::linkMoreGames, "https://s.example/dev");
    EXPECT_EQ(game::GlavnaBiranje::linkSite, "https://s.example/");
    EXPECT_EQ(game::GlavnaBiranje::linkFB, "https://s.example/social");
    EXPECT_EQ(game::GlavnaBiranje::linkPP, "https://s.example/pp");
    EXPECT_EQ(GameSettings::current().storePage(), "https://s.example/store");
    // Put the built-in values back, so later tests in the same process do not see these addresses.
    GameSettings::install(GameSettings());
}

} // namespace
