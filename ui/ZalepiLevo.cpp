/*
 * Shares the corner point (0, 0) with the bottom anchor but applies its x alone, so both can act
 * on one object.
 */
#include "ui/ZalepiLevo.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"

namespace game {

void ZalepiLevo::start() {
    const auto p = edges::screenToWorld(runtime(), 0, 0);
    if (!p) {
        edges::warnNoCamera(*this);
        return;
    }
    edges::setWorldX(gameObject(), p->x);
}

void ZalepiLevo::visit(engine::Visitor& v) {
    (void)v;
}

} // namespace game
