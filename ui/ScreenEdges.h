#pragma once

// Small helpers of the screen-edge anchors and the draw-order components.

#include "engine/Math.h"

#include <optional>
#include <string_view>

namespace engine {
class Component;
class GameObject;
class Runtime;
} // namespace engine

namespace game::edges {

// The world point the main camera maps to the screen pixel (x, y); nothing without a camera.
std::optional<engine::Vec3> screenToWorld(engine::Runtime& runtime, float x, float y);
// The world point of a viewport point (u, v) at `distance` in front of the main camera.
std::optional<engine::Vec3> viewportToWorld(engine::Runtime& runtime, engine::Vec3 viewport);

void setWorldX(engine::GameObject& object, float x);
void setWorldY(engine::GameObject& object, float y);
void warnNoCamera(const engine::Component& component);

// Sets the sorting layer (and, when given, the order) of the object's renderer, or of its canvas
// when it is the root of an interface. Returns false when the object draws nothing of either.
bool setSortingLayer(engine::GameObject& object, std::string_view layer,
                     std::optional<int> order = std::nullopt);

} // namespace game::edges
