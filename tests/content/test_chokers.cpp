// The chokers (necklaces 3 and 10) sit on the neck of every character, where a choker is worn:
// none of their band lies over the face (the chin ends above it), the band runs across the whole
// neck, and it starts just under the chin rather than down on the chest. All characters share the
// body canvas, so the chin and the neck are found in each character's own head and body pictures.

#include "tests/content/png_image.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace art_test {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(DRESSUP_ASSET_DIR) / "Resources";
constexpr int kOpaque = 128;
constexpr int kChokers[] = {3, 10};
// The neck's columns on the body canvas (it runs from x 281 to 319), a little inside its outline.
constexpr int kNeckLeft = 285, kNeckRight = 315;
constexpr int kCentre = 300;

// The lowest row of column x where the picture is opaque, or -1.
int lowestOpaque(const PngImage& p, int x) {
    for (int y = static_cast<int>(p.header.height) - 1; y >= 0; --y)
        if (p.alpha(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) > kOpaque)
            return y;
    return -1;
}
// The highest row of column x where the picture is opaque, or -1.
int highestOpaque(const PngImage& p, int x) {
    for (int y = 0; y < static_cast<int>(p.header.height); ++y)
        if (p.alpha(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) > kOpaque)
            return y;
    return -1;
}

TEST(Chokers, SitOnTheNeckBelowTheChinOfEveryCharacter) {
    const fs::path first = kResources / "Odeca" / "Character1" / "Ogrlice" / "3.png";
    if (!fs::exists(first))
        GTEST_SKIP() << "the game's pictures have not been built";
    for (int c = 1; c <= 4; ++c) {
        const fs::path folder = kResources / "Likovi" / ("Character" + std::to_string(c));
        const PngImage head = decodePng(folder / "glava.png");
        const PngImage body = decodePng(folder / "telo.png");
        const int chin = lowestOpaque(head, kCentre);
        ASSERT_GT(chin, 300) << "character " << c << " has her chin where the canvas puts it";
        for (const int n : kChokers) {
            SCOPED_TRACE("character " + std::to_string(c) + ", necklace " + std::to_string(n));
            const PngImage piece = decodePng(kResources / "Odeca" / "Character1" / "Ogrlice" /
                                             (std::to_string(n) + ".png"));
            const int w = static_cast<int>(piece.header.width);
            const int h = static_cast<int>(piece.header.height);
            // Nothing of it over the face.
            int overFace = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    overFace += piece.alpha(x, y) > kOpaque && head.alpha(x, y) > kOpaque;
            EXPECT_EQ(overFace, 0) << "pixels of the choker over the face";
            // Across the whole neck, on it, each column's band starting just under the chin.
            for (int x = kNeckLeft; x <= kNeckRight; ++x) {
                const int top = highestOpaque(piece, x);
                ASSERT_GE(top, 0) << "the band crosses column " << x;
                EXPECT_GT(body.alpha(x, top), kOpaque) << "the band lies on the neck at " << x;
                EXPECT_LE(top - lowestOpaque(head, x), 8) << "the band hugs the chin at " << x;
            }
        }
    }
}

} // namespace
} // namespace art_test
