/*
 * Converts the screen's bottom left corner to a world point at start and takes just its y; without
 * a main camera nothing moves.
 */
#include "ui/ZalepiDole.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"

namespace game {

void ZalepiDole::start() {
    const auto p = edges::screenToWorld(runtime(), 0, 0);
    if (!p) {
        edges::warnNoCamera(*this);
        return;
    }
    edges::setWorldY(gameObject(), p->y);
}

void ZalepiDole::visit(engine::Visitor& v) {
    (void)v;
}

} // namespace game
