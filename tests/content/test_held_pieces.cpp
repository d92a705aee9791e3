// Things held in a hand ("Dodaci") sit in the hand of every character: each one overlaps the hand
// along a stretch of its outline (a handle, strap or stem going into the fist and out again, not
// a piece that only brushes it) and leaves the fist itself to show, so the fingers close over
// what they hold. All characters share the body
// canvas, so the hands are found in each character's own body picture.

#include "tests/content/png_image.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace art_test {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(DRESSUP_ASSET_DIR) / "Resources";
constexpr int kElements = 12;
constexpr int kOpaque = 128;
constexpr int kBelowWrist = 706; // the hand proper, whose share hidden by the piece is measured

struct Box {
    int x0, y0, x1, y1; // x1, y1 exclusive
};
// Where the hands hang on the body canvas, with the wrists (clear of the body and the legs).
constexpr Box kHands[2] = {{90, 690, 215, 800}, {385, 690, 510, 800}};

struct Hand {
    std::vector<std::uint8_t> in; // 1 where the body picture shows the hand, over the canvas
    Box box{};                    // its bounds
    int count = 0;
};

Hand findHand(const PngImage& body, const Box& where) {
    const int w = static_cast<int>(body.header.width);
    Hand h;
    h.in.assign(static_cast<std::size_t>(w) * body.header.height, 0);
    h.box = {where.x1, where.y1, where.x0, where.y0};
    for (int y = where.y0; y < where.y1; ++y)
        for (int x = where.x0; x < where.x1; ++x)
            if (body.alpha(x, y) > kOpaque) {
                h.in[static_cast<std::size_t>(y) * w + x] = 1;
                h.box = {std::min(h.box.x0, x), std::min(h.box.y0, y), std::max(h.box.x1, x + 1),
                         std::max(h.box.y1, y + 1)};
                h.count += y >= kBelowWrist ? 1 : 0;
            }
    return h;
}

struct Fit {
    int touching = 0; // piece pixels within 3 px of the hand
    Box span{1 << 20, 1 << 20, -1, -1};
    double covered = 0; // share of the hand the piece hides
    int spread() const { return std::max(span.x1 - span.x0, span.y1 - span.y0); }
};

Fit fitOf(const PngImage& piece, const Hand& hand) {
    const int w = static_cast<int>(piece.header.width);
    const auto isHand = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < static_cast<int>(piece.header.height) &&
               hand.in[static_cast<std::size_t>(y) * w + x] != 0;
    };
    Fit f;
    int hidden = 0;
    for (int y = hand.box.y0 - 4; y < hand.box.y1 + 4; ++y)
        for (int x = hand.box.x0 - 4; x < hand.box.x1 + 4; ++x) {
            if (piece.alpha(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) <=
                kOpaque)
                continue;
            if (isHand(x, y) && y >= kBelowWrist)
                ++hidden;
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx)
                    near = isHand(x + dx, y + dy);
            if (!near)
                continue;
            ++f.touching;
            f.span = {std::min(f.span.x0, x), std::min(f.span.y0, y), std::max(f.span.x1, x + 1),
                      std::max(f.span.y1, y + 1)};
        }
    f.covered = hand.count ? static_cast<double>(hidden) / hand.count : 1.0;
    return f;
}

TEST(HeldPieces, SitInTheHandOfEveryCharacter) {
    const fs::path first = kResources / "Odeca" / "Character1" / "Dodaci" / "1.png";
    if (!fs::exists(first))
        GTEST_SKIP() << "the game's pictures have not been built";
    std::vector<PngImage> pieces;
    for (int n = 1; n <= kElements; ++n)
        pieces.push_back(decodePng(kResources / "Odeca" / "Character1" / "Dodaci" /
                                   (std::to_string(n) + ".png")));
    for (int c = 1; c <= 4; ++c) {
        const PngImage body =
            decodePng(kResources / "Likovi" / ("Character" + std::to_string(c)) / "telo.png");
        const Hand hands[2] = {findHand(body, kHands[0]), findHand(body, kHands[1])};
        for (const Hand& h : hands)
            ASSERT_GT(h.count, 1500) << "character " << c << " has a hand where the canvas puts it";
        for (int n = 1; n <= kElements; ++n) {
            SCOPED_TRACE("character " + std::to_string(c) + ", held piece " + std::to_string(n));
            const Fit fits[2] = {fitOf(pieces[n - 1], hands[0]), fitOf(pieces[n - 1], hands[1])};
            const Fit& f = fits[0].touching >= fits[1].touching ? fits[0] : fits[1];
            EXPECT_GE(f.touching, 40) << "the piece reaches the hand";
            EXPECT_GE(f.spread(), 24) << "it meets the hand along a stretch, not at a point";
            EXPECT_LE(f.covered, 0.15) << "the fingers show over what they hold";
        }
    }
}

} // namespace
} // namespace art_test
