/*
 * Moves the linked object to the "text" sorting layer at start; without a link nothing happens.
 */
#include "ui/ForsirajIspred.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"

namespace game {

void ForsirajIspred::start() {
    if (obj)
        edges::setSortingLayer(*obj, "text");
}

void ForsirajIspred::visit(engine::Visitor& v) {
    v.field("obj", obj);
}

} // namespace game
