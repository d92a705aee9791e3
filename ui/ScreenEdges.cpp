/*
 * Converts screen and viewport points to world points through the main camera, and writes
 * positions and draw order onto objects. The camera is looked up on each call and a missing one
 * gives an empty optional, so callers test the result before using it and log warnNoCamera
 * otherwise.
 */
#include "ui/ScreenEdges.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Runtime.h"

#include <string>

namespace game::edges {

std::optional<engine::Vec3> screenToWorld(engine::Runtime& runtime, float x, float y) {
    const auto* camera = engine::Camera::main(runtime);
    if (!camera)
        return std::nullopt;
    return camera->screenToWorldPoint({x, y, 0});
}

std::optional<engine::Vec3> viewportToWorld(engine::Runtime& runtime, engine::Vec3 viewport) {
    const auto* camera = engine::Camera::main(runtime);
    if (!camera)
        return std::nullopt;
    return camera->viewportToWorldPoint(viewport);
}

void setWorldX(engine::GameObject& object, float x) {
    // The position is read whole and written back with one axis changed, so the other two keep
    // their values.
    auto p = object.position();
    p.x = x;
    object.setPosition(p);
}

void setWorldY(engine::GameObject& object, float y) {
    auto p = object.position();
    p.y = y;
    object.setPosition(p);
}

void warnNoCamera(const engine::Component& component) {
    component.runtime().log().warning(std::string(component.typeName()) + " on " +
                                      component.gameObject().path() +
                                      ": no main camera, the object stays where it is");
}

bool setSortingLayer(engine::GameObject& object, std::string_view layer, std::optional<int> order) {
    // The renderer is tried first: an object with both a renderer and a canvas has its renderer
    // changed and its canvas left alone.
    if (auto* renderer = object.getComponent<engine::Renderer>()) {
        renderer->sortingLayerName = std::string(layer);
        // The test is on the optional, not its value, so an order of 0 is written while an absent
        // one keeps the current order.
        if (order)
            renderer->sortingOrder = *order;
        return true;
    }
    if (auto* canvas = object.getComponent<engine::Canvas>()) {
        canvas->sortingLayerName = std::string(layer);
        if (order)
            canvas->sortingOrder = *order;
        return true;
    }
    return false;
}

} // namespace game::edges
