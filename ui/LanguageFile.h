#pragma once

// What both localisation components share: the language file of a code, its texts by position,
// the character-by-character reversal of a UTF-8 text, a text's break into two lines, and the
// order in which a right-to-left text's characters are seen.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Runtime;
class TextAsset;
} // namespace engine

namespace game::jezik {

inline constexpr std::string_view kFolder = "Lokalizacija/";
inline constexpr std::string_view kEnglish = "local_en";
inline constexpr std::string_view kArabic = "local_ar";

// The language code stored in the preferences ("" when missing).
std::string storedCode(engine::Runtime& runtime);

// The text resource "Lokalizacija/<code>", or the English one when there is none.
std::shared_ptr<engine::TextAsset> loadFile(engine::Runtime& runtime, const std::string& code);

// The file of `code` (see loadFile) in `asset` and its texts by position; a file that is no XML
// document is logged and gives no texts.
std::vector<std::string> readTexts(engine::Runtime& runtime, const std::string& code,
                                   std::shared_ptr<engine::TextAsset>& asset);

// The inner texts of the root element's child nodes, in document order. Throws when the text is
// no XML document.
std::vector<std::string> textsByPosition(std::string_view xml, std::string_view what);

// The text with its characters (UTF-8 code points) in the opposite order. A byte that starts no
// valid sequence counts as one character of its own, so no sequence is ever split.
std::string reversedByCharacter(std::string_view text);
// Each line (split at "\n") reversed by character, the lines in their order: a 3D text of
// several lines read from the right.
std::string reversedByLine(std::string_view text);
// The text in two lines, broken at the space that parts its characters most evenly (never before
// a colon, semicolon, question or exclamation mark); a text without such a space stays one line.
std::string twoBalancedLines(std::string_view text);

// A right-to-left text (logical order) in the order its characters are seen from the left, for
// the 3D texts, which lay characters out left to right as stored: each line (split at "\n", the
// lines in their order) with its characters reversed, except that a number or a Latin run ("1.0",
// "12:30", "Wi-Fi", "Velvetine Games") keeps its own order, as it reads left to right inside the
// text. Blanks and punctuation join such a run only between two of its characters. Malformed
// bytes are characters of their own, as in reversedByCharacter.
std::string visualOrder(std::string_view text);

} // namespace game::jezik
