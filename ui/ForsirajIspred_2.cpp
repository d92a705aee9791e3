/*
 * Moves the linked object to the "dugmici" sorting layer at start; without a link nothing happens.
 */
#include "ui/ForsirajIspred_2.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"

namespace game {

void ForsirajIspred_2::start() {
    if (obj)
        edges::setSortingLayer(*obj, "dugmici");
}

void ForsirajIspred_2::visit(engine::Visitor& v) {
    v.field("obj", obj);
}

} // namespace game
