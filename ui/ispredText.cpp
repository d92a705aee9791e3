/*
 * Applies the layer and order to the target on each enable; the order is passed every time, so
 * even the default 0 replaces the target's own.
 */
#include "ui/ispredText.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "ui/ScreenEdges.h"

namespace game {

void ispredText::onEnable() {
    if (target)
        edges::setSortingLayer(*target, sortingLayerName, sortingOrder);
}

void ispredText::visit(engine::Visitor& v) {
    v.field("gameObject", target);
    v.field("sortingLayerName", sortingLayerName);
    v.field("sortingOrder", sortingOrder);
}

} // namespace game
