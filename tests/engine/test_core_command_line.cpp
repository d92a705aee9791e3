// The dressup command line: options as documented, and clear errors.

#include "engine/CommandLine.h"
#include "engine/Preferences.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Parses one line holding many options, then checks the defaults of an empty line, the prefs
// command and how --help combines with an error.
TEST(CoreCommandLine, TakesEveryDocumentedOption) {
    // --script is accepted here because --headless is given too; without it the parser refuses, as
    // the table in the next test shows. --assets, --language, --host-deny and --pick-image only
    // have to parse, as their values are not compared below.
    const auto r = parseCommandLine(std::vector<std::string>{"--headless",
                                                             "--size",
                                                             "480x800",
                                                             "--fps",
                                                             "30",
                                                             "--data-dir",
                                                             "/tmp/d",
                                                             "--seed",
                                                             "7",
                                                             "--start-scene",
                                                             "ScenaMain",
                                                             "--pref-int",
                                                             "brojPokretanja=3",
                                                             "--pref-text",
                                                             "jezik=sr=latin",
                                                             "--host",
                                                             "record:/tmp/h.jsonl",
                                                             "--script",
                                                             "s.txt",
                                                             "--assets",
                                                             "a",
                                                             "--language",
                                                             "de",
                                                             "--host-deny",
                                                             "camera",
                                                             "--pick-image",
                                                             "p.png"});
    // The result carries either options or an error text, so a failure here prints the reason.
    ASSERT_TRUE(r.options) << r.error;
    const LaunchOptions& o = *r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 480);
    EXPECT_EQ(o.height, 800);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.startScene, "ScenaMain");
    EXPECT_EQ(o.prefInts,
              (std::vector<std::pair<std::string, std::int32_t>>{{"brojPokretanja", 3}}));
    // The pair is split at the first equals sign: jezik=sr=latin gives the key jezik and the value
    // sr=latin, so a text value may contain the sign itself.
    EXPECT_EQ(o.prefTexts,
              (std::vector<std::pair<std::string, std::string>>{{"jezik", "sr=latin"}}));
    EXPECT_EQ(o.host, "record:/tmp/h.jsonl");
    EXPECT_EQ(o.script, "s.txt");

    // An empty argument list is valid and yields the defaults.
    const auto d = parseCommandLine(std::vector<std::string>{});
    ASSERT_TRUE(d.options);
    EXPECT_FALSE(d.options->headless);
    EXPECT_EQ(d.options->width, 720);
    EXPECT_EQ(d.options->height, 1280);
    EXPECT_EQ(d.options->startScene, "Splash");
    // The seed is optional and stays unset, which keeps "no seed given" apart from a seed of 0.
    EXPECT_FALSE(d.options->seed);

    // A leading word without dashes picks the command; prefs also requires --data-dir, or it is
    // refused.
    const auto p = parseCommandLine(std::vector<std::string>{"prefs", "--data-dir", "x"});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->command, LaunchOptions::Command::PrintPrefs);
    // The bad size comes before --help and its error is what is reported, so a later --help
    // doesn't hide an earlier mistake.
    EXPECT_EQ(parseCommandLine(std::vector<std::string>{"--size", "bad", "--help"}).error,
              "--size: expected WxH between 16 and 16384, found 'bad'");
    EXPECT_EQ(parseCommandLine(std::vector<std::string>{"--help"}).options->command,
              LaunchOptions::Command::Help);
}

TEST(CoreCommandLine, RefusesBadValuesWithAClearMessage) {
    // Each entry pairs the arguments with the exact message. The number cases sit just outside
    // their ranges or far beyond them: -1 lies below the seed's lower end, 0 below the lowest fps,
    // and 99999999999 above 2147483647, the largest 32-bit integer. A record: host without a file
    // name gets the same message as an unknown host.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate' (see --help)"},
        {{"--size"}, "--size: needs a value"},
        {{"--size", "720"}, "--size: expected WxH between 16 and 16384, found '720'"},
        {{"--seed", "-1"}, "--seed: expected a whole number from 0 to 4294967295, found '-1'"},
        {{"--pref-int", "a=b"}, "--pref-int: 'b' is not a 32-bit integer"},
        {{"--pref-int", "a=99999999999"}, "--pref-int: '99999999999' is not a 32-bit integer"},
        {{"--pref-text", "novalue"}, "--pref-text: expected KEY=VALUE, found 'novalue'"},
        {{"--host", "android"}, "--host: expected none, desktop or record:FILE, found 'android'"},
        {{"--host", "record:"}, "--host: expected none, desktop or record:FILE, found 'record:'"},
        {{"--script", "s.txt"}, "--script: runs headless only (add --headless)"},
        {{"prefs"}, "prefs: needs --data-dir DIR"},
        {{"--fps", "0"}, "--fps: expected a number from 1 to 10000, found '0'"},
    };
    for (const auto& [args, message] : cases) {
        const auto r = parseCommandLine(args);
        // No options may come back beside an error, so a caller can test the options alone to know
        // whether parsing worked.
        EXPECT_FALSE(r.options) << message;
        EXPECT_EQ(r.error, message);
    }
}

// Follows preferences from the command line into the store and back out as text.
TEST(CoreCommandLine, LaunchPreferencesAreStoredAndListedInKeyOrder) {
    auto prefs = Preferences::inMemory();
    // The keys are given out of order and with both types mixed, so the sorted listing can't come
    // from the order of the arguments.
    const auto r = parseCommandLine(std::vector<std::string>{
        "--pref-text", "jezik=de", "--pref-int", "zvuk=0", "--pref-int", "brojPokretanja=4"});
    ASSERT_TRUE(r.options);
    storeLaunchPreferences(*r.options, prefs);
    // Integers and texts share one listing sorted by key: brojPokretanja, jezik, zvuk, each on a
    // line of its own.
    EXPECT_EQ(describePreferences(prefs), "brojPokretanja = 4\njezik = de\nzvuk = 0\n");
    EXPECT_NE(helpText().find("expect-pref KEY VALUE"), std::string::npos);
}

} // namespace
