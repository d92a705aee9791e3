/*
 * Turns float colours into bytes and tells from a quad's edge vectors, within a small tolerance,
 * whether it lies straight, is turned by quarters, or neither.
 */
#include "platform/ScreenQuad.h"

#include <cmath>

namespace platform {

namespace {

std::uint8_t channel(float v) {
    // Written as a negation so that NaN gives 0 too, instead of reaching the cast.
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= 1.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

} // namespace

Rgba8 Rgba8::from(const engine::Color& c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

namespace {
constexpr float kEpsilon = 1e-3f;
}

bool ScreenQuad::axisAligned() const {
    return std::fabs(right.y) < kEpsilon && std::fabs(down.x) < kEpsilon &&
           std::fabs(right.x) >= kEpsilon && std::fabs(down.y) >= kEpsilon;
}

bool ScreenQuad::quarterTurned() const {
    return std::fabs(right.x) < kEpsilon && std::fabs(down.y) < kEpsilon &&
           std::fabs(right.y) >= kEpsilon && std::fabs(down.x) >= kEpsilon;
}

} // namespace platform
