// What counts as a character: the one UTF-8 reader that the language files, the text
// rasterizer, the host's call log and the content checks share.

#include "engine/Utf8.h"

#include <gtest/gtest.h>

namespace {

// The name also becomes the test's suffix, where GoogleTest accepts only letters, digits and
// underscores, and it must be unique in the table.
struct Case {
    const char* name;
    std::string bytes;
    std::size_t firstLength; // utf8SequenceLength(bytes, 0)
};

class Utf8Sequences : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8Sequences, LengthAndRoundTrip) {
    const Case& c = GetParam();
    EXPECT_EQ(engine::utf8SequenceLength(c.bytes, 0), c.firstLength);
    const auto strict = engine::decodeUtf8Strict(c.bytes);
    const auto lenient = engine::decodeUtf8(c.bytes);
    // Length 0 marks a malformed start. The strict decoder then gives no result at all, while the
    // lenient one goes on and puts a replacement character first.
    if (c.firstLength == 0) {
        EXPECT_FALSE(strict);
        ASSERT_FALSE(lenient.empty());
        EXPECT_EQ(lenient.front(), U'\uFFFD');
    } else {
        // Asserted, not just expected, because the next lines dereference the result. Encoding
        // must give back the same bytes, and on good input both decoders must agree.
        ASSERT_TRUE(strict);
        EXPECT_EQ(engine::encodeUtf8(*strict), c.bytes);
        EXPECT_EQ(lenient, *strict);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Sequences,
                         ::testing::Values(Case{"ascii", "a", 1}, Case{"two_bytes", "\xC3\xA9", 2},
                                           Case{"arabic", "\xD8\xB9", 2},
                                           Case{"three_bytes", "\xE4\xB8\xAD", 3},
                                           Case{"four_bytes", "\xF0\x9F\x98\x80", 4},
                                           Case{"overlong_two", "\xC0\xAF", 0},
                                           Case{"overlong_three", "\xE0\x80\xAF", 0},
                                           Case{"surrogate", "\xED\xA0\x80", 0},
                                           Case{"past_last_code_point", "\xF4\x90\x80\x80", 0},
                                           Case{"truncated", "\xE4\xB8", 0},
                                           Case{"lone_continuation", "\x80", 0},
                                           Case{"bad_continuation", "\xC3\x28", 0}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Utf8, EachMalformedByteBecomesOneReplacementAndTheRestSurvives) {
    // \xFF is replaced alone and the good pair after it is still read. The cut-off tail \xE4\xB8
    // gives two replacements, one per byte, not one for the whole broken sequence.
    EXPECT_EQ(engine::decodeUtf8("a\xFF\xC3\xA9\xE4\xB8"), U"a\uFFFD\u00E9\uFFFD\uFFFD");
}

} // namespace
