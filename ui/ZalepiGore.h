#pragma once

// Pins its object below the advertisement banner at the top of the screen, once before its
// first frame: the object's world y becomes the world y of the screen point (0, H - b) minus 1.5,
// H the screen height in pixels and b the banner height in pixels; x and depth stay.
//
// Banner allowance: an offset in density-independent points chosen by H (32 up to 400 px,
// 50 up to 720 px, 90 above), and b = the whole part of (dpi x offset / 160) in single
// precision, times 0.6 on screens of 300 dpi or more. A screen reporting 0 dpi gets b = 0.

#include "engine/Component.h"

#include <cstdint>

namespace engine {
class Runtime;
}

namespace game {

struct BannerAllowance {
    std::int32_t offset = 0;
    float bannerHeight = 0;
};

class ZalepiGore : public engine::Component {
public:
    DRESSUP_COMPONENT(ZalepiGore)

    std::int32_t offset = 0;
    float bannerHeight = 0;

    // The offset for a screen `screenHeight` pixels high.
    static std::int32_t offsetFor(int screenHeight);
    // The banner height for that offset at `dpi`.
    static float bannerHeightFor(float dpi, std::int32_t offset);
    static BannerAllowance allowanceFor(int screenHeight, float dpi);
    // The world y just below the banner (1.5 units under its bottom edge), seen by the main
    // camera; false when the scene has no main camera.
    static bool yBelowBanner(engine::Runtime& runtime, float bannerHeight, float& y);

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
