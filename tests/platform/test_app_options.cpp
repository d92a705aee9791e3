// The command line of dressup: what each option sets, both spellings (--opt VALUE and
// --opt=VALUE), and the defaults.

#include "platform/AppOptions.h"

#include <gtest/gtest.h>

namespace {

using platform::AppOptions;

// Unwraps a parse that is expected to succeed. On an error it records the parser's message as a
// failure and returns default options, so the calling test runs on and its later expectations may
// fail too; the first message is the one that tells the cause.
AppOptions parsed(const std::vector<std::string>& args) {
    auto r = AppOptions::parse(args);
    if (auto* e = std::get_if<AppOptions::Error>(&r)) {
        // ADD_FAILURE doesn't return from the function, which is why it can be used in a helper
        // that returns a value, where the ASSERT macros would not compile.
        ADD_FAILURE() << e->message;
        return {};
    }
    return std::get<AppOptions>(r);
}

// The counterpart of parsed() for command lines that must be refused. The placeholder for an
// accepted line contains none of the fragments the Bad cases look for, so wrongly accepting a line
// fails the search instead of passing unnoticed.
std::string error(const std::vector<std::string>& args) {
    auto r = AppOptions::parse(args);
    auto* e = std::get_if<AppOptions::Error>(&r);
    return e ? e->message : std::string("(accepted)");
}

// Seed and script are optionals, so "not given" stays distinct from a seed of 0 or an empty path.
TEST(AppOptions, Defaults) {
    const AppOptions o = parsed({});
    EXPECT_EQ(o.command, AppOptions::Command::Play);
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.fps, 60);
    EXPECT_EQ(o.startScene, "Splash");
    EXPECT_EQ(o.host, "desktop");
    EXPECT_EQ(o.camera, "auto");
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.assetsDir.empty());
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.script.has_value());
}

// The two preference options appear in both spellings and twice each, so their values must add up
// in command-line order, not replace one another. In "--pref-int=zvuk=1" the first equals sign
// ends the option name and the second separates key from value.
TEST(AppOptions, EveryOptionInBothSpellings) {
    const AppOptions o = parsed({"--headless",
                                 "--size=1080x1920",
                                 "--fps",
                                 "30",
                                 "--data-dir",
                                 "/d",
                                 "--assets=/a",
                                 "--seed",
                                 "42",
                                 "--start-scene",
                                 "ScenaPlay",
                                 "--pref-int",
                                 "brUlaza=-3",
                                 "--pref-int=zvuk=1",
                                 "--pref-text",
                                 "jezik=local_de",
                                 "--pref-text=empty=",
                                 "--host=record:/tmp/h.jsonl",
                                 "--host-deny",
                                 "camera,storage",
                                 "--pick-image",
                                 "/p.png",
                                 "--language",
                                 "pt_BR",
                                 "--camera=synthetic",
                                 "--script",
                                 "s.txt",
                                 "--frames",
                                 "9"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.startScene, "ScenaPlay");
    // The size is asserted, not just expected, because indexing a shorter vector below would be
    // undefined behaviour.
    ASSERT_EQ(o.prefInts.size(), 2u);
    // The outer parentheses keep the commas inside the template arguments and braces from being
    // read by the preprocessor as further macro arguments.
    EXPECT_EQ(o.prefInts[0], (std::pair<std::string, std::int32_t>{"brUlaza", -3}));
    EXPECT_EQ(o.prefInts[1], (std::pair<std::string, std::int32_t>{"zvuk", 1}));
    ASSERT_EQ(o.prefTexts.size(), 2u);
    EXPECT_EQ(o.prefTexts[0], (std::pair<std::string, std::string>{"jezik", "local_de"}));
    // "empty=" is a valid pair with an empty text; only a missing equals sign makes a pair
    // malformed.
    EXPECT_EQ(o.prefTexts[1], (std::pair<std::string, std::string>{"empty", ""}));
    EXPECT_EQ(o.host, "record:/tmp/h.jsonl");
    EXPECT_EQ(o.hostDeny, "camera,storage");
    EXPECT_EQ(o.pickImage, std::filesystem::path("/p.png"));
    EXPECT_EQ(o.language, "pt_BR");
    EXPECT_EQ(o.camera, "synthetic");
    EXPECT_EQ(o.script, std::filesystem::path("s.txt"));
    EXPECT_EQ(o.frames, 9);
}

// A relative data folder is taken from the working folder once, at start: the photos' paths the
// final screen keeps are inside it and must not be resolved against it a second time.
TEST(AppOptions, ARelativeDataFolderIsMadeAbsolute) {
    const AppOptions o = parsed({"--data-dir", "run/data"});
    EXPECT_TRUE(o.dataDir.is_absolute());
    EXPECT_EQ(o.dataDir, std::filesystem::current_path() / "run/data");
}

// The picker's answer is read as "file:///" + path: a relative picture is taken from the
// working folder too, as the data folder is.
TEST(AppOptions, ARelativePickedPictureIsMadeAbsolute) {
    const AppOptions o = parsed({"--pick-image", "pics/a b.png"});
    // Stops here when no picture was set, since the next line dereferences the optional.
    ASSERT_TRUE(o.pickImage);
    EXPECT_EQ(*o.pickImage, std::filesystem::current_path() / "pics/a b.png");
    EXPECT_EQ(parsed({"--pick-image=/p.png"}).pickImage, std::filesystem::path("/p.png"));
    // Joined to the working folder, an empty path would name that folder, so an empty value has to
    // be an error.
    EXPECT_TRUE(std::holds_alternative<AppOptions::Error>(AppOptions::parse({"--pick-image="})));
}

TEST(AppOptions, TextPreferenceKeepsEverythingAfterTheFirstEquals) {
    const AppOptions o = parsed({"--pref-text", "link=http://x/?a=b"});
    ASSERT_EQ(o.prefTexts.size(), 1u);
    EXPECT_EQ(o.prefTexts[0].second, "http://x/?a=b");
}

TEST(AppOptions, HelpAndPrefsCommands) {
    EXPECT_EQ(parsed({"--headless", "--help"}).command, AppOptions::Command::Help);
    EXPECT_EQ(parsed({"-h"}).command, AppOptions::Command::Help);
    const AppOptions p = parsed({"prefs", "--data-dir", "/d"});
    EXPECT_EQ(p.command, AppOptions::Command::Prefs);
    EXPECT_EQ(p.dataDir, "/d");
}

TEST(AppOptions, HelpStatesTheSizeLimitsTheParserHolds) {
    const std::string help = AppOptions::helpText("/assets");
    EXPECT_NE(help.find("--size WxH"), std::string::npos);
    EXPECT_NE(help.find("16 to 8192 each"), std::string::npos);
    // The limits the text states are the parser's.
    EXPECT_EQ(parsed({"--size", "16x8192"}).width, 16);
    EXPECT_EQ(parsed({"--size", "8192x16"}).height, 16);
    // One step outside each limit, with the other side in range, so only the side under test can
    // cause the refusal.
    EXPECT_TRUE(std::holds_alternative<AppOptions::Error>(AppOptions::parse({"--size", "15x100"})));
    EXPECT_TRUE(
        std::holds_alternative<AppOptions::Error>(AppOptions::parse({"--size", "100x8193"})));
}

// One refused command line and a fragment its error message must contain; a fragment leaves the
// rest of the wording free to change.
struct Bad {
    std::vector<std::string> args;
    const char* message;
};

class AppOptionsBad : public ::testing::TestWithParam<Bad> {};

// The streamed second call to error() is evaluated only when the expectation fails, to show the
// message that came back.
TEST_P(AppOptionsBad, AreRefusedWithAMessage) {
    EXPECT_NE(error(GetParam().args).find(GetParam().message), std::string::npos)
        << error(GetParam().args);
}

// Some values sit just past a limit: 2147483648 is one more than a signed 32-bit integer holds.
// "prefs --size 1x1" is wrong twice over, and the expected message shows that the refusal under
// prefs is reported, not the size range. The lone "--fps" covers an option whose value is missing
// at the end of the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppOptionsBad,
    ::testing::Values(Bad{{"--size", "720"}, "--size wants"}, Bad{{"--size", "8x8"}, "--size"},
                      Bad{{"--size", "9000x100"}, "--size"}, Bad{{"--size", "100x100x3"}, "--size"},
                      Bad{{"--fps", "1.5"}, "--fps"}, Bad{{"--frames", "-1"}, "--frames"},
                      Bad{{"--seed", "-1"}, "--seed"}, Bad{{"--headless=yes"}, "takes no value"},
                      Bad{{"--data-dir", ""}, "needs a folder"},
                      Bad{{"--start-scene", ""}, "needs a scene name"},
                      Bad{{"--pref-int", "noequals"}, "KEY=VALUE"},
                      Bad{{"--pref-int", "k=2147483648"}, "no 32-bit whole number"},
                      Bad{{"--host", "record:"}, "--host wants"},
                      Bad{{"--camera", "front"}, "--camera wants"},
                      Bad{{"--language", ""}, "needs a code"}, Bad{{"extra"}, "unknown option"},
                      Bad{{"prefs", "--headless"}, "'dressup prefs' takes only --data-dir"},
                      Bad{{"prefs", "--size", "1x1"}, "'dressup prefs' takes only"},
                      Bad{{"--fps"}, "--fps needs a value"}));

} // namespace
