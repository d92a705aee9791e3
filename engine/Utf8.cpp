/*
 * Converts between UTF-8 bytes and code points. Both decoders ask utf8SequenceLength whether a
 * sequence is well formed before codePoint assembles its bits unchecked; they differ in whether a
 * malformed byte is replaced or fails the whole text. encodeUtf8 picks the byte count from each
 * value's range.
 */
#include "engine/Utf8.h"

namespace engine {

namespace {

// The code point of the sequence of length n at text[i], which utf8SequenceLength accepted.
char32_t codePoint(std::string_view text, std::size_t i, std::size_t n) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // Indexed by sequence length, to strip the marker bits from the lead byte. E2 82 AC has n = 3:
    // 0xE2 & 0x0F is 2, then 0x02 and 0x2C are shifted in, giving 0x20AC.
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = byte(0) & kLeadMask[n];
    for (std::size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (byte(k) & 0x3F);
    return cp;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    if (i >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    if (lead < 0x80)
        return 1;
    // C0 and C1 could begin only overlong forms, so the range starts at C2.
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    else
        return 0;
    // Must come before the loop, which reads up to text[i + n - 1].
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    const char32_t cp = codePoint(text, i, n);
    // Catches what the lead byte cannot show: E0 80 80 has a valid pattern but decodes to 0, which
    // is below 0x800 and so overlong.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8SequenceLength(text, i);
        if (n == 0) {
            out.push_back(0xFFFD);
            // Skipping a single byte keeps a good character after a broken lead: E2 41 becomes
            // U+FFFD and then 'A'.
            ++i;
        } else {
            out.push_back(codePoint(text, i, n));
            i += n;
        }
    }
    return out;
}

std::optional<std::u32string> decodeUtf8Strict(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8SequenceLength(text, i);
        if (n == 0)
            return std::nullopt;
        out.push_back(codePoint(text, i, n));
        i += n;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // 0xE9 becomes C3 A9: the upper bits (3) go into the lead, the low six (0x29) into the
            // continuation byte.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace engine
