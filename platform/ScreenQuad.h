#pragma once

// One textured quad of a frame, in screen pixels: the plain data the scene walk produces and the
// software rasteriser consumes.

#include "engine/Image.h"
#include "engine/Math.h"

#include <cstdint>
#include <memory>

namespace engine {
class Texture;
}

namespace platform {

struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba8&) const = default;
    bool isOpaqueWhite() const { return r == 255 && g == 255 && b == 255 && a == 255; }
    static Rgba8 from(const engine::Color& c);
};

struct ScreenQuad {
    // The pixels: a texture of the game, or a picture the renderer made itself (text, sparkles).
    // Exactly one is set.
    std::shared_ptr<engine::Texture> texture;
    std::shared_ptr<const engine::Image> image;

    // The part of the picture drawn, in pixels, rows counted from the top edge.
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;

    // Where the source's top-left corner lands (screen pixels, origin top-left, y down), and
    // where its top edge (`right`) and left edge (`down`) run to. A mirrored picture has a
    // negative `right.x`; a turned one has non-zero `right.y` or `down.x`.
    engine::Vec2 origin{};
    engine::Vec2 right{};
    engine::Vec2 down{};

    // Multiplies every pixel (vertex colour, text colour).
    Rgba8 tint{};
    // Plain colour: the tint fills the quad and the picture's pixels do not matter (a white
    // picture must still be given, for quads that are turned).
    bool solid = false;

    // Only this part of the source is drawn, in 0..1 of the source rectangle from its top-left
    // corner (interface images with a fill amount).
    float clipU0 = 0, clipV0 = 0, clipU1 = 1, clipV1 = 1;

    // Screen pixels outside [clipLeft, clipRight) x [clipTop, clipBottom) are left alone, when
    // `clipped` (the quad's object lies below a ClipRect).
    bool clipped = false;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;

    // True when the edge vectors are (w, 0) and (0, h): the fast, cached path.
    bool axisAligned() const;
    // True when they are (0, w) and (h, 0): turned by a quarter or three quarters (mirrored or
    // not), each screen row showing one source column.
    bool quarterTurned() const;
};

} // namespace platform
