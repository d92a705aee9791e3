#pragma once

// Which parts of the frame a new list of screen quads changes, against the list drawn last time.
// Quads are compared by what they draw (picture and its version, source part, placement, tint,
// clips); the lists are matched from both ends, and what lies between pair by pair, so a quad
// that appears, goes, moves, changes or changes place in the order damages where it was and
// where it is. A quad that draws another cached picture in place of its last one, with the same
// tint, damages only where the two pictures differ (PictureDifferences). Every pixel outside the
// damage is covered by the same quads in the same order as before, giving the same values, so it
// keeps its value. The areas come back disjoint, merged where that costs little. Pictures are
// remembered weakly: the tracker never keeps a texture alive.

#include "platform/PictureDifferences.h"
#include "platform/ScreenQuad.h"
#include "platform/SoftwareRasterizer.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class DamageTracker {
public:
    using Area = SoftwareRasterizer::Area;

    // The areas to draw again for this frame: none when nothing changed, the whole frame after
    // a change of size or background, or when nothing was drawn before.
    // `raster` has prepared this frame's quads: it says per quad which way it draws it (a quad
    // drawn another way than last time counts as changed) and which cached picture it draws.
    std::vector<Area> update(const std::vector<ScreenQuad>& quads, const SoftwareRasterizer& raster,
                             int width, int height, Rgba8 background);
    // Forgets the last frame: the next update damages everything.
    void reset() { valid_ = false; }

    // Makes the areas disjoint: those that overlap or touch are united where the rectangle
    // around both costs little more than the two, the rest are cut apart; beyond a few dozen,
    // the most wasteful are united.
    static std::vector<Area> disjoint(std::vector<Area> areas);

    // The screen pixels a quad may touch (its bounds, a pixel wider, within its clip and the
    // frame); empty when it touches none.
    static Area bounds(const ScreenQuad& q, int width, int height);

private:
    struct Mark {
        const void* identity = nullptr;
        std::weak_ptr<const void> owner;
        std::uint64_t version = 0;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        engine::Vec2 origin{}, right{}, down{};
        Rgba8 tint{};
        bool solid = false;
        float clipU0 = 0, clipV0 = 0, clipU1 = 1, clipV1 = 1;
        bool clipped = false;
        int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
        Area area{};
        std::uint8_t how = 0;
        std::optional<SoftwareRasterizer::Placement> placed;
        bool same(const Mark& o) const;
    };
    static Mark markOf(const ScreenQuad& q, int width, int height);
    // Where `is` draws other pixels than `was` did, when both draw a cached picture with the
    // same tint and only the picture changed; else nothing (both areas are damaged whole).
    std::optional<std::vector<Area>> pictureChange(const Mark& was, const Mark& is,
                                                   const SoftwareRasterizer& raster);

    PictureDifferences differences_;
    std::vector<Mark> last_;
    int width_ = 0, height_ = 0;
    Rgba8 background_{};
    bool valid_ = false;
};

} // namespace platform
