// The fixed-point picture scaler against the floating-point filter it replaced (within 1 per
// channel), pictures cropped to their visible part scaling to exactly what the whole picture
// gives, and the box it keeps holding every visible pixel.

#include "platform/PictureScaler.h"
#include "platform/ScaledSpriteCache.h"
#include "scale_reference.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using platform::PictureScaler;
using platform::ScaledSprite;

// The whole scaled picture, transparent outside the stored box.
engine::Image expand(const ScaledSprite& s) {
    // Relies on a new Image starting out as all zero bytes, since pixels outside the box are not
    // written here.
    engine::Image out(s.width, s.height);
    // The loop and pixel() use coordinates of the whole scaled picture, so the box offset is not
    // subtracted. An empty box copies nothing.
    for (int y = s.boxY; y < s.boxY + s.boxH; ++y) {
        for (int x = s.boxX; x < s.boxX + s.boxW; ++x) {
            std::copy_n(s.pixel(x, y), 4, out.at(x, y));
        }
    }
    return out;
}

// Transparent around a soft-edged blob with noisy colours and alpha; `opaque` fills it all.
engine::Image picture(int w, int h, unsigned seed, bool opaque) {
    engine::Image img(w, h);
    // A fixed seed gives the same picture on each run, so a failure can be repeated. The opaque
    // picture skips the random calls for alpha, so its colour noise differs from that of the soft
    // one with the same seed.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.at(x, y);
            const double dx = (x - w * 0.55) / (w * 0.3), dy = (y - h * 0.45) / (h * 0.33);
            // Full strength up to 5/6 of the ellipse's radius, then a linear fall to 0 at the
            // edge. In a 120 x 200 picture the centre is (66, 90) and the radii are 36 and 66, so
            // visible pixels lie between x 30 and 102 and y 24 and 156. Colours are noisy outside
            // too, so a filter that let the colour of transparent pixels leak in would show up.
            const double inside = std::clamp((1.0 - std::sqrt(dx * dx + dy * dy)) * 6, 0.0, 1.0);
            p[0] = static_cast<std::uint8_t>(rng());
            p[1] = static_cast<std::uint8_t>(x * 255 / w);
            p[2] = static_cast<std::uint8_t>(rng() % 64 + 180);
            const int a =
                opaque ? 255 : static_cast<int>(inside * (rng() % 2 ? 255 : 160 + rng() % 96));
            p[3] = static_cast<std::uint8_t>(a);
        }
    }
    return img;
}

// Largest difference between two bytes at the same position, alpha included. The bytes are widened
// to int before subtracting, so 3 - 5 counts as 2 and does not wrap. Both pictures must have the
// same size, as only the first one's length bounds the loop.
int worstDifference(const engine::Image& a, const engine::Image& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    }
    return worst;
}

// One scaling job: the source rectangle at (sx, sy) of size sw x sh, drawn at w x h, optionally
// mirrored.
struct Case {
    const char* name;
    int sx, sy, sw, sh, w, h;
    bool flipX, flipY;
};

// Chosen so that each axis is shrunk, kept and enlarged. The mirrored case does both at once, 120
// to 95 across and 200 to 251 down, and the partial one reads x 11 to 80 and y 17 to 106, so its
// edges fall inside the picture.
const Case kCases[] = {
    {"shrink a little", 0, 0, 120, 200, 108, 187, false, false},
    {"shrink by 2.7", 0, 0, 120, 200, 44, 74, false, false},
    {"grow", 0, 0, 120, 200, 181, 333, false, false},
    {"same size", 0, 0, 120, 200, 120, 200, false, false},
    {"mirrored both ways", 0, 0, 120, 200, 95, 251, true, true},
    {"part of the picture", 11, 17, 70, 90, 133, 61, true, false},
    {"one column", 0, 0, 120, 200, 1, 37, false, true},
};

ScaledSprite scaled(const engine::Image& img, const Case& c) {
    return platform::ScaledSpriteCache::scale(img, c.sx, c.sy, c.sw, c.sh, c.w, c.h, c.flipX,
                                              c.flipY);
}

// The visible part of a picture and where it lies, as the art build crops it (with `margin`
// transparent pixels kept around it where there are any).
struct Cropped {
    engine::Image pixels;
    int x = 0, y = 0;
};

Cropped cropToVisible(const engine::Image& img, int margin) {
    // The bounds start inside out, so the first visible pixel sets all four. x1 and y1 are one
    // past the last visible pixel. The picture must have at least one visible pixel, or the size
    // computed below is meaningless.
    int x0 = img.width, y0 = img.height, x1 = 0, y1 = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y)[3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
    }
    x0 = std::max(x0 - margin, 0);
    y0 = std::max(y0 - margin, 0);
    x1 = std::min(x1 + margin, img.width);
    y1 = std::min(y1 + margin, img.height);
    Cropped c{engine::Image(x1 - x0, y1 - y0), x0, y0};
    for (int y = y0; y < y1; ++y) {
        std::copy_n(img.at(x0, y), static_cast<std::size_t>(x1 - x0) * 4, c.pixels.at(0, y - y0));
    }
    return c;
}

TEST(PictureScaler, WithinOneOfTheFloatingPointFilter) {
    for (const bool opaque : {false, true}) {
        const engine::Image img = picture(120, 200, 7, opaque);
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.name << (opaque ? ", opaque" : ", soft"));
            const ScaledSprite s = scaled(img, c);
            const engine::Image want =
                scaletest::referenceScale(img, c.sx, c.sy, c.sw, c.sh, c.w, c.h, c.flipX, c.flipY);
            EXPECT_LE(worstDifference(expand(s), want), 1);
        }
    }
}

TEST(PictureScaler, CroppedPictureScalesToWhatTheWholeOneGives) {
    const engine::Image img = picture(120, 200, 3, false);
    for (const int margin : {0, 1, 5}) {
        const Cropped part = cropToVisible(img, margin);
        // Makes sure that cropping removed something; otherwise the test would compare the whole
        // picture with itself.
        ASSERT_LT(part.pixels.width, img.width);
        // Holds a pointer to the cropped pixels, so `part` has to live as long as it does. With
        // the offset and the full size given here, the cases keep their rectangles in
        // whole-picture coordinates.
        const PictureScaler::Source cropped{&part.pixels, part.x, part.y, img.width, img.height};
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", margin " << margin);
            const ScaledSprite whole = scaled(img, c);
            const ScaledSprite fromPart =
                PictureScaler::scale(cropped, c.sx, c.sy, c.sw, c.sh, c.w, c.h, c.flipX, c.flipY);
            // Compared byte for byte, without the tolerance of 1 used against the reference, and
            // expanded first so that the pixels are compared at their place in the whole picture.
            EXPECT_EQ(expand(fromPart).rgba, expand(whole).rgba);
            EXPECT_EQ(fromPart.runs.size(), whole.runs.size());
        }
    }
}

TEST(PictureScaler, KeepsOnlyTheBoxAroundVisiblePixels) {
    // 400 x 400, visible only in a 40 x 30 patch: the scaled copy keeps about that much.
    engine::Image img(400, 400);
    for (int y = 300; y < 330; ++y) {
        for (int x = 50; x < 90; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = 200;
            p[3] = 255;
        }
    }
    const ScaledSprite s =
        platform::ScaledSpriteCache::scale(img, 0, 0, 400, 400, 200, 200, false, false);
    // At half size the 40 x 30 patch becomes 20 x 15. The 4 extra pixels leave room for the filter
    // to spread colour past the patch's edges.
    EXPECT_LE(s.boxW, 20 + 4);
    EXPECT_LE(s.boxH, 15 + 4);
    // Four bytes per pixel of the box and no padding between rows.
    EXPECT_EQ(s.premultiplied.size(), static_cast<std::size_t>(s.boxW) * s.boxH * 4);
    const engine::Image want =
        scaletest::referenceScale(img, 0, 0, 400, 400, 200, 200, false, false);
    EXPECT_LE(worstDifference(expand(s), want), 1);

    // With nothing visible there is no box to keep, even though the target size of 80 x 80 is not
    // zero.
    const ScaledSprite none = platform::ScaledSpriteCache::scale(engine::Image(50, 50), 0, 0, 50,
                                                                 50, 80, 80, false, false);
    EXPECT_TRUE(none.emptyBox());
    EXPECT_TRUE(none.runs.empty());
}

TEST(PictureScaler, EveryInstructionSetGivesTheSameBytes) {
    using Simd = PictureScaler::Simd;
    for (const bool opaque : {false, true}) {
        const engine::Image img = picture(120, 200, 11, opaque);
        const PictureScaler::Source whole{&img, 0, 0, img.width, img.height};
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.name << (opaque ? ", opaque" : ", soft"));
            const ScaledSprite plain = PictureScaler::scale(whole, c.sx, c.sy, c.sw, c.sh, c.w, c.h,
                                                            c.flipX, c.flipY, {}, Simd::Plain);
            for (const Simd simd : {Simd::Sse2, Simd::Avx2}) {
                // Running instructions that the processor lacks would crash the test program, so
                // such a set is skipped and the others are still compared.
                if (!PictureScaler::supported(simd)) {
                    continue;
                }
                const ScaledSprite wide = PictureScaler::scale(whole, c.sx, c.sy, c.sw, c.sh, c.w,
                                                               c.h, c.flipX, c.flipY, {}, simd);
                EXPECT_EQ(wide.premultiplied, plain.premultiplied);
            }
        }
    }
}

// The runs and blocks found while scaling are those the pixels give, on opaque pictures (where
// whole rows are known opaque without looking) as on soft-edged ones.
TEST(PictureScaler, RunsAreThoseOfThePixels) {
    for (const bool opaque : {false, true}) {
        const engine::Image img = picture(120, 200, 5, opaque);
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << c.name << (opaque ? ", opaque" : ", soft"));
            const ScaledSprite s = scaled(img, c);
            ScaledSprite again = s;
            // Works on a copy with finished pixels, so findRuns() derives the runs from them
            // alone, independently of what scaling noted on the way.
            again.findRuns();
            // Must stop the test on a mismatch, as the loop below indexes both lists with one
            // counter.
            ASSERT_EQ(s.runs.size(), again.runs.size());
            for (std::size_t i = 0; i < s.runs.size(); ++i) {
                EXPECT_EQ(s.runs[i].begin, again.runs[i].begin);
                EXPECT_EQ(s.runs[i].end, again.runs[i].end);
                EXPECT_EQ(s.runs[i].kind, again.runs[i].kind);
            }
            EXPECT_EQ(s.rowFirstRun, again.rowFirstRun);
            EXPECT_EQ(s.blocks, again.blocks);
        }
    }
}

} // namespace
