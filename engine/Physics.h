#pragma once

// Queries over the colliders of the objects a frame shows (the active scene, then the objects
// kept across scene changes). Only colliders that are enabled, on active objects, count.
//
// Rays hit 3D box colliders only. `raycastAll` returns every hit, nearest first; hits at the same
// distance keep tree order (the order of walkLiveObjects: roots in order, parents before
// children, components in the order they were added). `raycast` returns the first of that list.
// Rays and point tests miss a collider below a ClipRect where the point lies outside the clip.

#include "engine/Camera.h"
#include "engine/Math.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class BoxCollider;
class BoxCollider2D;
class GameObject;
class Runtime;

struct RaycastHit {
    GameObject* object = nullptr;
    BoxCollider* collider = nullptr;
    float distance = 0; // from the ray's origin
    Vec3 point{};
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static std::optional<RaycastHit> raycast(Runtime& runtime, const Ray& ray,
                                             float maxDistance = kInfinity);
    static std::vector<RaycastHit> raycastAll(Runtime& runtime, const Ray& ray,
                                              float maxDistance = kInfinity);

    // Through a screen point (pixels from the bottom-left) from the main camera; nothing when
    // there is no main camera.
    static std::optional<RaycastHit> raycastFromScreen(Runtime& runtime, Vec2 screenPoint,
                                                       float maxDistance = kInfinity);
    static std::vector<RaycastHit> raycastAllFromScreen(Runtime& runtime, Vec2 screenPoint,
                                                        float maxDistance = kInfinity);
    // The name of the first object hit from the main camera through the screen point, "" for
    // none: the tap test the game's screens share.
    static std::string raycastName(Runtime& runtime, Vec2 screenPoint,
                                   float maxDistance = kInfinity);

    // 2D point tests against enabled BoxCollider2D components on active objects, tree order.
    static BoxCollider2D* overlapPoint(Runtime& runtime, Vec2 worldPoint);
    static std::vector<BoxCollider2D*> overlapPointAll(Runtime& runtime, Vec2 worldPoint);

    // The screen point over an object: the centre of its first enabled BoxCollider, else of its
    // first enabled BoxCollider2D, else of its UIRect, seen by the main camera. Nothing when the
    // object has none of them or there is no main camera. (Whether it is on screen is the
    // caller's test: 0 <= x < width, 0 <= y < height.)
    static std::optional<Vec2> screenPointOf(Runtime& runtime, const GameObject& object);
};

} // namespace engine
