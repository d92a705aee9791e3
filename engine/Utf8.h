#pragma once

// UTF-8, read and written in one place: the language files, the text rasterizer, the host's call
// log and the content checks all agree on what a character is. Overlong forms, surrogates and
// values past U+10FFFF are malformed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Length of the well-formed UTF-8 sequence starting at text[i] (1 to 4), or 0 when none starts
// there.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);

// The code points of `text`; each byte that starts no well-formed sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// The code points of `text`, or nothing when any of it is malformed.
std::optional<std::u32string> decodeUtf8Strict(std::string_view text);

std::string encodeUtf8(std::u32string_view text);

} // namespace engine
