/*
 * Turns a language code into a list of texts and rearranges such texts for display. Loading goes
 * from the code through the file lookup to the XML parse; a missing file or a standard exception
 * from the parse ends in an empty list. The rearranging functions keep no state between calls:
 * they walk the text by UTF-8 character instead of by byte and return a new string. Order matters
 * when a caller combines them, because visualOrder works within the lines it is given, so a line
 * break has to be in place before it.
 */
#include "ui/LanguageFile.h"

#include "core/PrefKeys.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/TextAsset.h"
#include "engine/Utf8.h"
#include "engine/XmlDocument.h"

#include <algorithm>
#include <exception>

namespace game::jezik {

std::string storedCode(engine::Runtime& runtime) {
    return runtime.prefs().getString(prefkey::kLanguage, "");
}

std::shared_ptr<engine::TextAsset> loadFile(engine::Runtime& runtime, const std::string& code) {
    auto& resources = runtime.resources();
    // An empty code would name the folder itself; it has no file of its own.
    if (!code.empty())
        if (auto asset = resources.loadText(std::string(kFolder) + code))
            return asset;
    // This result can be null too, when the English file does not load either; readTexts tests for
    // that.
    return resources.loadText(std::string(kFolder) + std::string(kEnglish));
}

std::vector<std::string> textsByPosition(std::string_view xml, std::string_view what) {
    const auto doc = engine::XmlDocument::fromText(xml, what);
    // The files open with their root element; a declaration before it (which the files must
    // not have) would otherwise hide every text.
    engine::XmlNode first = doc.firstNode();
    if (!first || !first.isElement())
        first = doc.root();
    std::vector<std::string> out;
    if (!first)
        return out;
    // Every child node adds an entry, even one whose text is empty: callers address texts by
    // index, so a skipped node would shift all that follow.
    for (const auto& node : first.childNodes())
        out.push_back(node.innerText());
    return out;
}

std::vector<std::string> readTexts(engine::Runtime& runtime, const std::string& code,
                                   std::shared_ptr<engine::TextAsset>& asset) {
    // Set before the parse, so the caller holds the loaded file even when its texts cannot be
    // read.
    asset = loadFile(runtime, code);
    if (!asset)
        return {};
    try {
        return textsByPosition(asset->text(), std::string(kFolder) + asset->name());
    } catch (const std::exception& e) {
        runtime.log().error(e.what());
        return {};
    }
}

namespace {

// The pieces are views into the caller's text and must not outlive it. The minimum step of one
// byte keeps the loop moving where no sequence length is found.
std::vector<std::string_view> charactersOf(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::max<std::size_t>(1, engine::utf8SequenceLength(text, i));
        characters.push_back(text.substr(i, n));
        i += n;
    }
    return characters;
}

// Digits (European, Arabic-Indic and Eastern Arabic-Indic) and letters of the left-to-right
// scripts the game writes: Latin (with its accents), Greek, Cyrillic.
bool readsLeftToRight(std::string_view character) {
    const std::u32string c = engine::decodeUtf8(character);
    if (c.size() != 1)
        return false;
    const char32_t u = c[0];
    // 0xd7 and 0xf7 are the multiplication and division signs, which lie among the accented Latin
    // letters but are no letters.
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
           (u >= 0xc0 && u <= 0x24f && u != 0xd7 && u != 0xf7) || (u >= 0x370 && u <= 0x52f) ||
           (u >= 0x660 && u <= 0x669) || (u >= 0x6f0 && u <= 0x6f9) || (u >= 0x1e00 && u <= 0x1eff);
}

// Blanks and the punctuation that stays inside a number or a Latin phrase.
bool joinsALeftToRightRun(std::string_view character) {
    return character.size() == 1 &&
           std::string_view(" .,:-/'+%").find(character[0]) != std::string_view::npos;
}

} // namespace

namespace {

std::string lineInVisualOrder(std::string_view text) {
    const std::vector<std::string_view> characters = charactersOf(text);
    const std::size_t n = characters.size();
    // Marks the characters of left-to-right runs: their own characters, and the joining ones
    // that stand between two of them.
    std::vector<bool> inRun(n, false);
    for (std::size_t i = 0; i < n; ++i)
        inRun[i] = readsLeftToRight(characters[i]);
    for (std::size_t i = 0; i < n;) {
        if (inRun[i] || !joinsALeftToRightRun(characters[i])) {
            ++i;
            continue;
        }
        // In "12:30" the colon has run characters on both sides and is marked, so the five stay
        // together. In "12." the scan ends at the end of the text, so the full stop stays outside
        // the run.
        std::size_t j = i;
        while (j < n && !inRun[j] && joinsALeftToRightRun(characters[j]))
            ++j;
        if (i > 0 && inRun[i - 1] && j < n && inRun[j])
            std::fill(inRun.begin() + static_cast<std::ptrdiff_t>(i),
                      inRun.begin() + static_cast<std::ptrdiff_t>(j), true);
        i = j;
    }
    // Runs in the opposite order, each left-to-right run in its own order, every other character
    // reversed.
    std::string out;
    out.reserve(text.size());
    // Walks from the last character to the first. With X and Y for Arabic letters, "XY 12" first
    // gives the run "12" whole, then the blank, Y and X: "12 YX".
    for (std::size_t end = n; end > 0;) {
        if (!inRun[end - 1]) {
            out.append(characters[--end]);
            continue;
        }
        std::size_t start = end;
        while (start > 0 && inRun[start - 1])
            --start;
        for (std::size_t k = start; k < end; ++k)
            out.append(characters[k]);
        end = start;
    }
    return out;
}

} // namespace

std::string visualOrder(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // On the last line `end` is npos and substr cuts the length at the end of the text. A
        // closing line break is kept, followed by an empty line.
        out += lineInVisualOrder(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return out;
        out += '\n';
        start = end + 1;
    }
}

// Numbers are turned as well, unlike in visualOrder: "12" becomes "21".
std::string reversedByCharacter(std::string_view text) {
    const std::vector<std::string_view> characters = charactersOf(text);
    std::string out;
    out.reserve(text.size());
    for (auto it = characters.rbegin(); it != characters.rend(); ++it)
        out.append(*it);
    return out;
}

std::string reversedByLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        out += reversedByCharacter(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return out;
        out += '\n';
        start = end + 1;
    }
}

std::string twoBalancedLines(std::string_view text) {
    // Balance is measured in characters, so a two-byte letter weighs as much as a one-byte one.
    std::vector<std::size_t> starts; // byte offset of each character
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        i += std::max<std::size_t>(1, engine::utf8SequenceLength(text, i));
    }
    const std::size_t count = starts.size();
    std::size_t best = std::string_view::npos;
    // Larger than any real imbalance, so the first space that qualifies is taken.
    std::size_t bestImbalance = count;
    // The first and last characters are left out, so neither line can be empty.
    for (std::size_t k = 1; k + 1 < count; ++k) {
        if (text[starts[k]] != ' ' ||
            std::string_view(":;?!").find(text[starts[k + 1]]) != std::string_view::npos)
            continue;
        // The space itself belongs to neither side. "aa bbb cc" has 9 characters: the space at 2
        // gives 2 and 6, the one at 6 gives 6 and 2. Both differ by 4, and the strict comparison
        // keeps the earlier.
        const std::size_t left = k, right = count - k - 1;
        const std::size_t imbalance = left > right ? left - right : right - left;
        if (imbalance < bestImbalance) {
            bestImbalance = imbalance;
            best = starts[k];
        }
    }
    std::string out(text);
    if (best != std::string_view::npos)
        out[best] = '\n';
    return out;
}

} // namespace game::jezik
