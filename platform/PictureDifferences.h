#pragma once

// Where a quad that now draws another cached picture than in the frame before (an animation's
// next drawing, a garment put on in place of another) gives other screen pixels: the pixels
// whose stored premultiplied values differ, where either is visible, as a few rectangles. Two
// frames of an animation differ mostly in a part of their box (a strand of hair, the tip of a
// wing), so only that part is drawn again. An animation's drawings come back in turn, so the
// answer is remembered per pair of pictures and placements; pictures are remembered weakly.

#include "platform/SoftwareRasterizer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class PictureDifferences {
public:
    using Area = SoftwareRasterizer::Area;
    using Placement = SoftwareRasterizer::Placement;

    // The screen rectangles (apart, each a run of tiles) outside which `now` drawn at its
    // placement gives exactly the pixels `before` gave at its, both drawn with the same tint;
    // none when they give the same pixels. Nothing when either picture is no longer cached.
    std::optional<std::vector<Area>> between(const Placement& before, const Placement& now,
                                             const SoftwareRasterizer& raster);

    // The comparison itself: each picture's stored pixels within its placement's clip, and
    // transparent elsewhere.
    static std::vector<Area> compare(const ScaledSprite& a, const Placement& at,
                                     const ScaledSprite& b, const Placement& bt);

private:
    struct Entry {
        Placement before, now;
        std::vector<Area> areas;
        std::uint64_t lastUsed = 0;
    };
    static bool samePlace(const Placement& a, const Placement& b);
    static constexpr std::size_t kMostRemembered = 32;
    // What one differing pixel damages at least.
    static constexpr int kTileWidth = 32, kTileHeight = 16;
    std::vector<Entry> entries_;
    std::uint64_t uses_ = 0;
};

} // namespace platform
