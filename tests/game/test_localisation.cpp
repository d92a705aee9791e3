// Localisation of the play and home scenes: labels by file position, the English fallback, the
// Arabic reversal by character (never splitting a UTF-8 sequence), on small language files and
// on the shipped ones.

#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "engine/TextMesh.h"
#include "engine/UIText.h"
#include "home_fixture.h"
#include "ui/LanguageFile.h"
#include "ui/Lokalizacija.h"
#include "ui/LokalizacijaHome.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using hometest::HomeGame;
using hometest::HomeOptions;

// ---- Reversal by character ----------------------------------------------------------------------

struct ReversalCase {
    // Becomes the last part of the googletest name, so it may hold only letters, digits and
    // underscores and must differ from the other names in the table.
    const char* name;
    std::string text;
    std::string reversed;
};

// Carries only the parameter type; the cases share no state, so their order in the table does not
// matter.
class Reversal : public ::testing::TestWithParam<ReversalCase> {};

// The strings are compared byte by byte, so a multi-byte character whose bytes were swapped fails
// even where both texts would print as unreadable.
TEST_P(Reversal, KeepsEveryCharacterWhole) {
    EXPECT_EQ(game::jezik::reversedByCharacter(GetParam().text), GetParam().reversed);
}

// Several literals are split in two because a hex escape takes in every hex digit after it:
// without the split, "\xA9" followed by "a" would be read as one escape that is too large. The
// malformed cases fix the other half of the rule: a byte that belongs to no valid sequence counts
// as one character, so the overlong pair C0 AF comes out as AF C0.
INSTANTIATE_TEST_SUITE_P(
    Texts, Reversal,
    ::testing::Values(ReversalCase{"Ascii", "abc", "cba"}, ReversalCase{"Empty", "", ""},
                      ReversalCase{"OneLetter", "x", "x"},
                      // "مرحبا": five two-byte letters
                      ReversalCase{"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
                                   "\xD8\xA7\xD8\xA8\xD8\xAD\xD8\xB1\xD9\x85"},
                      // a, e with acute (2 bytes), euro sign (3 bytes), a face (4 bytes)
                      ReversalCase{"MixedLengths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                                   "\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9"
                                   "a"},
                      // Arabic with digits and a blank, as a caption might hold
                      ReversalCase{"ArabicWithDigits", "\xD9\x84 12", "21 \xD9\x84"},
                      // Bytes that start no valid sequence stay single, in reversed order
                      ReversalCase{"StrayContinuationByte",
                                   "a\x80"
                                   "b",
                                   "b\x80"
                                   "a"},
                      ReversalCase{"TruncatedSequenceAtEnd", "ab\xE2\x82",
                                   "\x82\xE2"
                                   "ba"},
                      ReversalCase{"OverlongForm",
                                   "\xC0\xAF"
                                   "z",
                                   "z\xAF\xC0"},
                      ReversalCase{"Surrogate", "\xED\xA0\x80", "\x80\xA0\xED"}),
    [](const auto& c) { return std::string(c.param.name); });

// Holds for well-formed text only. Stray bytes can join up when turned round: A9 C3 becomes C3 A9,
// which is a valid letter, and a second pass then keeps it whole instead of giving A9 C3 back. The
// table's tests run as Texts/Reversal, so this plain test forms a suite of its own beside them.
TEST(Reversal, TwiceGivesTheTextBack) {
    // Mixes six two-byte letters, a four-byte character and plain ASCII, so characters of
    // different lengths have to change places.
    const std::string text = "\xD8\xA7\xD9\x84\xD9\x84\xD8\xB9\xD8\xA8\xD8\xA9 \xF0\x9F\x91\x97 ok";
    EXPECT_EQ(game::jezik::reversedByCharacter(game::jezik::reversedByCharacter(text)), text);
}

// A 3D text of two lines: broken at the space nearest its middle (never before a colon or a
// question mark), and reversed for Arabic line by line, the lines staying in their order.
TEST(TwoLines, BreakAtTheSpaceNearestTheMiddleAndReverseLineByLine) {
    // The chosen space is replaced by the line break, not kept beside it. The first text has 55
    // characters and its space at index 28 lies nearest the middle, which leaves lines of 28 and
    // 26. In the French text the space after the colon, index 18 of 38, is the nearest one. A text
    // without a space stays on one line.
    const std::pair<std::string, std::string> cases[] = {
        {"No connection: the list will appear when you are online",
         "No connection: the list will\nappear when you are online"},
        {"Pas de connexion : la liste apparaîtra", "Pas de connexion :\nla liste apparaîtra"},
        {"ab cd", "ab\ncd"},
        {"\xE6\x97\xA0\xE7\xBD\x91\xE7\xBB\x9C",
         "\xE6\x97\xA0\xE7\xBD\x91\xE7\xBB\x9C"}, // no space
        {"x", "x"},
        {"", ""},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(game::jezik::twoBalancedLines(text), lines) << text;
    // The line break is a fixed point: "ab c" and "de" are each turned round where they stand.
    // Reversing the whole string would give "ed\nc ba", with the lines swapped.
    EXPECT_EQ(game::jezik::reversedByLine("ab c\nde"), "c ba\ned");
    EXPECT_EQ(game::jezik::reversedByLine("abc"), game::jezik::reversedByCharacter("abc"));
    // A break at the end leaves an empty last line, which must survive; reversing by character
    // would move the break to the front.
    EXPECT_EQ(game::jezik::reversedByLine("a\n"), "a\n");
}

// ---- The order a right-to-left text is seen in ---------------------------------------------------

struct VisualCase {
    const char* name;
    std::string text;
    // The characters in the order they appear from left to right on the screen, for a renderer
    // that draws a string simply from its first character to its last.
    std::string seen;
};

class VisualOrder : public ::testing::TestWithParam<VisualCase> {};

// A run keeps its order only between its first and last letter or digit. In "12:30" the colon
// stands between digits and stays inside the run, while the percent sign of "50%" ends it and so
// moves to the left, giving "%50". Blanks between two Latin words also belong to the run.
TEST_P(VisualOrder, ReversesTheTextButKeepsNumbersAndLatinRunsInTheirOrder) {
    EXPECT_EQ(game::jezik::visualOrder(GetParam().text), GetParam().seen);
}

// "ل" is U+0644, "م" U+0645, "ا" U+0627; "١٢" Arabic-Indic one and two.
INSTANTIATE_TEST_SUITE_P(
    Texts, VisualOrder,
    ::testing::Values(
        VisualCase{"Empty", "", ""},
        VisualCase{"ArabicOnly", "\xD9\x84\xD9\x85", "\xD9\x85\xD9\x84"},
        VisualCase{"AVersionAlone", "1.0", "1.0"},
        VisualCase{"ArabicThenNumber", "\xD9\x84 12", "12 \xD9\x84"},
        VisualCase{"NumberInsideArabic", "\xD9\x84 1.0 \xD9\x85", "\xD9\x85 1.0 \xD9\x84"},
        VisualCase{"LatinWordsKeepTheirOrderAndTheirBlank", "\xD9\x84 Velvetine Games!",
                   "!Velvetine Games \xD9\x84"},
        VisualCase{"ArabicIndicDigits", "\xD9\x84 \xD9\xA1\xD9\xA2", "\xD9\xA1\xD9\xA2 \xD9\x84"},
        VisualCase{"PunctuationAtARunsEndIsNotPartOfIt", "\xD9\x84 12.", ".12 \xD9\x84"},
        VisualCase{"TimeAndPercent", "12:30 \xD8\xA7 50%", "%50 \xD8\xA7 12:30"},
        VisualCase{"MalformedBytesStayWhole", "\xD9\x84\x80\xE2\x82", "\x82\xE2\x80\xD9\x84"},
        VisualCase{"EachLineInItsPlace", "\xD9\x84 1\n\xD9\x85 ab", "1 \xD9\x84\nab \xD9\x85"}),
    [](const auto& c) { return std::string(c.param.name); });

// ---- Texts by position --------------------------------------------------------------------------

TEST(TextsByPosition, CountsEveryChildNodeAndDropsMarkupInsideIt) {
    // The five children take positions 0 to 4: the loose text between elements counts as a child
    // of its own, and the empty element keeps its place as an empty string. Skipping either would
    // shift every label after it.
    const auto texts = game::jezik::textsByPosition(
        "<texts><a>zero</a><b>one <i>and</i> more</b>loose<c/><d><![CDATA[x<y]]></d></texts>",
        "test");
    // The extra parentheses around the vector are needed: the macro would otherwise split its
    // arguments at the commas inside the braces.
    EXPECT_EQ(texts, (std::vector<std::string>{"zero", "one and more", "loose", "", "x<y"}));
}

// The element name x appears twice and both its texts are kept, each at its own place, so renaming
// elements in a language file changes nothing while reordering them does.
TEST(TextsByPosition, ElementNamesDoNotMatter) {
    const auto texts = game::jezik::textsByPosition("<r><x>1</x><y>2</y><x>3</x></r>", "test");
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(TextsByPosition, TextThatIsNoXmlThrows) {
    EXPECT_ANY_THROW(game::jezik::textsByPosition("<texts><a>", "test"));
}

// ---- The components on small language files ----------------------------------------------------

std::string languageFile(const std::string& prefix, int count) {
    // Each text ends in its own position, so a label reading "en27" tells at once which entry it
    // was filled from.
    std::string xml = "<texts>";
    for (int i = 0; i < count; ++i)
        xml += "<t>" + prefix + std::to_string(i) + "</t>";
    return xml + "</texts>";
}

// An Arabic file: position 0 "abc", position 1 a two-letter Arabic word, 5 empty, the others
// "arN".
std::string arabicFile() {
    // Thirty entries reach position 29, the highest one the play labels read.
    std::string xml = "<texts>";
    for (int i = 0; i < 30; ++i) {
        std::string text = "ar" + std::to_string(i);
        // A Latin word stays "abc" in Arabic, which tells the visual order apart from a plain
        // reversal by character; that would give "cba".
        if (i == 0)
            text = "abc";
        // Both letters take two bytes, so the expected label has the letters swapped but the bytes
        // of each still in order.
        if (i == 1)
            text = "\xD9\x84\xD8\xA7"; // "لا"
        // An entry that exists but is empty must empty its label, unlike an entry the file does
        // not have, which leaves the scene's text standing.
        if (i == 5)
            text = "";
        xml += "<t>" + text + "</t>";
    }
    return xml + "</texts>";
}

// Every mesh starts as "scene" and its index, so a label that no file entry fills can be
// recognised afterwards. The order of the names in Tekstovi matters: the component picks a file
// position by the index in this list.
std::string playScene() {
    std::string yaml = "objects:\n";
    for (int i = 0; i < 14; ++i)
        yaml += "  - name: T" + std::to_string(i) + "\n    components:\n      - type: TextMesh\n" +
                "        text: \"scene" + std::to_string(i) + "\"\n";
    yaml += "  - name: L\n    components:\n      - type: Lokalizacija\n        Tekstovi: [";
    for (int i = 0; i < 14; ++i)
        yaml += (i ? ", T" : "T") + std::to_string(i);
    // Captions name their file position themselves, here 21, instead of taking it from their place
    // in a list.
    yaml += "]\n        Natpisi:\n          - {text: Caption, pozicija: 21}\n";
    yaml += "  - name: Caption\n    components:\n      - type: UIText\n        text: \"scene\"\n";
    return yaml;
}

std::string homeScene() {
    // The two dialog texts and the meshes start with texts that occur in none of the small files,
    // so a text that was left alone cannot be mistaken for one that was filled.
    return "objects:\n"
           "  - name: Quit\n    components:\n      - type: UIText\n        text: \"q\"\n"
           "  - name: Rate\n    components:\n      - type: UIText\n        text: \"r\"\n"
           "  - name: M0\n    components:\n      - type: TextMesh\n        text: \"Dinah\"\n"
           "  - name: M1\n    components:\n      - type: TextMesh\n        text: \"\"\n"
           "  - name: L\n    components:\n      - type: LokalizacijaHome\n"
           "        quitText: Quit\n        rateText: Rate\n        Tekstovi: [M0, M1]\n";
}

HomeOptions smallFiles(const std::string& language) {
    HomeOptions o;
    o.withHost = false;
    o.scenes = {{"Play", playScene()}, {"Home", homeScene()}};
    // Two full files, the Arabic one, a file of only 8 entries and one cut off inside its first
    // element. No file exists for local_xx, local_qq or local_arx, which the fallback cases rely
    // on.
    o.resources = {{"Lokalizacija/local_en.xml", languageFile("en", 30)},
                   {"Lokalizacija/local_de.xml", languageFile("de", 30)},
                   {"Lokalizacija/local_ar.xml", arabicFile()},
                   {"Lokalizacija/local_sw.xml", languageFile("sw", 8)},
                   {"Lokalizacija/local_hr.xml", "<texts><t>broken"}};
    // The special name leaves the preference unset. An empty language is a different case: the
    // preference is then stored, with an empty value.
    if (language != "<none>")
        o.prefs.push_back({"jezik", language});
    return o;
}

// Returns the labels in the order of Tekstovi, so index i of the result is the label of mesh Ti.
std::vector<std::string> playLabels(HomeGame& g) {
    std::vector<std::string> out;
    for (int i = 0; i < 14; ++i)
        out.push_back(g.component<engine::TextMesh>("T" + std::to_string(i)).text);
    return out;
}

struct PlayCase {
    const char* name;
    std::string language;
    // All fourteen labels are listed, including those that must keep their scene text, so a label
    // filled by mistake fails too.
    std::vector<std::string> labels;
};

class PlayLabels : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayLabels, ComeFromTheirFilePositions) {
    HomeGame g(smallFiles(GetParam().language));
    g.load("Play");
    g.frame();
    EXPECT_EQ(playLabels(g), GetParam().labels);
}

// Index in the list against position in the file: 3 reads entry 1, 4 reads 27 and 12 reads 29,
// while 0, 5 to 7 and 9 to 11 read the entry of their own number. Indexes 1, 2, 8 and 13 are never
// filled.
const std::vector<std::string> kEnglish{"en0",  "scene1", "scene2", "en1",    "en27",
                                        "en5",  "en6",    "en7",    "scene8", "en9",
                                        "en10", "en11",   "en29",   "scene13"};

// The path case would lead back to the German file if the stored code were simply joined to the
// folder; it has to show English instead. In the short file the entries end at position 7, so mesh
// 4, which wants entry 27, keeps "scene4" although its neighbours are filled.
INSTANTIATE_TEST_SUITE_P(
    Languages, PlayLabels,
    ::testing::Values(PlayCase{"English", "local_en", kEnglish},
                      PlayCase{"German",
                               "local_de",
                               {"de0", "scene1", "scene2", "de1", "de27", "de5", "de6", "de7",
                                "scene8", "de9", "de10", "de11", "de29", "scene13"}},
                      PlayCase{"Missing", "<none>", kEnglish}, PlayCase{"Empty", "", kEnglish},
                      PlayCase{"Unknown", "local_xx", kEnglish},
                      // A code with no file shows English; only the exact code reverses.
                      PlayCase{"ArabicLookalike", "local_arx", kEnglish},
                      PlayCase{"PathOutsideTheFolder", "../Lokalizacija/local_de", kEnglish},
                      // Every entry is put in the order it is seen, those the file does not fill
                      // too: Arabic reversed, Latin words and numbers in their own order; an
                      // empty text stays empty.
                      PlayCase{"Arabic",
                               "local_ar",
                               {"abc", "scene1", "scene2", "\xD8\xA7\xD9\x84", "ar27", "", "ar6",
                                "ar7", "scene8", "ar9", "ar10", "ar11", "ar29", "scene13"}},
                      // A short file fills what it has; the rest keep their scene texts.
                      PlayCase{"ShortFile",
                               "local_sw",
                               {"sw0", "scene1", "scene2", "sw1", "scene4", "sw5", "sw6", "sw7",
                                "scene8", "scene9", "scene10", "scene11", "scene12", "scene13"}},
                      // A file that is no XML leaves every label as the scene gave it.
                      PlayCase{"BrokenFile",
                               "local_hr",
                               {"scene0", "scene1", "scene2", "scene3", "scene4", "scene5",
                                "scene6", "scene7", "scene8", "scene9", "scene10", "scene11",
                                "scene12", "scene13"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(PlayLabels, ABrokenFileIsLoggedAndTheSceneGoesOn) {
    HomeGame g(smallFiles("local_hr"));
    g.load("Play");
    g.frames(2);
    // The log names the file by its resource path, without the extension.
    EXPECT_TRUE(g.logHas("Lokalizacija/local_hr"));
    EXPECT_EQ(g.scene(), "Play");
}

TEST(PlayLabels, CaptionsByPositionAreFilledAndNotReversed) {
    HomeGame ar(smallFiles("local_ar"));
    ar.load("Play");
    ar.frame();
    EXPECT_EQ(ar.component<engine::UIText>("Caption").text, "ar21");
}

TEST(PlayLabels, TheFileStaysHeldForTheScenesLife) {
    HomeGame g(smallFiles("local_de"));
    g.load("Play");
    g.frame();
    const auto& l = g.component<game::Lokalizacija>("L");
    // Stops the test here when nothing is held, since the next line reads through the pointer.
    ASSERT_NE(l.aset, nullptr);
    EXPECT_EQ(l.aset->name(), "local_de");
}

struct HomeCase {
    const char* name;
    std::string language;
    std::string quit, rate, mesh0, mesh1;
};

class HomeLabels : public ::testing::TestWithParam<HomeCase> {};

// The quit question is entry 17 and the rating question entry 28. The meshes expect their scene
// texts in every language, the empty one included, because no file entry is written into them.
TEST_P(HomeLabels, FillTheDialogsAndReverseOnlyTheTextMeshesInArabic) {
    HomeGame g(smallFiles(GetParam().language));
    g.load("Home");
    g.frame();
    EXPECT_EQ(g.component<engine::UIText>("Quit").text, GetParam().quit);
    EXPECT_EQ(g.component<engine::UIText>("Rate").text, GetParam().rate);
    EXPECT_EQ(g.component<engine::TextMesh>("M0").text, GetParam().mesh0);
    EXPECT_EQ(g.component<engine::TextMesh>("M1").text, GetParam().mesh1);
}

// The short file ends before entry 17, so both dialogs keep "q" and "r"; it does not borrow the
// English text for entries it lacks.
INSTANTIATE_TEST_SUITE_P(
    Languages, HomeLabels,
    ::testing::Values(HomeCase{"English", "local_en", "en17", "en28", "Dinah", ""},
                      HomeCase{"German", "local_de", "de17", "de28", "Dinah", ""},
                      HomeCase{"Unknown", "local_qq", "en17", "en28", "Dinah", ""},
                      HomeCase{"Arabic", "local_ar", "ar17", "ar28", "Dinah", ""},
                      HomeCase{"ShortFile", "local_sw", "q", "r", "Dinah", ""}),
    [](const auto& c) { return std::string(c.param.name); });

// ---- The shipped language files -----------------------------------------------------------------

class ShippedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test's body from running, so the tests below may rely
        // on the built files being there.
        if (!hometest::haveBuiltResources())
            GTEST_SKIP() << "the content has not been built";
    }
};

TEST_F(ShippedFiles, TheHomeDialogsReadTheirQuestionsInEnglishAndFallBackToIt) {
    for (const std::string language : {"local_en", "local_xx", ""}) {
        HomeOptions o;
        o.withHost = false;
        // Only the scene is made up here. No resources are given, so the texts come from the
        // shipped files.
        o.scenes = {{"Home", homeScene()}};
        o.prefs = {{"jezik", language}};
        HomeGame g(o);
        g.load("Home");
        g.frame();
        EXPECT_EQ(g.component<engine::UIText>("Quit").text, "Do you really want to quit?")
            << language;
        EXPECT_EQ(g.component<engine::UIText>("Rate").text, "Do you like the game? Please rate it!")
            << language;
    }
}

TEST_F(ShippedFiles, ArabicPlayLabelsAreReversedWholeCharacters) {
    HomeOptions o;
    o.withHost = false;
    o.scenes = {{"Play", playScene()}};
    o.prefs = {{"jezik", "local_ar"}};
    HomeGame g(o);
    g.load("Play");
    g.frame();
    // The expected texts are read from the shipped file itself, so a changed translation does not
    // break the test.
    const auto arabic = game::jezik::textsByPosition(
        g.rt().resources().loadText("Lokalizacija/local_ar")->text(), "local_ar");
    // Guards the index 29 used below; a shorter file ends the test here instead of reading past
    // the vector.
    ASSERT_GT(arabic.size(), 29u);
    // Equals a plain reversal only while this entry holds no digits or Latin words. Such runs keep
    // their order in the label, so adding one to the translation would make this comparison fail.
    EXPECT_EQ(g.component<engine::TextMesh>("T0").text,
              game::jezik::reversedByCharacter(arabic[0]));
    // Turns the label back and compares it with the file: mesh 12 shows entry 29, and reversing
    // well-formed text twice gives the text itself.
    EXPECT_EQ(game::jezik::reversedByCharacter(g.component<engine::TextMesh>("T12").text),
              arabic[29]);
}

// The about dialog's version is a number inside the Arabic dialog: it reads "1.0", not "0.1".
TEST_F(ShippedFiles, TheArabicAboutDialogShowsTheVersionInItsOwnOrder) {
    // English is the baseline that shows the scene's own text; Arabic must end up with the same
    // one.
    for (const std::string language : {"local_en", "local_ar"}) {
        HomeOptions o;
        o.withHost = false;
        o.prefs = {{"jezik", language}};
        HomeGame g(o);
        g.load("ScenaPlay");
        g.frame();
        EXPECT_EQ(g.component<engine::TextMesh>("AboutDialog/Verzija").text, "1.0") << language;
    }
}

} // namespace

namespace {

// The loading scene: its title (interface texts) and its loading text (a 3D text, reversed for
// Arabic like the play scene's) come from the language file.
TEST_F(ShippedFiles, TheLoadingSceneShowsItsTitleAndLoadingTextInThePlayersLanguage) {
    for (const std::string language : {"local_de", "local_ar", "local_th"}) {
        SCOPED_TRACE(language);
        HomeOptions o;
        o.withHost = false;
        o.prefs = {{"jezik", language}};
        HomeGame g(o);
        g.load("Loading");
        g.frame();
        const auto texts = game::jezik::textsByPosition(
            g.rt().resources().loadText("Lokalizacija/" + language)->text(), language);
        // The title is entry 32, the highest index read below, so the file needs at least 33
        // entries.
        ASSERT_GT(texts.size(), 32u);
        const std::string loading = g.component<engine::TextMesh>("LoadingText").text;
        // Entry 27 is turned round for Arabic alone; German and Thai must show it exactly as the
        // file has it.
        EXPECT_EQ(loading,
                  language == "local_ar" ? game::jezik::reversedByCharacter(texts[27]) : texts[27]);
        // The title is drawn by several interface texts that must all carry the same words. They
        // are compared with the file's own order in Arabic too, unlike the 3D text above.
        for (const char* part : {"Naslov/Tekst", "Naslov/Obod0", "Naslov/Obod7", "Naslov/Puno3"})
            EXPECT_EQ(g.component<engine::UIText>(part).text, texts[32]) << part;
    }
}

} // namespace
