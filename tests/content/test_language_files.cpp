// The 25 language files: present in the build tree as in the sources, in the shape the
// localisation components read (the root element first, one text per child node, at least 30),
// every text there, translated, in its language's script and short enough for its place.

#include "tests/content/ContentFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace content_test {
namespace {

// The writing system a language file must be in. The value picks the code point ranges in
// inScript, and isLetterOfSomeScript walks its own list of these values. A new script therefore
// needs a case in the first and an entry in the second, or its letters would pass unnoticed in the
// files of other languages.
enum class Script { Latin, Cyrillic, Greek, Arabic, Thai, Hangul, Han };

// One parameter of the LanguageFile tests. The code is the file's name without extension and also
// the suffix of the test name, so it must be unique and hold just letters, digits and underscores.
// Empty ownLetters turn off the check for typical letters.
struct Language {
    const char* code;
    Script script;
    // Letters of the language that an English text lacks; at least one shows up in the file.
    const char* ownLetters;
};

// The codes the game knows, with the language each one stands for (see assets/lang/POSITIONS.md).
const Language kLanguages[] = {
    {"local_en", Script::Latin, ""},
    {"local_bl", Script::Cyrillic, "ъщ"},                   // Bulgarian
    {"local_cz", Script::Latin, "ěřůčšž"},                  // Czech
    {"local_de", Script::Latin, "äöüß"},                    // German
    {"local_el", Script::Greek, ""},                        // Greek
    {"local_fr", Script::Latin, "éèàçêâ"},                  // French
    {"local_hr", Script::Latin, "čćđšž"},                   // Croatian
    {"local_hu", Script::Latin, "őűáé"},                    // Hungarian
    {"local_nl", Script::Latin, ""},                        // Dutch
    {"local_pl", Script::Latin, "ąęłńśźż"},                 // Polish
    {"local_ru", Script::Cyrillic, "ыэё"},                  // Russian
    {"local_sr", Script::Cyrillic, "јљњћђ"},                // Serbian
    {"local_sw", Script::Latin, "åäö"},                     // Swedish
    {"local_ar", Script::Arabic, ""},                       // Arabic
    {"local_es", Script::Latin, "ñáéíóú¿¡"},                // Spanish
    {"local_it", Script::Latin, "àèéìòù"},                  // Italian
    {"local_pt", Script::Latin, "ãõçâêé"},                  // Portuguese
    {"local_ro", Script::Latin, "ăâîșț"},                   // Romanian
    {"local_tr", Script::Latin, "çğışöü"},                  // Turkish
    {"local_in", Script::Latin, ""},                        // Indonesian
    {"local_ko", Script::Hangul, ""},                       // Korean
    {"local_ms", Script::Latin, ""},                        // Malay
    {"local_th", Script::Thai, ""},                         // Thai
    {"local_vi", Script::Latin, "ăâđêôơưạảấầếềệịọộờợụủứừ"}, // Vietnamese
    {"local_zh", Script::Han, ""},                          // Chinese (Simplified)
};

// GoogleTest finds this overload by argument-dependent lookup. Without it the parameter would be
// printed as the raw bytes of the struct, pointers included.
void PrintTo(const Language& l, std::ostream* os) {
    *os << l.code;
}

// Words that are spelt the same as in English and are still the right translation.
const std::set<std::string> kSameAsEnglish = {"Volume", "Camera", "No"};

// Positions the scenes read from the file (the play scene's 3D texts, the home dialogs' texts).
const int kReadPositions[] = {0, 1, 5, 6, 7, 9, 10, 11, 17, 27, 28, 29};

// Ranges include both ends. Apart from Latin they are whole Unicode blocks, so signs inside a
// block count as well: the Arabic comma U+060C belongs to Arabic, and in a Latin text it is
// reported as foreign.
bool inScript(char32_t c, Script s) {
    switch (s) {
    // The multiplication sign U+00D7 and the division sign U+00F7 sit among the accented letters
    // and are cut out, so they stay neutral in every language. The last range holds the Vietnamese
    // letters with two marks or a dot below, such as ạ (U+1EA1).
    case Script::Latin:
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
               (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF);
    case Script::Cyrillic:
        return c >= 0x400 && c <= 0x4FF;
    case Script::Greek:
        return (c >= 0x370 && c <= 0x3FF) || (c >= 0x1F00 && c <= 0x1FFF);
    case Script::Arabic:
        return c >= 0x600 && c <= 0x6FF;
    case Script::Thai:
        return c >= 0xE00 && c <= 0xE7F;
    case Script::Hangul:
        // Whole syllables first, then the two blocks of single jamo letters.
        return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) ||
               (c >= 0x3130 && c <= 0x318F);
    // Ideographs only. Chinese punctuation such as the full stop U+3002 lies outside and counts as
    // no letter.
    case Script::Han:
        return c >= 0x4E00 && c <= 0x9FFF;
    }
    return false;
}

// Separates letters from neutral characters. Digits, spaces and ordinary punctuation are in none
// of the ranges, so they give false and are allowed in any language, while a true result obliges
// the caller to check that the script is the right one.
bool isLetterOfSomeScript(char32_t c) {
    for (Script s : {Script::Latin, Script::Cyrillic, Script::Greek, Script::Arabic, Script::Thai,
                     Script::Hangul, Script::Han}) {
        if (inScript(c, s)) {
            return true;
        }
    }
    return false;
}

std::filesystem::path builtFile(const std::string& code) {
    return kResourceDir / "Lokalizacija" / (code + ".xml");
}

std::filesystem::path sourceFile(const std::string& code) {
    return kSourceDir / "assets" / "lang" / (code + ".xml");
}

// The character data inside a node and all its descendants, in document order.
std::string innerText(pugi::xml_node n) {
    // Only these two node types carry text. An element adds what its children hold, and a comment
    // or processing instruction has no children and gives an empty string. For example, a node
    // holding "a", a child element with "b", then "c" gives "abc".
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        return n.value();
    }
    std::string text;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        text += innerText(c);
    }
    return text;
}

// When ok is false, error says why and texts is empty, so callers check ok before they index.
struct Texts {
    bool ok = false;
    std::string error;
    std::vector<std::string> texts;
};

// Reads a language file the way the localisation components do: the document's first node,
// its child nodes in order, the character data inside each.
Texts loadTexts(const std::string& code) {
    Texts t;
    const auto bytes = readFile(builtFile(code));
    if (!bytes) {
        t.error = "missing " + builtFile(code).string();
        return t;
    }
    pugi::xml_document doc;
    // The default flags drop declarations, comments, processing instructions and doctypes. They
    // are kept here so that one standing before the root becomes the first node and is noticed,
    // and one between the texts takes up a position: a comment between "x" and "y" gives three
    // entries, the middle one empty. Text nodes of nothing but blank space are still dropped, so
    // indentation shifts nothing.
    const auto parsed =
        doc.load_buffer(bytes->data(), bytes->size(),
                        pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                            pugi::parse_pi | pugi::parse_doctype);
    if (!parsed) {
        t.error = std::string("not well-formed: ") + parsed.description() + " at byte " +
                  std::to_string(parsed.offset);
        return t;
    }
    const pugi::xml_node first = doc.first_child();
    if (first.type() != pugi::node_element) {
        t.error = "the first node is not the root element";
        return t;
    }
    for (pugi::xml_node n = first.first_child(); n; n = n.next_sibling()) {
        t.texts.push_back(innerText(n));
    }
    t.ok = true;
    return t;
}

// A row of the position table. The length limit is compared with a count of code points, not
// bytes.
struct Position {
    int index = -1;
    std::string english;
    std::size_t maxLength = 0;
};

// A missing file gives an empty table. The length test then has nothing to loop over; the size
// check in PositionTableMatchesTheEnglishFile is the one that reports it.
std::vector<Position> positionTable() {
    std::vector<Position> out;
    const auto doc = readFile(kSourceDir / "assets" / "lang" / "POSITIONS.md");
    if (!doc) {
        return out;
    }
    for (const auto& row : markdownTable(*doc, "Position")) {
        // Cells 0, 4 and 5 are used, so shorter rows are passed over before indexing. In longer
        // rows the first and sixth cells must start with a number, or the conversion throws and
        // the running test fails.
        if (row.size() < 6) {
            continue;
        }
        Position p;
        p.index = std::stoi(row[0]);
        p.english = row[4];
        p.maxLength = static_cast<std::size_t>(std::stoul(row[5]));
        out.push_back(p);
    }
    return out;
}

// Loaded on the first call and kept for the whole run, a failed load included, so each test that
// uses it checks ok first.
const Texts& english() {
    static const Texts t = loadTexts("local_en");
    return t;
}

class LanguageFile : public ::testing::TestWithParam<Language> {};

TEST_P(LanguageFile, IsBuiltAsItsSourceStands) {
    const std::string code = GetParam().code;
    const auto built = readFile(builtFile(code));
    const auto source = readFile(sourceFile(code));
    // The two assertions must come before the comparison, which dereferences both results. The
    // comparison is byte for byte, so even a changed line ending counts as stale.
    ASSERT_TRUE(source) << "no source " << sourceFile(code);
    ASSERT_TRUE(built) << "not in the build tree: " << builtFile(code);
    EXPECT_EQ(*built, *source) << code << ": the built copy is stale";
}

TEST_P(LanguageFile, StartsWithItsRootElementAndIsUtf8) {
    const std::string code = GetParam().code;
    const auto bytes = readFile(builtFile(code));
    ASSERT_TRUE(bytes);
    ASSERT_FALSE(bytes->empty());
    // The raw bytes are checked because the parser skips a byte order mark and blank space before
    // the root, so loadTexts would accept both without a word.
    EXPECT_EQ(bytes->front(), '<')
        << code << ": something (a byte order mark, blank space) comes before the root";
    // Guards the look at the second byte: a file of one byte stops here.
    ASSERT_GE(bytes->size(), 2u);
    EXPECT_NE((*bytes)[1], '?') << code << ": an XML declaration comes first";
    EXPECT_NE((*bytes)[1], '!') << code << ": a comment or doctype comes first";
    EXPECT_TRUE(decodeUtf8(*bytes)) << code << ": not valid UTF-8";
    const Texts t = loadTexts(code);
    EXPECT_TRUE(t.ok) << code << ": " << t.error;
}

TEST_P(LanguageFile, HoldsEveryPositionAsAnElementWithText) {
    const std::string code = GetParam().code;
    const auto bytes = readFile(builtFile(code));
    ASSERT_TRUE(bytes);
    pugi::xml_document doc;
    // Parsed anew because loadTexts keeps only strings, and a stray text or comment can be told
    // from an element only by its node type.
    ASSERT_TRUE(
        doc.load_buffer(bytes->data(), bytes->size(), pugi::parse_default | pugi::parse_comments));
    int index = 0;
    for (pugi::xml_node n = doc.document_element().first_child(); n;
         n = n.next_sibling(), ++index) {
        EXPECT_EQ(n.type(), pugi::node_element)
            << code << ": child node " << index
            << " is no element (stray text or a comment shifts every position)";
    }
    const Texts t = loadTexts(code);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_GE(t.texts.size(), 30u) << code;
    ASSERT_TRUE(english().ok);
    EXPECT_EQ(t.texts.size(), english().texts.size())
        << code << ": not the same positions as English";
    // Failures here don't stop the loop, so one run lists every bad position of the file.
    for (std::size_t i = 0; i < t.texts.size(); ++i) {
        EXPECT_FALSE(trim(t.texts[i]).empty()) << code << ": position " << i << " is empty";
        EXPECT_EQ(trim(t.texts[i]), t.texts[i])
            << code << ": position " << i << " has blank space around it";
        EXPECT_EQ(t.texts[i].find('\n'), std::string::npos)
            << code << ": position " << i << " spans lines";
    }
    // The highest position read is 29, which agrees with the minimum of 30 texts above.
    for (int p : kReadPositions) {
        ASSERT_LT(static_cast<std::size_t>(p), t.texts.size())
            << code << ": position " << p << " is read by a scene";
    }
}

TEST_P(LanguageFile, IsTranslated) {
    const Language lang = GetParam();
    if (std::string(lang.code) == "local_en") {
        return; // English is the reference the others are compared with
    }
    const Texts t = loadTexts(lang.code);
    ASSERT_TRUE(t.ok && english().ok);
    // Bounded by the shorter list so that a file with missing positions can't be read past its
    // end; the difference in count is reported by HoldsEveryPositionAsAnElementWithText.
    for (std::size_t i = 0; i < std::min(t.texts.size(), english().texts.size()); ++i) {
        if (t.texts[i] == english().texts[i]) {
            EXPECT_TRUE(kSameAsEnglish.count(t.texts[i]))
                << lang.code << ": position " << i << " is still English: \"" << t.texts[i] << "\"";
        }
    }
}

TEST_P(LanguageFile, IsWrittenInItsOwnScript) {
    const Language lang = GetParam();
    const Texts t = loadTexts(lang.code);
    ASSERT_TRUE(t.ok) << t.error;
    // Gathers the whole file, since the language's own letters need to turn up somewhere in it,
    // not in each text.
    std::u32string all;
    for (std::size_t i = 0; i < t.texts.size(); ++i) {
        const auto cps = decodeUtf8(t.texts[i]);
        ASSERT_TRUE(cps) << lang.code << ": position " << i;
        all += *cps;
        // Set by the first letter of the expected script. A text of digits or punctuation alone
        // leaves it false and fails below.
        bool own = false;
        for (char32_t c : *cps) {
            own = own || inScript(c, lang.script);
            if (isLetterOfSomeScript(c)) {
                EXPECT_TRUE(inScript(c, lang.script))
                    << lang.code << ": position " << i << " mixes in a letter of another script (U+"
                    << std::hex << static_cast<unsigned>(c) << std::dec << ")";
            }
            // Covers tabs and line breaks, delete, the C1 controls and the byte order mark. The
            // no-break space U+00A0 is the first character after the gap and is allowed.
            EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF)
                << lang.code << ": position " << i << " holds a control character";
            // composed letters (NFC): a letter followed by a combining accent draws the accent
            // as a separate glyph in fonts without mark positioning
            EXPECT_FALSE(c >= 0x300 && c <= 0x36F)
                << lang.code << ": position " << i
                << " holds a combining accent; write the composed letter";
        }
        EXPECT_TRUE(own) << lang.code << ": position " << i << " has no letter of its script";
    }
    const auto letters = decodeUtf8(lang.ownLetters);
    ASSERT_TRUE(letters);
    if (!letters->empty()) {
        // One letter out of the list is enough, and case matters: a capital doesn't count for the
        // small letter listed.
        const bool found = std::any_of(letters->begin(), letters->end(), [&](char32_t c) {
            return all.find(c) != std::u32string::npos;
        });
        EXPECT_TRUE(found) << lang.code << ": none of the language's own letters appears ("
                           << lang.ownLetters << ")";
    }
}

TEST_P(LanguageFile, FitsTheMaximumLengths) {
    const Language lang = GetParam();
    const Texts t = loadTexts(lang.code);
    ASSERT_TRUE(t.ok) << t.error;
    for (const Position& p : positionTable()) {
        // An index of -1 becomes a huge number in the cast and fails here too, so the lookup below
        // stays in range.
        ASSERT_LT(static_cast<std::size_t>(p.index), t.texts.size());
        const auto cps = decodeUtf8(t.texts[static_cast<std::size_t>(p.index)]);
        ASSERT_TRUE(cps);
        // Length is counted in code points: "ěř" is 2, though it takes 4 bytes. A text exactly at
        // the limit passes.
        EXPECT_LE(cps->size(), p.maxLength)
            << lang.code << ": position " << p.index << " \""
            << t.texts[static_cast<std::size_t>(p.index)] << "\" is too long";
    }
}

// Gives names such as AllLanguages/LanguageFile.IsTranslated/local_de instead of a running number,
// so one language can be picked with a filter.
std::string languageName(const ::testing::TestParamInfo<Language>& param) {
    return param.param.code;
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageFile, ::testing::ValuesIn(kLanguages), languageName);

TEST(LanguageFiles, SourcesAreExactlyTheKnownCodes) {
    std::set<std::string> known;
    for (const Language& l : kLanguages) {
        known.insert(l.code);
    }
    std::set<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(kSourceDir / "assets" / "lang")) {
        if (e.path().extension() == ".xml") {
            found.insert(e.path().stem().string());
        }
    }
    // Comparing sets finds both a file without an entry in kLanguages and an entry without a file.
    // Other files in the folder, such as the position table, were passed over by extension.
    EXPECT_EQ(found, known);
    EXPECT_EQ(known.size(), 25u);
}

TEST(LanguageFiles, PositionTableMatchesTheEnglishFile) {
    const auto table = positionTable();
    ASSERT_TRUE(english().ok) << english().error;
    // Must stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(table.size(), english().texts.size()) << "POSITIONS.md needs one row per position";
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].index, static_cast<int>(i)) << "rows out of order";
        EXPECT_EQ(table[i].english, english().texts[i]) << "position " << i;
        EXPECT_GT(table[i].maxLength, 0u) << "position " << i;
    }
}

TEST(LanguageFiles, ArabicTextsAreNotReversedInTheFile) {
    // The play scene reverses the Arabic 3D texts itself; a file written reversed would show
    // them backwards. Logical order puts the article "ال" at the start of a word, never "لا" at
    // its end before a space or the end of the text.
    const Texts t = loadTexts("local_ar");
    ASSERT_TRUE(t.ok) << t.error;
    int articleFirst = 0;
    int articleLast = 0;
    for (const auto& s : t.texts) {
        const auto cps = decodeUtf8(s);
        ASSERT_TRUE(cps);
        // Looks at pairs of neighbouring letters. Writing the bound as i + 1 keeps an empty text
        // from wrapping below zero.
        for (std::size_t i = 0; i + 1 < cps->size(); ++i) {
            // The first half of each condition guards the lookup in the second, at the start and
            // at the end of the text. For the letters 627 644 635 648 62A, i = 0 counts as an
            // article at the start; the same word reversed ends in 644 627 and counts at i = 3,
            // where i + 2 equals the size of 5.
            const bool wordStart = i == 0 || (*cps)[i - 1] == U' ';
            const bool wordEnd = i + 2 == cps->size() || (*cps)[i + 2] == U' ';
            if (wordStart && (*cps)[i] == 0x627 && (*cps)[i + 1] == 0x644) {
                ++articleFirst;
            }
            if (wordEnd && (*cps)[i] == 0x644 && (*cps)[i + 1] == 0x627) {
                ++articleLast;
            }
        }
    }
    // A comparison rather than a demand for zero, since a correctly written word may end in lam
    // and alef. With no article found at all, 0 against 0 fails.
    EXPECT_GT(articleFirst, articleLast);
}

} // namespace
} // namespace content_test
