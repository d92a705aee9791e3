/*
 * Lays out UTF-8 text and draws it into pictures of white pixels whose alpha holds the glyphs'
 * coverage. layout() splits the text at newlines, wrap() breaks the paragraphs into lines, and
 * drawLine() shapes each line as runs of one font face. measure() is drawLine() without a picture,
 * so widths and drawing come from the same runs. render() and fitLineHeight() keep their results
 * in caches stamped with the frame counter, which endFrame() advances and uses to drop what has
 * gone unused.
 */
#include "platform/TextRasterizer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// An entry last used in frame 10 survives the endFrame() of frame 70 and is dropped in that of
// frame 71.
constexpr std::uint64_t kKeepFrames = 60;

bool isRightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08ff) || (c >= 0xfb1d && c <= 0xfdff) ||
           (c >= 0xfe70 && c <= 0xfefc);
}

// Strong characters decide a line's direction and open runs by their own face. Digits, spaces and
// ASCII punctuation are neutral and follow their neighbours.
bool isStrong(char32_t c) {
    if (isRightToLeft(c)) {
        return true;
    }
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    // Letters of the other scripts the game shows; punctuation blocks are neutral.
    return !(c >= 0x2000 && c <= 0x2bff) && !(c >= 0x3000 && c <= 0x303f) &&
           !(c >= 0xff00 && c <= 0xff20) && c != 0xa0;
}

bool isNeutral(char32_t c) {
    return !isStrong(c);
}

bool isSpace(char32_t c) {
    return c == ' ' || c == 0xa0 || c == 0x3000 || c == '\t';
}

// Characters between which a line may break without a space (CJK ideographs, kana, Hangul
// syllables are words of their own in this sense).
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef);
}

} // namespace

TextRasterizer::TextRasterizer(std::shared_ptr<FontChain> fonts) : fonts_(std::move(fonts)) {}

int TextRasterizer::emSize(int lineHeight) const {
    // The em is three quarters of the line height, 30 for a line of 40, and never 0, even for a
    // line height of 1.
    return std::max(1, static_cast<int>(std::lround(lineHeight * 0.75)));
}

std::vector<TextRasterizer::Run> TextRasterizer::runsOf(std::u32string_view line, bool readingOrder,
                                                        bool& rightToLeft) {
    rightToLeft = false;
    for (char32_t c : line) {
        // The first strong character decides: in "12 abc" the digits are passed over and the "a"
        // makes the line left to right. A line without strong characters, or one not in reading
        // order, stays left to right.
        if (readingOrder && isStrong(c)) {
            rightToLeft = isRightToLeft(c);
            break;
        }
    }
    std::vector<Run> runs;
    for (char32_t c : line) {
        if (FontChain::needsNoGlyph(c)) {
            continue;
        }
        const auto face = fonts_->faceFor(c);
        if (!face) {
            continue; // no face has it: leave it out rather than draw a box
        }
        // Neutral characters stay in the current run when its face has them, so a run of
        // Arabic words is shaped as one.
        if (!runs.empty() && isNeutral(c) && fonts_->provides(runs.back().face, c)) {
            runs.back().text.push_back(c);
            continue;
        }
        // Reached by strong characters, and by neutral ones the current run's face lacks. A new
        // run starts only when the face differs, so neighbours with the same face are shaped
        // together.
        if (runs.empty() || runs.back().face != *face) {
            runs.push_back({*face, {}});
        }
        runs.back().text.push_back(c);
    }
    return runs;
}

// Returns how far the pen moved from x. With a null `out` nothing is drawn and the full width is
// returned; with a picture, runs are cut at its right edge, so the result may be smaller than the
// measured width.
int TextRasterizer::drawLine(std::u32string_view line, int lineHeight, bool readingOrder,
                             engine::Image* out, int x, int baseline) {
    bool rtl = false;
    std::vector<Run> runs = runsOf(line, readingOrder, rtl);
    if (rtl) {
        // Runs are drawn from left to right, so in a right-to-left line the run read first must
        // come last. The characters within a run keep their order here.
        std::reverse(runs.begin(), runs.end());
    }
    const int em = emSize(lineHeight);
    int pen = x;
    for (const Run& run : runs) {
        // A right-to-left run is always shaped right to left. Out of reading order (3D texts)
        // its characters are stored in the order they are seen, so it is turned back to reading
        // order first: the letters stay where they were stored, joined as the script joins them.
        const bool rightToLeft = fonts_->faces()[run.face].rightToLeft;
        TTF_Font* font = fonts_->font(run.face, em);
        if (!font) {
            continue;
        }
        std::string utf8 = rightToLeft && !readingOrder
                               ? encodeUtf8(std::u32string(run.text.rbegin(), run.text.rend()))
                               : encodeUtf8(run.text);
        if (!out) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) == 0) {
                pen += w;
            }
            continue;
        }
        // Only what fits in the picture is drawn: a run running past its edge is cut (left to
        // right runs; a right-to-left run is shaped whole and clipped).
        const int room = out->width - pen;
        if (room <= 0) {
            break;
        }
        if (!rightToLeft) {
            int extent = 0, count = 0;
            // Asks how many characters fit in the room left plus one em, and keeps one more, so
            // the cut falls outside the picture. When 100 of 500 characters fit, 101 are rendered
            // instead of a surface for the whole run.
            if (TTF_MeasureUTF8(font, utf8.c_str(), room + em, &extent, &count) == 0 &&
                static_cast<std::size_t>(count) + 1 < run.text.size()) {
                utf8 = encodeUtf8(
                    std::u32string_view(run.text).substr(0, static_cast<std::size_t>(count) + 1));
            }
        }
        SdlSurfacePtr rendered(
            TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
        if (!rendered) {
            continue;
        }
        // In this format the bytes lie as R, G, B, A on little-endian machines, so the fourth byte
        // read below is the alpha.
        SdlSurfacePtr rgba(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ABGR8888, 0));
        if (!rgba) {
            continue;
        }
        // The rendered surface starts at the font's ascent above the baseline, so runs from
        // different faces line up on one baseline.
        const int top = baseline - TTF_FontAscent(font);
        SDL_LockSurface(rgba.get());
        for (int y = 0; y < rgba->h; ++y) {
            const int ty = top + y;
            if (ty < 0 || ty >= out->height) {
                continue;
            }
            const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) +
                              static_cast<std::ptrdiff_t>(y) * rgba->pitch;
            for (int px = 0; px < rgba->w; ++px) {
                const int tx = pen + px;
                if (tx < 0 || tx >= out->width) {
                    continue;
                }
                std::uint8_t* d = out->at(tx, ty);
                // Only alpha is written, as render() has made the colour white already. Taking the
                // larger value keeps the transparent parts of one run's surface from erasing
                // glyphs of another where they overlap.
                d[3] = std::max(d[3], src[px * 4 + 3]);
            }
        }
        SDL_UnlockSurface(rgba.get());
        pen += rgba->w;
    }
    return pen - x;
}

int TextRasterizer::measure(std::u32string_view line, int lineHeight, bool readingOrder) {
    return drawLine(line, lineHeight, readingOrder, nullptr, 0, 0);
}

// Breaks one paragraph into lines of at most wrapWidth, except where a single word is wider than
// that. A wrapWidth of 0 or less means no wrapping.
std::vector<std::u32string> TextRasterizer::wrap(std::u32string_view paragraph,
                                                 const TextStyle& style) {
    const int width = style.wrapWidth;
    std::vector<std::u32string> lines;
    if (width <= 0) {
        lines.emplace_back(paragraph);
        return lines;
    }
    // Break opportunities: after spaces, and around characters that break anywhere.
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : paragraph) {
        if (breaksAnywhere(c)) {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
            words.emplace_back(1, c);
            continue;
        }
        // The space stays at the end of its word, so words joined again give the original text.
        // Spaces at a line's end are trimmed before measuring and do not push a word to the next
        // line.
        word.push_back(c);
        if (isSpace(c)) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    const auto trimmed = [](std::u32string text) {
        while (!text.empty() && isSpace(text.back())) {
            text.pop_back();
        }
        return text;
    };
    // Each line takes as many words as fit in `w`.
    const auto fill = [&](int w) {
        std::vector<std::u32string> out;
        std::u32string current;
        for (const auto& next : words) {
            std::u32string candidate = current + next;
            // The first word of a line is taken whatever its width; a word wider than `w` gets a
            // line of its own and sticks out, rather than leaving an empty line before it.
            if (current.empty() ||
                measure(trimmed(candidate), style.lineHeight, style.readingOrder) <= w) {
                current = std::move(candidate);
                continue;
            }
            out.push_back(trimmed(std::move(current)));
            current = next;
        }
        // Also runs when there are no words, so an empty paragraph yields one empty line and keeps
        // its height in the block.
        out.push_back(trimmed(std::move(current)));
        return out;
    };
    lines = fill(width);
    if (lines.size() < 2) {
        return lines;
    }
    // Balanced lines: the narrowest width that still needs no more lines, so the last line is
    // not left with a word or two ("share / it!") while the others run full.
    int narrowest = 1;
    // The search starts at the widest word: below that width words would stick out without the
    // line count having to rise.
    for (const auto& w : words) {
        narrowest = std::max(narrowest, measure(trimmed(w), style.lineHeight, style.readingOrder));
    }
    int lo = std::min(narrowest, width), hi = width;
    // `hi` is a width known to need no more lines than the first fill. With four words of 40,
    // spaces of 10 and a width of 140, the first fill gives three words and one; the search ends
    // at 90, which gives two and two.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fill(mid).size() <= lines.size()) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    if (hi < width) {
        lines = fill(hi);
    }
    return lines;
}

std::vector<std::string> TextRasterizer::lines(std::string_view text, const TextStyle& style) {
    std::vector<std::u32string> laidOut;
    std::vector<int> widths;
    layout(text, style, laidOut, widths);
    std::vector<std::string> out;
    out.reserve(laidOut.size());
    for (const auto& l : laidOut) {
        out.push_back(encodeUtf8(l));
    }
    return out;
}

// Fills `lines` and `widths` side by side, one width for each line, and returns the largest.
// Earlier contents of both are dropped.
int TextRasterizer::layout(std::string_view text, const TextStyle& style,
                           std::vector<std::u32string>& lines, std::vector<int>& widths) {
    // Lines: "\n" breaks (a "\r" before it is dropped), then wrapping.
    lines.clear();
    widths.clear();
    const std::u32string all = decodeUtf8(text);
    std::u32string paragraph;
    auto flush = [&] {
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.pop_back();
        }
        for (auto& l : wrap(paragraph, style)) {
            lines.push_back(std::move(l));
        }
        paragraph.clear();
    };
    for (char32_t c : all) {
        if (c == '\n') {
            flush();
        } else {
            paragraph.push_back(c);
        }
    }
    // The last paragraph has no newline after it. Text ending in a newline thus gets an empty last
    // line: "a\n" makes two lines.
    flush();
    int maxWidth = 0;
    for (const auto& l : lines) {
        widths.push_back(measure(l, style.lineHeight, style.readingOrder));
        maxWidth = std::max(maxWidth, widths.back());
    }
    return maxWidth;
}

TextRasterizer::Size TextRasterizer::blockSize(std::string_view text, const TextStyle& style) {
    if (style.lineHeight <= 0 || text.empty() || style.lineHeight > 4096) {
        return {};
    }
    std::vector<std::u32string> lines;
    std::vector<int> widths;
    const int width = layout(text, style, lines, widths);
    if (width <= 0) {
        return {};
    }
    const int advance =
        std::max(1, static_cast<int>(std::lround(style.lineHeight * style.lineSpacing)));
    // The last line counts with its full height, not its advance: three lines of 40 at spacing 1.2
    // have an advance of 48 and make 2 * 48 + 40 = 136. layout() yields at least one line, so the
    // subtraction does not wrap round.
    return {width, advance * static_cast<int>(lines.size() - 1) + style.lineHeight};
}

// Returns the style's own line height when the text fits the box with it, otherwise the largest
// smaller one the search finds. The answer is cached because each size tried means a full layout.
int TextRasterizer::fitLineHeight(std::string_view text, const TextStyle& style, int boxWidth,
                                  int boxHeight) {
    if (style.lineHeight <= 1 || text.empty()) {
        return style.lineHeight;
    }
    std::string key(text);
    key += '\x1f';
    // The key holds what the answer depends on: text, sizes, spacing, wrapping, order and box.
    // Alignment is left out because it moves lines without changing the block's size. A new style
    // field that affects layout must be added here and in render().
    key += std::to_string(style.lineHeight) + ':' +
           std::to_string(std::lround(style.lineSpacing * 1000)) + ':' +
           std::to_string(style.wrapWidth) + (style.readingOrder ? ":r:" : ":s:") +
           std::to_string(boxWidth) + 'x' + std::to_string(boxHeight);
    if (auto it = fits_.find(key); it != fits_.end()) {
        it->second.lastUsed = frame_;
        return it->second.lineHeight;
    }
    auto fits = [&](int lineHeight) {
        TextStyle s = style;
        // Only the line height changes; the wrap width stays, so smaller text may also need fewer
        // lines.
        s.lineHeight = lineHeight;
        const Size size = blockSize(text, s);
        return size.width <= boxWidth && size.height <= boxHeight;
    };
    int best = style.lineHeight;
    if (!fits(best)) {
        // The largest size that fits, found by halving the range; 1 when none does.
        int lo = 1, hi = style.lineHeight - 1;
        best = 1;
        // Asked for 40 when 25 is the largest that fits, this tries 20 (fits), 30 (no), 25 (fits),
        // 27 and 26 (no) and returns 25.
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            if (fits(mid)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    fits_.emplace(std::move(key), Fit{best, frame_});
    return best;
}

// Null means there is nothing to draw: empty text, a line height outside 1 to 4096, or no line
// with any width. The picture is shared with the cache, hence const.
std::shared_ptr<const engine::Image> TextRasterizer::render(std::string_view text,
                                                            const TextStyle& style) {
    if (style.lineHeight <= 0 || text.empty() || style.lineHeight > 4096) {
        return nullptr;
    }
    std::string key(text);
    key += '\x1f';
    key += std::to_string(style.lineHeight) + ':' +
           std::to_string(std::lround(style.lineSpacing * 1000)) + ':' +
           std::to_string(static_cast<int>(style.alignment)) + ':' +
           std::to_string(style.wrapWidth) + (style.readingOrder ? ":r" : ":s");
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.image;
    }

    std::vector<std::u32string> lines;
    std::vector<int> widths;
    const int maxWidth = layout(text, style, lines, widths);
    std::shared_ptr<const engine::Image> result;
    if (maxWidth > 0) {
        const int advance =
            std::max(1, static_cast<int>(std::lround(style.lineHeight * style.lineSpacing)));
        // A picture no larger than kMaxSide a side: what lies beyond is cut off.
        constexpr std::int64_t kMaxSide = 8192;
        // Worked out in 64 bits and capped before the cast, so many lines cannot overflow an int.
        const int height = static_cast<int>(
            std::min<std::int64_t>(kMaxSide, static_cast<std::int64_t>(advance) *
                                                     static_cast<std::int64_t>(lines.size() - 1) +
                                                 style.lineHeight));
        const int width = static_cast<int>(std::min<std::int64_t>(kMaxSide, maxWidth));
        auto image = std::make_shared<engine::Image>(width, height);
        for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
            // White goes everywhere, also where alpha stays 0, since drawLine() writes nothing but
            // alpha.
            image->rgba[i] = image->rgba[i + 1] = image->rgba[i + 2] = 255;
        }
        const int em = emSize(style.lineHeight);
        // The baseline sits where the face's ascent puts it within a line box of lineHeight.
        const int ascent = static_cast<int>(std::lround(em * 1.07));
        // For a line height of 40 the em is 30, the ascent 32 and the face's box 41, so lead is -1
        // / 2 = 0 and the first baseline lies at row 32.
        const int lead = (style.lineHeight - static_cast<int>(std::lround(em * 1.36))) / 2;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int x = 0;
            if (style.alignment == engine::TextAlignment::Center) {
                // When the width was capped, x may be negative; drawLine() then clips the line at
                // the left edge as well.
                x = (width - widths[i]) / 2;
            } else if (style.alignment == engine::TextAlignment::Right) {
                x = width - widths[i];
            }
            drawLine(lines[i], style.lineHeight, style.readingOrder, image.get(), x,
                     static_cast<int>(i) * advance + lead + ascent);
        }
        result = std::move(image);
        ++rendered_;
    }
    // A null result is stored too, so text without drawable glyphs is not laid out again in each
    // frame.
    cache_.emplace(std::move(key), Entry{result, frame_});
    return result;
}

// Meant to run once at the end of a frame: without it nothing ages and both caches keep growing.
// Dropping an entry leaves a picture alive for whoever still holds its pointer.
void TextRasterizer::endFrame() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        it = frame_ - it->second.lastUsed > kKeepFrames ? cache_.erase(it) : std::next(it);
    }
    for (auto it = fits_.begin(); it != fits_.end();) {
        it = frame_ - it->second.lastUsed > kKeepFrames ? fits_.erase(it) : std::next(it);
    }
    // Advanced after the sweeps, so entries used in the frame just ended count as age 0 in them.
    ++frame_;
}

} // namespace platform
