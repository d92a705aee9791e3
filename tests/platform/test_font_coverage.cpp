// Every character of every language file the game ships is drawn by some face of the font chain
// (no missing-glyph boxes), and texts of each script come out as pictures of the expected shape.

#include "platform/FontChain.h"
#include "platform/TextRasterizer.h"
#include "render_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace rendertest {
namespace {

namespace fs = std::filesystem;

// Both tests below that read the language files go through this list. A missing folder makes
// directory_iterator throw, so the calling test fails instead of passing on an empty list.
std::vector<fs::path> languageFiles() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(DRESSUP_SOURCE_DIR) / "assets" / "lang")) {
        const std::string name = e.path().filename().string();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: "local_en.xml" passes, "my_local_en.xml" does not.
        if (name.rfind("local_", 0) == 0 && e.path().extension() == ".xml") {
            out.push_back(e.path());
        }
    }
    // directory_iterator gives no fixed order; sorting makes failures come out in the same order
    // on every machine.
    std::sort(out.begin(), out.end());
    return out;
}

std::string readAll(const fs::path& p) {
    // Binary mode keeps the bytes as stored, with no newline translation before they reach the
    // UTF-8 decoder.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The exact count also backs up the next test, whose loop would pass without checking anything if
// the list were empty. Adding or removing a language file means changing this number.
TEST(FontCoverage, TheGameShipsTwentyFiveLanguages) {
    EXPECT_EQ(languageFiles().size(), 25u);
}

TEST(FontCoverage, EveryCharacterOfEveryLanguageFileHasAGlyph) {
    auto fonts = sharedFonts();
    for (const fs::path& file : languageFiles()) {
        const std::u32string text = platform::decodeUtf8(readAll(file));
        // A set, so a character used a thousand times is reported once, and the report is in code
        // point order.
        std::set<char32_t> missing;
        for (char32_t c : text) {
            // The decoder puts U+FFFD in place of malformed bytes, so finding one means broken
            // input. A file that really contains U+FFFD fails here too.
            EXPECT_NE(c, 0xfffdu) << file.filename() << " is not valid UTF-8";
            if (!fonts->covers(c)) {
                missing.insert(c);
            }
        }
        std::ostringstream list;
        for (char32_t c : missing) {
            // The cast makes the stream print a number in hex; no zeros are padded in front, so é
            // is listed as U+E9.
            list << " U+" << std::hex << std::uppercase << static_cast<unsigned>(c);
        }
        EXPECT_TRUE(missing.empty())
            << file.filename() << " has characters no font draws:" << list.str();
    }
}

TEST(FontCoverage, ChainStartsWithNotoSansAndEndsWithDejaVu) {
    const auto faces = platform::FontChain::discover();
    // Has to stop the test here, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(faces.front().name, "NotoSans-Regular");
    EXPECT_EQ(faces.back().name, "DejaVuSans");
}

struct ScriptCase {
    const char* what;
    const char* text;
    const char* faceName; // face that draws the first character
};

class ScriptFaces : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptFaces, EachScriptGoesToItsFace) {
    const ScriptCase& c = GetParam();
    auto fonts = sharedFonts();
    const std::u32string text = platform::decodeUtf8(c.text);
    // Only the first character is looked up, so each case must have a non-empty text that starts
    // with a character of the face it names.
    const auto face = fonts->faceFor(text.front());
    // faceFor gives an optional index into faces(), so it must hold a value before the next line
    // dereferences it.
    ASSERT_TRUE(face.has_value()) << c.what;
    EXPECT_EQ(fonts->faces()[*face].name, c.faceName) << c.what;

    platform::TextRasterizer raster(fonts);
    platform::TextStyle style;
    style.lineHeight = 32;
    const auto image = raster.render(c.text, style);
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(image->height, 32);
    EXPECT_GT(image->width, 16);
    int inked = 0;
    // Pixels are four bytes, RGBA, so starting at 3 and stepping by 4 visits just the alpha
    // values. Each pixel more than half opaque adds one, which tells drawn glyphs from a picture
    // that is merely the right size.
    for (std::size_t i = 3; i < image->rgba.size(); i += 4) {
        inked += image->rgba[i] > 128;
    }
    EXPECT_GT(inked, 20) << c.what;
}

// The last argument turns the what field into the test name, as in
// Scripts/ScriptFaces.EachScriptGoesToItsFace/Thai. Those names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptFaces,
    ::testing::Values(ScriptCase{"Latin", "Igraj", "NotoSans-Regular"},
                      ScriptCase{"Cyrillic", "Играј", "NotoSans-Regular"},
                      ScriptCase{"Greek", "Παίξε", "NotoSans-Regular"},
                      ScriptCase{"Vietnamese", "Chơi ngay", "NotoSans-Regular"},
                      ScriptCase{"Arabic", "العب الآن", "NotoSansArabic-Regular"},
                      ScriptCase{"Thai", "เล่นเลย", "NotoSansThai-Regular"},
                      ScriptCase{"Korean", "지금 플레이", "NotoSansCJK-Regular"},
                      ScriptCase{"Chinese", "现在玩", "NotoSansCJK-Regular"}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(TextRasterizer, MixedScriptsInOneLineAreAllDrawn) {
    platform::TextRasterizer raster(sharedFonts());
    platform::TextStyle style;
    style.lineHeight = 24;
    const int latin = raster.measure(platform::decodeUtf8("Photo"), 24);
    const int mixed = raster.measure(platform::decodeUtf8("Photo 照片 ภาพ"), 24);
    // Both strings begin with "Photo", so the difference is the width of two spaces, two Chinese
    // characters and the Thai word.
    EXPECT_GT(mixed, latin + 40) << "the Chinese and Thai parts take room too";
}

TEST(TextRasterizer, LinesBreakAtNewlinesAndWrapAtTheWidth) {
    platform::TextRasterizer raster(sharedFonts());
    platform::TextStyle style;
    style.lineHeight = 20;
    EXPECT_EQ(raster.render("one\ntwo", style)->height, 40);
    style.wrapWidth = 60;
    const auto wrapped = raster.render("many words that do not fit", style);
    // At 20 pixels a line, 60 means the text was broken into at least three lines.
    EXPECT_GE(wrapped->height, 60);
    EXPECT_LE(wrapped->width, 60 + 20) << "no line much wider than the box (one long word may be)";
}

TEST(TextRasterizer, InvisibleCharactersAndEmptyTextsDrawNothing) {
    platform::TextRasterizer raster(sharedFonts());
    platform::TextStyle style;
    EXPECT_EQ(raster.render("", style), nullptr);
    // Not an empty string: it decodes to two characters, but neither leaves any ink, so the result
    // is still null.
    EXPECT_EQ(raster.render("\xE2\x80\x8F\xEF\xBB\xBF", style), nullptr); // RLM, BOM
    style.lineHeight = 0;
    EXPECT_EQ(raster.render("text", style), nullptr);
}

TEST(TextRasterizer, AnEndlessTextMakesABoundedPicture) {
    platform::TextRasterizer raster(sharedFonts());
    platform::TextStyle style;
    style.lineHeight = 200;
    // Staying within 8192 would leave each W under 3 pixels, far too little at a line height of
    // 200, so the limit must come into play.
    const auto image = raster.render(std::string(3000, 'W'), style);
    ASSERT_NE(image, nullptr);
    EXPECT_LE(image->width, 8192);
    std::string lines;
    for (int i = 0; i < 100; ++i) {
        lines += "line\n";
    }
    // Unlimited, 100 lines of 200 pixels would be 20000 high, more than twice the bound.
    EXPECT_LE(raster.render(lines, style)->height, 8192);
}

TEST(TextRasterizer, SameTextIsRasterisedOnce) {
    platform::TextRasterizer raster(sharedFonts());
    platform::TextStyle style;
    for (int i = 0; i < 5; ++i) {
        raster.render("Score", style);
        // Ending the frame between calls shows that a picture still in use is kept from one frame
        // to the next, not just within one.
        raster.endFrame();
    }
    EXPECT_EQ(raster.rendered(), 1u);
    style.lineHeight = 30;
    raster.render("Score", style);
    EXPECT_EQ(raster.rendered(), 2u) << "another size is another picture";
}

struct Utf8Case {
    const char* bytes;
    std::u32string expected;
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

// Decoding goes on after a bad byte. In the rejected cases each bad byte gives its own U+FFFD: C0
// AF gives two, ED A0 80 gives three, and FF followed by "a" gives one and then the "a".
TEST_P(Utf8, DecodesOrReplaces) {
    EXPECT_EQ(platform::decodeUtf8(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    ::testing::Values(Utf8Case{"a\xC3\xA9", U"a\u00e9"}, Utf8Case{"\xE2\x82\xAC", U"\u20ac"},
                      Utf8Case{"\xF0\x9F\x98\x80", U"\U0001F600"},
                      Utf8Case{"\xC3", U"\ufffd"},                     // cut short
                      Utf8Case{"\xC0\xAF", U"\ufffd\ufffd"},           // overlong
                      Utf8Case{"\xED\xA0\x80", U"\ufffd\ufffd\ufffd"}, // a surrogate
                      Utf8Case{"\xFF"
                               "a",
                               U"\ufffda"}));

} // namespace
} // namespace rendertest
