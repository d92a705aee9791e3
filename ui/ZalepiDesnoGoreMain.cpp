/*
 * Uses ZalepiGore's static functions to get the banner allowance from the screen's height and dpi,
 * then changes just the y of its object.
 */
#include "ui/ZalepiDesnoGoreMain.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"
#include "ui/ZalepiGore.h"

namespace game {

std::int32_t ZalepiDesnoGoreMain::offset = 0;

void ZalepiDesnoGoreMain::start() {
    const auto allowance =
        ZalepiGore::allowanceFor(runtime().screen().height, runtime().screen().dpi);
    // Both values are stored before the camera is needed, so they are set even when the object
    // cannot be moved.
    offset = allowance.offset;
    bannerHeight = allowance.bannerHeight;
    float y = 0;
    if (!ZalepiGore::yBelowBanner(runtime(), bannerHeight, y)) {
        edges::warnNoCamera(*this);
        return;
    }
    edges::setWorldY(gameObject(), y);
}

void ZalepiDesnoGoreMain::visit(engine::Visitor& v) {
    v.field("bannerHeight", bannerHeight);
}

} // namespace game
