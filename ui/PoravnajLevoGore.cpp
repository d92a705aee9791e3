/*
 * Moves the object once, at start, to a point a quarter across and four fifths up the main
 * camera's view, 10 units deep; without a main camera it stays put and a warning is logged.
 */
#include "ui/PoravnajLevoGore.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"

namespace game {

void PoravnajLevoGore::start() {
    const auto p = edges::viewportToWorld(runtime(), {0.25f, 0.8f, 10.0f});
    if (!p) {
        edges::warnNoCamera(*this);
        return;
    }
    gameObject().setPosition(*p);
}

void PoravnajLevoGore::visit(engine::Visitor& v) {
    (void)v;
}

} // namespace game
