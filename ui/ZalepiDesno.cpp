/*
 * Looks up the right edge afresh on each enable, so a changed screen width takes effect at the
 * next activation and not before.
 */
#include "ui/ZalepiDesno.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"

namespace game {

void ZalepiDesno::onEnable() {
    const auto p = edges::screenToWorld(runtime(), static_cast<float>(runtime().screen().width), 0);
    if (!p) {
        edges::warnNoCamera(*this);
        return;
    }
    edges::setWorldX(gameObject(), p->x);
}

void ZalepiDesno::visit(engine::Visitor& v) {
    (void)v;
}

} // namespace game
