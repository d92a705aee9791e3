// Drawing only what changed, below the game: frame after frame of quads (pictures swapped for
// drawings that differ in a part, moved, tinted, added, taken away, reordered) drawn again in the
// tracker's damaged areas must give exactly the frame drawn whole; a drawing swapped in place
// damages only around the pixels that differ; the areas handed to the rasteriser never overlap
// and cover everything asked for.

#include "engine/Texture.h"
#include "platform/DamageTracker.h"
#include "platform/SoftwareRasterizer.h"
#include "render_fixture.h"

#include <gtest/gtest.h>
#include <random>

namespace rendertest {
namespace {

using platform::DamageTracker;
using platform::Rgba8;
using platform::ScreenQuad;
using platform::SoftwareRasterizer;
using Area = SoftwareRasterizer::Area;

// A soft round shape with a ring of colour, and a few drawings of it that differ only inside
// one block (as an animation's frames do).
engine::Image blob(int w, int h, int seed) {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            // r is the squared distance from the centre, scaled so that 1 is the edge of the
            // ellipse. In a 200 x 240 picture, x = 190 on the middle row gives 0.9 * 0.9 = 0.81,
            // which falls in the half-transparent rim.
            const double r = dx * dx + dy * dy;
            std::uint8_t* p = img.at(x, y);
            p[0] = static_cast<std::uint8_t>(40 + 7 * seed + x);
            p[1] = static_cast<std::uint8_t>(200 - y);
            p[2] = static_cast<std::uint8_t>(90 + 3 * seed);
            p[3] = r >= 1 ? 0 : r > 0.8 ? 120 : 255;
        }
    }
    return img;
}

// Works on its own copy, so the caller's picture stays as it was. The block must lie inside the
// picture.
engine::Image withBlockChanged(engine::Image img, int x0, int y0, int w, int h, int shade) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = static_cast<std::uint8_t>(shade);
            // An odd shade makes the block opaque and an even one gives alpha 180, so 33 and 77
            // are solid while 140 blends with what lies behind. Pixels that were transparent
            // become visible too.
            p[3] = static_cast<std::uint8_t>(shade % 2 ? 255 : 180);
        }
    }
    return img;
}

// Draws each frame as the game's renderer does (prepare, ask the tracker, draw the areas) into
// one kept frame, and each also whole into a fresh one.
struct Both {
    // Two rasterisers, so that nothing the partial drawing keeps between frames can help or spoil
    // the whole one it is compared with.
    SoftwareRasterizer kept{1}, whole{1};
    DamageTracker tracker;
    engine::Image frame;
    std::int64_t damagedPixels = 0;

    std::vector<Area> draw(const std::vector<ScreenQuad>& quads, int w, int h,
                           engine::Image& fresh) {
        // The frame is replaced only when its size changes; otherwise pixels outside the damaged
        // areas must survive from the frame before.
        if (frame.width != w || frame.height != h) {
            frame = engine::Image(w, h);
        }
        const Rgba8 background{10, 20, 30, 255};
        // The order matters: the tracker is given the rasteriser after it has prepared these
        // quads, and drawPrepared() then draws only the areas the tracker returned.
        kept.prepareFrame(quads, frame);
        std::vector<Area> areas = tracker.update(quads, kept, w, h, background);
        kept.drawPrepared(frame, areas, background);
        kept.endFrame();
        for (const Area& a : areas) {
            // Areas are half open and do not overlap, so adding up their sizes counts each redrawn
            // pixel once.
            damagedPixels += static_cast<std::int64_t>(a.x1 - a.x0) * (a.y1 - a.y0);
        }
        // A new image each time, so the reference carries nothing over from earlier frames.
        fresh = engine::Image(w, h);
        const Area all{0, 0, w, h};
        whole.drawAreas(quads, fresh, std::span(&all, 1), background);
        whole.endFrame();
        return areas;
    }
};

// A failed ASSERT leaves only this helper, at the first differing pixel; the calling test goes on
// with its next frame.
void expectSameFrames(const engine::Image& a, const engine::Image& b, int frame) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            ASSERT_EQ(pixel(a, x, y), pixel(b, x, y))
                << "frame " << frame << " at " << x << ", " << y;
        }
    }
}

TEST(DamageTracker, ADrawingSwappedInPlaceDamagesOnlyAroundWhatDiffers) {
    const auto first = std::make_shared<engine::Texture>(blob(200, 240, 0));
    // The second drawing differs in a 12 x 10 block only.
    const auto second =
        std::make_shared<engine::Texture>(withBlockChanged(blob(200, 240, 0), 90, 150, 12, 10, 33));
    const auto backdrop = std::make_shared<engine::Texture>(solid(64, 64, {200, 180, 160, 255}));
    Both both;
    engine::Image fresh;
    auto frameWith = [&](const std::shared_ptr<engine::Texture>& t) {
        // The drawing is shown at its own size at (40, 60), so the block at (90, 150) in the
        // picture starts at 40 + 90 = 130, 60 + 150 = 210 on screen.
        return std::vector<ScreenQuad>{quadOf(backdrop, 0, 0, 320, 400),
                                       quadOf(t, 40, 60, 200, 240)};
    };
    // The first frame only gives the tracker something to compare with, so its areas are not
    // checked.
    both.draw(frameWith(first), 320, 400, fresh);
    for (int i = 0; i < 4; ++i) {
        // The second drawing comes on even turns and the first on odd ones, so each turn is a
        // swap.
        const auto areas = both.draw(frameWith(i % 2 == 0 ? second : first), 320, 400, fresh);
        expectSameFrames(both.frame, fresh, i);
        std::int64_t pixels = 0;
        for (const Area& a : areas) {
            pixels += static_cast<std::int64_t>(a.x1 - a.x0) * (a.y1 - a.y0);
            // Every area lies around the changed block (screen 130..142 x 210..220).
            EXPECT_LE(a.x0, 130);
            EXPECT_GE(a.x1, 142);
            EXPECT_LT(a.x0, 142);
            EXPECT_GT(a.y1, 210);
        }
        // With no areas at all the loop above would check nothing.
        EXPECT_GT(pixels, 0);
        // The limit is 2,048 pixels, while the whole drawing covers 200 * 240 = 48,000.
        EXPECT_LE(pixels, 64 * 32) << "a swap damages its tiles, not the drawing's box";
    }
}

TEST(DamageTracker, RandomSessionsDrawnInPartsLookLikeWholeFrames) {
    const int w = 180, h = 150;
    std::vector<std::shared_ptr<engine::Texture>> drawings;
    // Each turn adds three drawings of one size that differ in a block, so indices 0 to 2, 3 to 5
    // and 6 to 8 are three animations. The plain square added afterwards is index 9.
    for (int k = 0; k < 3; ++k) {
        const engine::Image base = blob(60 + 10 * k, 50 + 5 * k, k);
        drawings.push_back(std::make_shared<engine::Texture>(base));
        drawings.push_back(
            std::make_shared<engine::Texture>(withBlockChanged(base, 5, 8, 9, 7, 77)));
        drawings.push_back(
            std::make_shared<engine::Texture>(withBlockChanged(base, 30, 20, 20, 3, 140)));
    }
    drawings.push_back(std::make_shared<engine::Texture>(solid(16, 16, {90, 90, 250, 255})));
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must be above zero. The seeds are fixed, which lets a failing
        // session be repeated.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        struct Item {
            int drawing = 0;
            float x = 0, y = 0, scale = 1;
            Rgba8 tint{};
        };
        std::vector<Item> items;
        for (int i = 0; i < 7; ++i) {
            // Positions start 30 pixels beyond the left and top edges, so some quads are cut off
            // by the frame. The scale is 1, 1.25 or 1.5.
            items.push_back({pick(int(drawings.size())), float(pick(w) - 30), float(pick(h) - 30),
                             1.0f + 0.25f * pick(3), Rgba8{}});
        }
        Both both;
        engine::Image fresh;
        for (int f = 0; f < 40; ++f) {
            for (Item& it : items) {
                // Each may change in several ways at once.
                if (pick(3) == 0) { // the next drawing of its animation
                    // Steps round within a group of three: 4 becomes 3 + 2 = 5, and 5 goes back to
                    // 3. The square at 9 would become 10, which the minimum holds at 9.
                    it.drawing = std::min((it.drawing / 3) * 3 + (it.drawing % 3 + 1) % 3,
                                          int(drawings.size()) - 1);
                }
                if (pick(6) == 0) {
                    it.x += float(pick(9) - 4);
                }
                if (pick(6) == 0) {
                    it.tint = pick(2) ? Rgba8{} : Rgba8{255, 200, 200, 160};
                }
            }
            if (pick(6) == 0 && items.size() > 2) {
                items.erase(items.begin() + pick(int(items.size())));
            }
            if (pick(6) == 0) {
                // The position may equal the size, which puts the new item last, on top of the
                // others.
                items.insert(
                    items.begin() + pick(int(items.size()) + 1),
                    Item{pick(int(drawings.size())), float(pick(w)), float(pick(h)), 1, Rgba8{}});
            }
            if (pick(10) == 0 && items.size() > 1) {
                std::swap(items[0], items[1]);
            }
            std::vector<ScreenQuad> quads;
            for (const Item& it : items) {
                const auto& t = drawings[std::size_t(it.drawing)];
                ScreenQuad q = quadOf(t, it.x, it.y, float(t->width()) * it.scale,
                                      float(t->height()) * it.scale);
                q.tint = it.tint;
                quads.push_back(std::move(q));
            }
            both.draw(quads, w, h, fresh);
            expectSameFrames(both.frame, fresh, f);
        }
        // Redrawing everything in all 40 frames would come to 40 * 180 * 150 = 1,080,000 pixels; a
        // smaller sum means that at least one frame was drawn in part.
        EXPECT_LT(both.damagedPixels, std::int64_t{40} * w * h) << "some frames drew in parts";
    }
}

TEST(DamageTracker, DisjointAreasNeverOverlapAndCoverEveryPixelAskedFor) {
    std::mt19937 rng(11);
    const int w = 120, h = 90;
    for (int round = 0; round < 50; ++round) {
        std::vector<Area> asked;
        const int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            const int x = int(rng() % w), y = int(rng() % h);
            // x is at most w - 1 and the width at least 1, so cutting at the frame's edge never
            // leaves an empty area. The same holds for y.
            asked.push_back(
                {x, y, std::min(w, x + 1 + int(rng() % 40)), std::min(h, y + 1 + int(rng() % 30))});
        }
        const auto areas = DamageTracker::disjoint(asked);
        // One counter for each pixel of the frame: at least 1 wherever something was asked for, at
        // most 1 everywhere. Covering more than was asked is allowed.
        std::vector<int> covered(std::size_t(w) * h, 0);
        for (const Area& a : areas) {
            for (int y = a.y0; y < a.y1; ++y)
                for (int x = a.x0; x < a.x1; ++x)
                    ++covered[std::size_t(y) * w + std::size_t(x)];
        }
        for (const Area& a : asked) {
            for (int y = a.y0; y < a.y1; ++y)
                for (int x = a.x0; x < a.x1; ++x)
                    ASSERT_GE(covered[std::size_t(y) * w + std::size_t(x)], 1) << round;
        }
        for (int c : covered)
            ASSERT_LE(c, 1) << "round " << round << ": areas overlap";
    }
}

} // namespace
} // namespace rendertest
