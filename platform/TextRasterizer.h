#pragma once

// Turns texts into pictures: white glyphs whose coverage is the alpha channel (the renderer tints
// them with the text's colour), at the pixel size the text has on screen. Each character is drawn
// with the first face of the FontChain that has it, so mixed scripts come out whole. In reading
// order (interface texts) a line that starts with Arabic lays its runs out from the right;
// otherwise (3D texts) runs go left to right as stored, an Arabic run standing in the order its
// letters are seen (the game stores the Arabic of 3D texts reversed). Either way Arabic runs are
// shaped right to left, so their letters join.
// Lines break at "\n" and, with a wrap width, between words (and between any two CJK
// characters); a wrapped paragraph's lines are balanced: as many lines as filling each one would
// give, at the narrowest width that needs no more, so no line is left with a lone last word.
// Pictures are cached by text and style: a text is drawn again only when it changes or is not shown
// for a while.

#include "engine/Image.h"
#include "engine/TextAnchor.h"
#include "platform/FontChain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct TextStyle {
    int lineHeight = 16;   // pixels
    float lineSpacing = 1; // lines advance by lineHeight * lineSpacing
    engine::TextAlignment alignment = engine::TextAlignment::Left;
    int wrapWidth = 0; // pixels; 0: no wrapping
    // True: right-to-left scripts are laid out in reading order (interface texts).
    // False: runs left to right in the order stored, an Arabic run's letters stored in the order
    // they are seen (3D texts, whose Arabic the game stores reversed) and joined all the same.
    bool readingOrder = true;
};

class TextRasterizer {
public:
    explicit TextRasterizer(std::shared_ptr<FontChain> fonts);

    // nullptr for a text that draws nothing (empty, blanks only, or a zero size).
    std::shared_ptr<const engine::Image> render(std::string_view text, const TextStyle& style);
    // The lines render() draws the text in.
    std::vector<std::string> lines(std::string_view text, const TextStyle& style);
    // Width in pixels of one line of text as render() would lay it out.
    int measure(std::u32string_view line, int lineHeight, bool readingOrder = true);
    struct Size {
        int width = 0, height = 0;
    };
    // The size in pixels of the picture render() would make ({0, 0} for one that draws nothing).
    Size blockSize(std::string_view text, const TextStyle& style);
    // The largest line height, no larger than style.lineHeight and at least 1, at which the text
    // laid out as render() would (wrapping at style.wrapWidth) is no wider than boxWidth and no
    // higher than boxHeight pixels; 1 when even that does not fit. Remembered like pictures.
    int fitLineHeight(std::string_view text, const TextStyle& style, int boxWidth, int boxHeight);

    // Forgets pictures not asked for during the last few frames; call once a frame.
    void endFrame();
    std::size_t cachedTexts() const { return cache_.size(); }
    std::uint64_t rendered() const { return rendered_; }
    FontChain& fonts() { return *fonts_; }

private:
    struct Run {
        std::size_t face = 0;
        std::u32string text;
    };
    struct Entry {
        std::shared_ptr<const engine::Image> image;
        std::uint64_t lastUsed = 0;
    };

    struct Fit {
        int lineHeight = 0;
        std::uint64_t lastUsed = 0;
    };

    // Breaks the text into lines and measures them; returns the widest line's width.
    int layout(std::string_view text, const TextStyle& style, std::vector<std::u32string>& lines,
               std::vector<int>& widths);
    std::vector<Run> runsOf(std::u32string_view line, bool readingOrder, bool& rightToLeft);
    std::vector<std::u32string> wrap(std::u32string_view paragraph, const TextStyle& style);
    // Draws one line's coverage into `out` at (x, baseline); returns its width.
    int drawLine(std::u32string_view line, int lineHeight, bool readingOrder, engine::Image* out,
                 int x, int baseline);
    int emSize(int lineHeight) const;

    std::shared_ptr<FontChain> fonts_;
    std::unordered_map<std::string, Entry> cache_;
    std::unordered_map<std::string, Fit> fits_;
    std::uint64_t frame_ = 0;
    std::uint64_t rendered_ = 0;
};

} // namespace platform
