/*
 * Works out how much of the screen's top the banner takes and places the object under it. The
 * height picks an offset, the dpi turns it into pixels, and yBelowBanner turns those into a world
 * y. These steps are static and shared with ZalepiDesnoGoreMain, so changing them moves both
 * anchors.
 */
#include "ui/ZalepiGore.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"

#include <cmath>

namespace game {

std::int32_t ZalepiGore::offsetFor(int screenHeight) {
    // The limits are inclusive: 720 px still gives 50, 721 px gives 90.
    if (screenHeight <= 400)
        return 32;
    if (screenHeight <= 720)
        return 50;
    return 90;
}

float ZalepiGore::bannerHeightFor(float dpi, std::int32_t offset) {
    const float points = dpi * static_cast<float>(offset) / 160.0f;
    // Truncation comes before the factor, so the result can keep a fraction: 300 dpi with offset
    // 50 gives 93.75, cut to 93, then about 55.8.
    float b = std::trunc(points);
    if (dpi >= 300.0f)
        b *= 0.6f;
    return b;
}

BannerAllowance ZalepiGore::allowanceFor(int screenHeight, float dpi) {
    BannerAllowance a;
    a.offset = offsetFor(screenHeight);
    a.bannerHeight = bannerHeightFor(dpi, a.offset);
    return a;
}

bool ZalepiGore::yBelowBanner(engine::Runtime& runtime, float bannerHeight, float& y) {
    const float h = static_cast<float>(runtime.screen().height);
    const auto p = edges::screenToWorld(runtime, 0, h - bannerHeight);
    if (!p)
        return false;
    // The gap is in world units, so it is subtracted after the conversion; y is left untouched on
    // failure.
    y = p->y - 1.5f;
    return true;
}

void ZalepiGore::start() {
    const auto allowance = allowanceFor(runtime().screen().height, runtime().screen().dpi);
    offset = allowance.offset;
    bannerHeight = allowance.bannerHeight;
    float y = 0;
    if (!yBelowBanner(runtime(), bannerHeight, y)) {
        edges::warnNoCamera(*this);
        return;
    }
    edges::setWorldY(gameObject(), y);
}

void ZalepiGore::visit(engine::Visitor& v) {
    v.field("offset", offset);
    v.field("bannerHeight", bannerHeight);
}

} // namespace game
