// The software rasteriser on its own: exact integer blending, clipping, mirroring, the fill
// clip, turned quads, the same picture whatever the number of threads, and a cache that follows
// texture edits and never keeps a texture alive.

#include "engine/Texture.h"
#include "platform/ScaledSpriteCache.h"
#include "platform/SoftwareRasterizer.h"
#include "platform/SoftwareRenderBackend.h"
#include "render_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace rendertest {
namespace {

using platform::Rgba8;
using platform::ScreenQuad;
using platform::SoftwareRasterizer;

TEST(Rasterizer, OpaqueCopyAndClipToTheFrame) {
    SoftwareRasterizer r(1);
    auto f = frameOf(10, 10);
    auto tex = std::make_shared<engine::Texture>(solid(8, 8, {10, 20, 30, 255}));
    r.draw({quadOf(tex, -4, 6, 8, 8)}, f); // hangs over the left and bottom edges
    EXPECT_EQ(pixel(f, 0, 6), (Px{10, 20, 30, 255}));
    EXPECT_EQ(pixel(f, 3, 9), (Px{10, 20, 30, 255}));
    EXPECT_EQ(pixel(f, 4, 6), (Px{0, 0, 0, 255}));
    EXPECT_EQ(pixel(f, 0, 5), (Px{0, 0, 0, 255}));
    // Entirely outside: nothing, and no fault.
    r.draw({quadOf(tex, 50, 50, 8, 8), quadOf(tex, -100, -100, 8, 8)}, f);
}

struct BlendCase {
    Px source;
    Rgba8 tint;
    Px below;
    Px expected;
};

class Blending : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blending, SourceOverDestinationRoundedToTheNearest) {
    const BlendCase& c = GetParam();
    SoftwareRasterizer r(1);
    auto f = frameOf(4, 4);
    SoftwareRasterizer::clear(f, 4, 4,
                              {static_cast<std::uint8_t>(c.below.r),
                               static_cast<std::uint8_t>(c.below.g),
                               static_cast<std::uint8_t>(c.below.b), 255});
    auto q = quadOf(std::make_shared<engine::Texture>(solid(4, 4, c.source)), 0, 0, 4, 4);
    q.tint = c.tint;
    r.draw({q}, f);
    EXPECT_TRUE(near(pixel(f, 1, 1), c.expected, 1)) << pixel(f, 1, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Blending,
    ::testing::Values(
        BlendCase{{255, 0, 0, 128}, {}, {0, 0, 255, 255}, {128, 0, 127, 255}},
        BlendCase{{255, 255, 255, 255}, {255, 0, 0, 128}, {0, 0, 0, 255}, {128, 0, 0, 255}},
        BlendCase{{200, 100, 50, 255}, {128, 255, 255, 255}, {9, 9, 9, 255}, {100, 100, 50, 255}},
        BlendCase{{255, 255, 255, 0}, {}, {7, 8, 9, 255}, {7, 8, 9, 255}},
        BlendCase{{0, 0, 0, 255}, {255, 255, 255, 0}, {7, 8, 9, 255}, {7, 8, 9, 255}}));

TEST(Rasterizer, MirroredQuadShowsThePictureReversed) {
    engine::Image img = solid(2, 1, {255, 0, 0, 255});
    img.at(1, 0)[0] = 0;
    img.at(1, 0)[2] = 255; // left red, right blue
    SoftwareRasterizer r(1);
    auto f = frameOf(4, 2);
    auto q = quadOf(std::make_shared<engine::Texture>(std::move(img)), 4, 0, -4, 2);
    r.draw({q}, f);
    EXPECT_EQ(pixel(f, 0, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixel(f, 3, 1), (Px{255, 0, 0, 255}));
}

TEST(Rasterizer, FillClipDrawsOnlyThatPart) {
    SoftwareRasterizer r(1);
    auto f = frameOf(10, 10);
    auto q =
        quadOf(std::make_shared<engine::Texture>(solid(10, 10, {0, 255, 0, 255})), 0, 0, 10, 10);
    q.clipU1 = 0.5f; // the left half
    q.clipV0 = 0.2f; // without the top fifth
    r.draw({q}, f);
    EXPECT_EQ(pixel(f, 4, 5), (Px{0, 255, 0, 255}));
    EXPECT_EQ(pixel(f, 5, 5), (Px{0, 0, 0, 255}));
    EXPECT_EQ(pixel(f, 2, 1), (Px{0, 0, 0, 255}));
    EXPECT_EQ(pixel(f, 2, 2), (Px{0, 255, 0, 255}));
}

TEST(Rasterizer, ClippedQuadsDrawOnlyInsideTheirClipRectangle) {
    auto tex = std::make_shared<engine::Texture>(solid(10, 10, {0, 255, 0, 255}));
    const Px green{0, 255, 0, 255}, black{0, 0, 0, 255};
    auto clipped = [](ScreenQuad q) {
        q.clipped = true;
        q.clipLeft = 2;
        q.clipTop = 3;
        q.clipRight = 6;
        q.clipBottom = 12; // beyond the frame: the frame's edge holds
        return q;
    };
    struct Case {
        const char* name;
        ScreenQuad quad;
    };
    ScreenQuad turned = quadOf(tex, 5, -2, 0, 0); // a square turned by 45 degrees
    turned.right = {7, 7};
    turned.down = {-7, 7};
    ScreenQuad stretched = quadOf(tex, 0, 0, 10, 10);
    stretched.srcW = 5; // half the picture drawn at twice its size
    auto small = std::make_shared<engine::Texture>(solid(5, 5, {0, 255, 0, 255}));
    const Case cases[] = {{"same size", quadOf(tex, 0, 0, 10, 10)},
                          {"scaled", quadOf(small, 0, 0, 10, 10)},
                          {"part of the picture", stretched},
                          {"turned", turned}};
    for (const Case& c : cases) {
        SoftwareRasterizer r(1);
        auto f = frameOf(10, 10);
        r.draw({clipped(c.quad)}, f);
        EXPECT_EQ(pixel(f, 2, 5), green) << c.name;
        EXPECT_EQ(pixel(f, 5, 9), green) << c.name;
        EXPECT_EQ(pixel(f, 1, 5), black) << c.name;
        EXPECT_EQ(pixel(f, 6, 5), black) << c.name;
        EXPECT_EQ(pixel(f, 4, 2), black) << c.name;
    }
    // A clip rectangle wholly off the frame, or empty, draws nothing.
    SoftwareRasterizer r(1);
    auto f = frameOf(10, 10);
    ScreenQuad away = clipped(quadOf(tex, 0, 0, 10, 10));
    away.clipLeft = 20;
    away.clipRight = 30;
    ScreenQuad empty = clipped(quadOf(tex, 0, 0, 10, 10));
    empty.clipRight = empty.clipLeft;
    r.draw({away, empty}, f);
    EXPECT_EQ(pixel(f, 4, 5), black);
}

TEST(Rasterizer, QuarterTurnMapsCornersOntoCorners) {
    // 2 x 1 picture, left red and right blue, turned so its top edge runs downwards.
    engine::Image img = solid(2, 1, {255, 0, 0, 255});
    img.at(1, 0)[0] = 0;
    img.at(1, 0)[2] = 255;
    SoftwareRasterizer r(1);
    auto f = frameOf(8, 8);
    ScreenQuad q = quadOf(std::make_shared<engine::Texture>(std::move(img)), 0, 0, 0, 0);
    q.origin = {6, 0};
    q.right = {0, 8}; // the picture's top edge runs down the screen
    q.down = {-4, 0}; // its left edge runs to the left
    r.draw({q}, f);
    EXPECT_EQ(pixel(f, 4, 1), (Px{255, 0, 0, 255}));
    EXPECT_EQ(pixel(f, 4, 6), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixel(f, 7, 4), (Px{0, 0, 0, 255}));
    EXPECT_EQ(pixel(f, 1, 4), (Px{0, 0, 0, 255}));
}

TEST(Rasterizer, QuarterTurnsLookAsTheGeneralTurnedPathDrawsThem) {
    // Turned by a quarter or three quarters, mirrored or not, larger and smaller than the
    // picture, tinted or not: the same pixels, within 1 per channel (the golden pictures allow 3),
    // as the general turned path gives when the quad is skewed by a trace too small to see (2/1000
    // of a pixel over its whole edge).
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> channel(0, 255);
    engine::Image img(23, 17);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t* p = img.at(x, y);
            const int a = (x + y) % 5 == 0 ? 0 : channel(rng);
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<std::uint8_t>(channel(rng));
            }
            p[3] = static_cast<std::uint8_t>(a);
        }
    }
    auto tex = std::make_shared<engine::Texture>(std::move(img));
    struct Case {
        engine::Vec2 origin, right, down;
        Rgba8 tint;
    };
    const Case cases[] = {
        {{70, 3}, {0, 51.5f}, {-36.2f, 0}, {}},                // a quarter
        {{4, 60}, {0, -51.5f}, {36.2f, 0}, {}},                // three quarters
        {{4, 3}, {0, 51.5f}, {36.2f, 0}, {200, 255, 90, 180}}, // mirrored
        {{60, 50}, {0, -13.3f}, {-9.1f, 0}, {}},               // smaller than the picture
    };
    for (const Case& c : cases) {
        ScreenQuad exact = quadOf(tex, 0, 0, 0, 0);
        exact.origin = c.origin;
        exact.right = c.right;
        exact.down = c.down;
        exact.tint = c.tint;
        ScreenQuad general = exact;
        general.right.x = 2e-3f;
        ASSERT_TRUE(exact.quarterTurned());
        ASSERT_FALSE(general.quarterTurned());
        SoftwareRasterizer r(1);
        auto a = frameOf(80, 64), b = frameOf(80, 64);
        r.draw({exact}, a);
        r.draw({general}, b);
        int worst = 0, drawn = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i) {
            worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
            drawn += b.rgba[i] != 0 && i % 4 != 3;
        }
        EXPECT_LE(worst, 1) << c.origin.x << "," << c.origin.y;
        EXPECT_GT(drawn, 100);
        // A part drawn again gives the same pixels as the whole frame.
        auto part = frameOf(80, 64);
        const SoftwareRasterizer::Area area{13, 9, 41, 30};
        r.drawAreas({exact}, part, std::span(&area, 1), {0, 0, 0, 255});
        for (int y = area.y0; y < area.y1; ++y) {
            for (int x = area.x0; x < area.x1; ++x) {
                ASSERT_EQ(pixel(part, x, y), pixel(a, x, y)) << x << "," << y;
            }
        }
    }
}

TEST(Rasterizer, LeavingOutWhatLaterOpaquePixelsHideGivesThePaintersPixels) {
    // Overlapping pictures with opaque and translucent runs (some tinted, which hide nothing),
    // opaque and translucent fills: drawn in one list, where hidden parts are left out, and one
    // quad at a time, where nothing can be: the same bytes.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-30, 150), size(8, 110);
    std::uniform_int_distribution<int> channel(0, 255), kind(0, 9);
    std::vector<ScreenQuad> quads;
    for (int i = 0; i < 40; ++i) {
        ScreenQuad q;
        if (kind(rng) < 2) { // a fill, opaque or not
            q.image = std::make_shared<const engine::Image>(solid(1, 1, {255, 255, 255, 255}));
            q.srcW = q.srcH = 1;
            q.origin = {pos(rng), pos(rng)};
            q.right = {size(rng), 0};
            q.down = {0, size(rng)};
            q.solid = true;
            q.tint = {static_cast<std::uint8_t>(channel(rng)), 90, 40,
                      static_cast<std::uint8_t>(kind(rng) < 5 ? 255 : channel(rng))};
        } else {
            // Columns in bands: clear, translucent and opaque runs on every row.
            engine::Image img(9 + i % 13, 7 + i % 11);
            for (int y = 0; y < img.height; ++y) {
                for (int x = 0; x < img.width; ++x) {
                    std::uint8_t* px = img.at(x, y);
                    const int band = (x + y / 3 + i) % 7;
                    px[3] = band < 2 ? 0 : band < 4 ? static_cast<std::uint8_t>(channel(rng)) : 255;
                    for (int c = 0; c < 3; ++c) {
                        px[c] = static_cast<std::uint8_t>(channel(rng));
                    }
                }
            }
            q = quadOf(std::make_shared<engine::Texture>(std::move(img)), pos(rng), pos(rng),
                       size(rng), size(rng));
            if (kind(rng) == 0) {
                q.tint = {255, 200, 255, 255};
            }
        }
        quads.push_back(q);
    }
    SoftwareRasterizer all(1), oneByOne(1);
    auto a = frameOf(140, 150), b = frameOf(140, 150);
    all.draw(quads, a);
    for (const ScreenQuad& q : quads) {
        oneByOne.draw({q}, b);
    }
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST(Rasterizer, SamePictureWithOneThreadOrMany) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-40, 200), size(5, 120), angle(-1, 1);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<ScreenQuad> quads;
    for (int i = 0; i < 60; ++i) {
        engine::Image img(16 + i % 5, 12 + i % 7);
        for (auto& b : img.rgba) {
            b = static_cast<std::uint8_t>(channel(rng));
        }
        auto q = quadOf(std::make_shared<engine::Texture>(std::move(img)), pos(rng), pos(rng),
                        size(rng), size(rng));
        if (i % 4 == 0) { // some turned
            const float a = angle(rng);
            const engine::Vec2 r0 = q.right, d0 = q.down;
            q.right = {r0.x * std::cos(a), r0.x * std::sin(a)};
            q.down = {-d0.y * std::sin(a), d0.y * std::cos(a)};
        }
        q.tint = {static_cast<std::uint8_t>(channel(rng)), 255, 255,
                  static_cast<std::uint8_t>(channel(rng))};
        quads.push_back(q);
    }
    SoftwareRasterizer one(1), many(8);
    auto a = frameOf(160, 300), b = frameOf(160, 300);
    one.draw(quads, a);
    many.draw(quads, b);
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST(Rasterizer, HugePicturesAreSampledWithoutScalingAllOfThem) {
    // A 4 x 4 picture blown up to 40,000 x 40,000 pixels: only the part on screen is drawn.
    SoftwareRasterizer r(1);
    auto f = frameOf(50, 50);
    engine::Image img = solid(4, 4, {255, 0, 0, 255});
    for (int y = 0; y < 4; ++y) {
        for (int x = 2; x < 4; ++x) {
            img.at(x, y)[0] = 0;
            img.at(x, y)[2] = 255; // right half blue
        }
    }
    auto tex = std::make_shared<engine::Texture>(std::move(img));
    // The frame sees a 50-pixel window near the picture's left edge, then near its right edge.
    r.draw({quadOf(tex, -1000, -19975, 40000, 40000)}, f);
    EXPECT_EQ(pixel(f, 25, 25), (Px{255, 0, 0, 255}));
    r.draw({quadOf(tex, -39000, -19975, 40000, 40000)}, f);
    EXPECT_EQ(pixel(f, 25, 25), (Px{0, 0, 255, 255}));
    EXPECT_LT(r.cache().bytes(), std::size_t{1} << 20);
}

TEST(Rasterizer, PlacementsThatAreNoNumbersDrawNothing) {
    SoftwareRasterizer r(1);
    auto f = frameOf(8, 8);
    auto tex = std::make_shared<engine::Texture>(solid(2, 2, {255, 255, 255, 255}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    r.draw({quadOf(tex, nan, 0, 4, 4), quadOf(tex, 0, 0, inf, 4), quadOf(tex, 0, 0, 4, -inf),
            quadOf(tex, 3e9f, 0, 4, 4), quadOf(tex, 0, 0, 1e9f, 1e9f)},
           f);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(pixel(f, x, y), (Px{0, 0, 0, 255}));
        }
    }
}

TEST(Rasterizer, PlainColourFillsWithoutAScaledCopy) {
    SoftwareRasterizer r(1);
    auto f = frameOf(300, 200);
    SoftwareRasterizer::clear(f, 300, 200, {0, 0, 255, 255});
    auto white = std::make_shared<const engine::Image>(solid(4, 4, {255, 255, 255, 255}));
    ScreenQuad q;
    q.image = white;
    q.srcW = q.srcH = 4;
    q.origin = {10, 10};
    q.right = {280, 0};
    q.down = {0, 180};
    q.tint = {255, 0, 0, 128};
    q.solid = true;
    r.draw({q}, f);
    EXPECT_TRUE(near(pixel(f, 150, 100), Px{128, 0, 127, 255}, 1)) << pixel(f, 150, 100);
    EXPECT_EQ(pixel(f, 5, 5), (Px{0, 0, 255, 255}));
    EXPECT_EQ(r.cache().size(), 0u);
}

TEST(Rasterizer, TranslucentFillBlendsEveryPixelExactly) {
    // Over a frame of varied pixels, each pixel of a translucent fill is c + d * (255 - a) / 255,
    // rounded, whether it falls in a group of four or in the rest of a row.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> channel(0, 255);
    engine::Image f(17, 5);
    for (auto& b : f.rgba) {
        b = static_cast<std::uint8_t>(channel(rng));
    }
    const engine::Image before = f;
    ScreenQuad q;
    q.image = std::make_shared<const engine::Image>(solid(1, 1, {255, 255, 255, 255}));
    q.srcW = q.srcH = 1;
    q.origin = {2, 1};
    q.right = {13, 0};
    q.down = {0, 3};
    q.tint = {200, 40, 90, 77};
    q.solid = true;
    SoftwareRasterizer(1).draw({q}, f);
    const int premultiplied[4] = {(200 * 77 + 127) / 255, (40 * 77 + 127) / 255,
                                  (90 * 77 + 127) / 255, 77};
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            const bool inside = x >= 2 && x < 15 && y >= 1 && y < 4;
            for (int c = 0; c < 4; ++c) {
                const int d = before.at(x, y)[c];
                const int expected = inside ? premultiplied[c] + (d * (255 - 77) + 127) / 255 : d;
                ASSERT_EQ(f.at(x, y)[c], expected) << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST(Rasterizer, OnePictureAtTwoSizesInEveryFrameStaysCached) {
    // An icon used twice, at two sizes: not a picture that keeps changing size.
    SoftwareRasterizer r(1);
    auto f = frameOf(100, 100);
    auto tex = std::make_shared<engine::Texture>(solid(10, 10, {9, 9, 9, 255}));
    for (int i = 0; i < 20; ++i) {
        r.draw({quadOf(tex, 0, 0, 30, 30), quadOf(tex, 40, 40, 50, 50)}, f);
        r.endFrame();
    }
    EXPECT_EQ(r.cache().misses(), 2u);
    EXPECT_EQ(r.cache().hits(), 38u);
}

TEST(Rasterizer, TextureEditsShowAfterApply) {
    SoftwareRasterizer r(1);
    auto tex = std::make_shared<engine::Texture>(solid(4, 4, {255, 0, 0, 255}));
    auto f = frameOf(4, 4);
    r.draw({quadOf(tex, 0, 0, 4, 4)}, f);
    EXPECT_EQ(pixel(f, 1, 1), (Px{255, 0, 0, 255}));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            tex->setPixel(x, y, {0, 1, 0, 1});
        }
    }
    tex->apply();
    r.endFrame();
    r.draw({quadOf(tex, 0, 0, 4, 4)}, f);
    EXPECT_EQ(pixel(f, 1, 1), (Px{0, 255, 0, 255}));
}

TEST(Rasterizer, CacheNeverKeepsATextureAlive) {
    SoftwareRasterizer r(1);
    auto f = frameOf(8, 8);
    std::weak_ptr<engine::Texture> weak;
    {
        auto tex = std::make_shared<engine::Texture>(solid(4, 4, {1, 2, 3, 255}));
        weak = tex;
        r.draw({quadOf(tex, 0, 0, 8, 8)}, f);
        EXPECT_EQ(tex.use_count(), 1);
        EXPECT_EQ(r.cache().size(), 1u);
    }
    EXPECT_TRUE(weak.expired());
    r.endFrame();
    EXPECT_EQ(r.cache().size(), 0u);
}

TEST(Rasterizer, DrawingAgainDoesNotScaleAgain) {
    SoftwareRasterizer r(1);
    auto f = frameOf(64, 64);
    auto tex = std::make_shared<engine::Texture>(solid(30, 30, {9, 9, 9, 255}));
    for (int i = 0; i < 5; ++i) {
        r.draw({quadOf(tex, 2, 2, 50, 40)}, f);
        r.endFrame();
    }
    EXPECT_EQ(r.cache().misses(), 1u);
    EXPECT_EQ(r.cache().hits(), 4u);
}

TEST(Rasterizer, PictureRepaintedEveryFrameKeepsTheCacheSmall) {
    // A camera feed: a new frame in the texture every time it is drawn, scaled to the screen.
    SoftwareRasterizer r(1);
    auto f = frameOf(64, 48);
    auto tex = std::make_shared<engine::Texture>(solid(32, 24, {0, 0, 0, 255}));
    for (int i = 0; i < 50; ++i) {
        tex->setPixel(0, 0, {static_cast<float>(i) / 50, 0, 0, 1});
        tex->apply();
        r.draw({quadOf(tex, 0, 0, 64, 48)}, f);
        r.endFrame();
        EXPECT_LE(r.cache().size(), 2u) << "frame " << i;
    }
    const std::uint8_t* bottomLeft = f.at(0, 47);
    EXPECT_NEAR(bottomLeft[0], 49 * 255 / 50, 2) << "the latest frame is shown";
}

// A large picture reaching past the frame keeps only what the frame shows while it stays in
// place, and is kept whole while it moves; every frame shows the pixels it shows when the whole
// picture lies inside a larger frame.
TEST(Rasterizer, APictureReachingPastTheFrameKeepsWhatShowsWithTheSamePixels) {
    engine::Image img(300, 400);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = static_cast<std::uint8_t>(x % 50 < 5 ? 0 : 255 - (y % 64));
        }
    }
    const auto tex = std::make_shared<engine::Texture>(std::move(img));
    SoftwareRasterizer small(1);
    const int pad = 400;
    // Still, then moving for a while, then still again.
    std::vector<float> xs(12, -150.0f);
    for (int i = 0; i < 10; ++i) {
        xs.push_back(-150.0f + 7.0f * static_cast<float>(i));
    }
    xs.insert(xs.end(), 12, -87.0f);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        engine::Image f = frameOf(400, 500), whole = frameOf(400 + 2 * pad, 500 + 2 * pad);
        small.draw({quadOf(tex, xs[i], -100.0f, 520, 690)}, f);
        small.endFrame();
        SoftwareRasterizer reference(1);
        reference.draw({quadOf(tex, xs[i] + pad, -100.0f + pad, 520, 690)}, whole);
        bool same = true;
        for (int y = 0; y < f.height && same; ++y) {
            same = std::equal(f.row(y), f.row(y) + f.width * 4, whole.at(pad, y + pad));
        }
        EXPECT_TRUE(same) << "frame " << i << " at x " << xs[i];
        if (i < 12) {
            // Only the part on screen is kept (520 x 690 scaled would be 1.4 MB).
            EXPECT_LT(small.cache().bytes(), std::size_t{400} * 500 * 4 + 65536) << "frame " << i;
        }
    }
    // Scaled three times: the part at the start, all of it while it moves, the part at the end.
    EXPECT_EQ(small.cache().misses(), 3u);
}

TEST(Rasterizer, ResizingEveryFrameLooksLikeTheCachedPicture) {
    // A soft disc drawn at a new size each frame is sampled directly; its last frame must look
    // like the same size drawn from the cache.
    engine::Image disc(40, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const float d = std::hypot(x - 19.5f, y - 19.5f);
            std::uint8_t* p = disc.at(x, y);
            p[0] = 250;
            p[1] = static_cast<std::uint8_t>(x * 6);
            p[2] = 40;
            p[3] = static_cast<std::uint8_t>(std::clamp(20.0f - d, 0.0f, 1.0f) * 255);
        }
    }
    auto tex = std::make_shared<engine::Texture>(std::move(disc));
    SoftwareRasterizer resizing(1), still(1);
    auto a = frameOf(100, 100), b = frameOf(100, 100);
    for (int s = 60; s <= 70; ++s) {
        SoftwareRasterizer::clear(a, 100, 100, {0, 0, 0, 255});
        resizing.draw({quadOf(tex, 10, 10, static_cast<float>(s), static_cast<float>(s))}, a);
        resizing.endFrame();
    }
    still.draw({quadOf(tex, 10, 10, 70, 70)}, b);
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    }
    EXPECT_LE(worst, 48) << "bilinear against area-averaged edges";
    EXPECT_GT(resizing.cache().misses(), 0u);
}

} // namespace
} // namespace rendertest

namespace {

// 61 x 97, transparent but for an inner rectangle with soft edges and varied colours.
engine::Image transparentBorders() {
    engine::Image img(61, 97);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t* p = img.at(x, y);
            if (x < 13 || x >= 47 || y < 21 || y >= 80) {
                continue;
            }
            p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<std::uint8_t>(x * 5 ^ y * 11);
            p[2] = static_cast<std::uint8_t>(255 - x * 2 - y);
            const bool edge = x == 13 || x == 46 || y == 21 || y == 79;
            p[3] = edge ? 90 : static_cast<std::uint8_t>((x + y) % 5 == 0 ? 200 : 255);
        }
    }
    return img;
}

} // namespace

// Scaling strip by strip gives the same bytes whether the strips run one after another or side
// by side.
// A picture replaced by another (a background change) goes before its successor is scaled, so
// the two are never held together beyond the budget; what this frame draws always stays.
TEST(ScaledSpriteCache, MakingRoomDropsWhatThisFrameDoesNotDraw) {
    using Cache = platform::ScaledSpriteCache;
    Cache cache(3000);
    const auto a = std::make_shared<int>(1), b = std::make_shared<int>(2);
    const auto sprite = [](int w, int h) {
        return Cache::scale(rendertest::solid(w, h, {1, 2, 3, 255}), 0, 0, w, h, w, h, false,
                            false);
    };
    const Cache::Key ka{a.get(), 1, 0, 0, 20, 20, 20, 20, false, false};
    const Cache::Key kb{b.get(), 1, 0, 0, 20, 20, 20, 20, false, false};
    cache.insert(ka, a, sprite(20, 20)); // 1600 bytes of pixels
    cache.endFrame();
    ASSERT_EQ(cache.size(), 1u);
    cache.makeRoom(1600); // the next frame draws b instead of a
    EXPECT_EQ(cache.size(), 0u);
    cache.insert(kb, b, sprite(20, 20));
    cache.endFrame();
    ASSERT_NE(cache.find(kb, b), nullptr); // drawn again in this frame
    cache.makeRoom(100000);
    EXPECT_EQ(cache.size(), 1u);
}

// Beyond what this frame draws: what has not been drawn for a while goes first, then the largest
// of what was drawn lately (the picture just replaced), and the small frames of an animation
// drawn a few frames ago stay.
TEST(ScaledSpriteCache, MakingRoomDropsTheLongUnusedThenTheLargestRecent) {
    using Cache = platform::ScaledSpriteCache;
    Cache cache(100000, 1000);
    const auto sprite = [](int w, int h) {
        return Cache::scale(rendertest::solid(w, h, {1, 2, 3, 255}), 0, 0, w, h, w, h, false,
                            false);
    };
    const auto old = std::make_shared<int>(0), replaced = std::make_shared<int>(1),
               frameA = std::make_shared<int>(2), frameB = std::make_shared<int>(3),
               shown = std::make_shared<int>(4);
    const auto key = [](const std::shared_ptr<int>& o, int side) {
        return Cache::Key{o.get(), 1, 0, 0, side, side, side, side, false, false};
    };
    const auto draw = [&](const std::shared_ptr<int>& o, int side) {
        if (!cache.find(key(o, side), o)) {
            cache.insert(key(o, side), o, sprite(side, side));
        }
    };
    draw(old, 10); // then not drawn for a long while
    const std::size_t oldBytes = cache.bytes();
    for (std::uint64_t f = 0; f < Cache::kRecentFrames + 5; ++f) {
        cache.endFrame();
    }
    draw(replaced, 40); // drawn until the frame before
    const std::size_t replacedBytes = cache.bytes() - oldBytes;
    draw(frameA, 20); // smaller, drawn in turn
    draw(shown, 20);
    cache.endFrame();
    draw(frameB, 20);
    draw(replaced, 40);
    draw(shown, 20);
    cache.endFrame();
    draw(shown, 20); // this frame
    ASSERT_EQ(cache.size(), 5u);
    // Room for exactly the two that should go.
    cache.makeRoom(100000 - (cache.bytes() - oldBytes - replacedBytes));
    EXPECT_EQ(cache.find(key(old, 10), old), nullptr) << "not drawn for long: first";
    EXPECT_EQ(cache.find(key(replaced, 40), replaced), nullptr) << "the largest recent one";
    EXPECT_NE(cache.find(key(frameA, 20), frameA), nullptr);
    EXPECT_NE(cache.find(key(frameB, 20), frameB), nullptr);
    EXPECT_NE(cache.find(key(shown, 20), shown), nullptr);
}

// The scaled pictures a screen draws grow with its pixels, and so does the budget the renderer
// gives them: on a 1440x3200 screen a full-screen background and two frames of an animation
// drawn in turn (29 MiB together) stay cached, where the phone's 24 MiB would drop each frame
// between its turns and scale it again every frame.
TEST(ScaledSpriteCache, TheBudgetGrowsWithTheScreenAndKeepsAnAnimationsFrames) {
    using Cache = platform::ScaledSpriteCache;
    struct Case {
        int w, h;
        std::size_t mib;
    };
    for (const Case& c : {Case{540, 1170, 24}, Case{1080, 1920, 24}, Case{1080, 2340, 24},
                          Case{1440, 3200, 44}, Case{2160, 3840, 79}, Case{0, 0, 24}}) {
        EXPECT_EQ(Cache::budgetFor(c.w, c.h), c.mib << 20) << c.w << "x" << c.h;
    }

    platform::SoftwareRenderBackend::Options options;
    options.threads = 1;
    platform::SoftwareRenderBackend backend(options);
    const auto picture = [](std::uint8_t shade) {
        return std::make_shared<engine::Texture>(rendertest::solid(40, 40, {shade, 20, 30, 255}));
    };
    const auto background = picture(1), frameA = picture(2), frameB = picture(3);
    const auto play = [&](int w, int h, int frames) {
        const std::uint64_t before = backend.rasterizer().cache().misses();
        for (int i = 0; i < frames; ++i) {
            platform::FrameComposer::Frame frame;
            frame.quads = {
                rendertest::quadOf(background, 0, 0, static_cast<float>(w), static_cast<float>(h)),
                rendertest::quadOf(i % 2 ? frameB : frameA, 100, 200, 1000, 1500)};
            backend.drawComposed(frame, w, h);
            backend.rasterizer().endFrame();
        }
        return backend.rasterizer().cache().misses() - before;
    };
    EXPECT_EQ(play(1440, 3200, 20), 3u) << "each picture scaled once";
    EXPECT_EQ(backend.rasterizer().cache().budget(), std::size_t{44} << 20);
    EXPECT_EQ(play(1080, 2340, 4), 1u) << "the background at the new size, once";
    EXPECT_EQ(backend.rasterizer().cache().budget(), Cache::kDefaultBudget);
}

TEST(ScaledSpriteCache, StripsScaleTheSameOneAfterAnotherOrSideBySide) {
    const engine::Image img = transparentBorders();
    struct Case {
        int sx, sy, sw, sh, w, h;
        bool flipX, flipY;
    };
    const Case cases[] = {
        {0, 0, 61, 97, 150, 239, false, false}, {0, 0, 61, 97, 23, 37, false, false},
        {0, 0, 61, 97, 150, 239, true, true},   {0, 0, 61, 97, 23, 37, true, false},
        {5, 9, 50, 80, 333, 70, false, true},   {0, 0, 61, 97, 61, 97, false, false},
    };
    const platform::ScaledSpriteCache::ParallelFor sideBySide =
        [](int count, const std::function<void(int)>& work) {
            // Backwards, so no strip can lean on one before it.
            for (int i = count - 1; i >= 0; --i) {
                work(i);
            }
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flip " << c.flipX << c.flipY);
        const platform::ScaledSprite serial = platform::ScaledSpriteCache::scale(
            img, c.sx, c.sy, c.sw, c.sh, c.w, c.h, c.flipX, c.flipY);
        const platform::ScaledSprite parallel = platform::ScaledSpriteCache::scale(
            img, c.sx, c.sy, c.sw, c.sh, c.w, c.h, c.flipX, c.flipY, sideBySide);
        EXPECT_EQ(serial.premultiplied, parallel.premultiplied);
        EXPECT_EQ(serial.boxW, parallel.boxW);
        EXPECT_EQ(serial.boxH, parallel.boxH);
    }
}
