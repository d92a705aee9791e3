/*
 * Answers hit tests by walking the live objects and testing the enabled colliders of each one,
 * with the clip test applied at the point that was hit. The screen versions turn the point into a
 * ray through the main camera and hand it to the world versions, and raycastName builds on those
 * in turn. Nothing is cached between calls, so each query sees the colliders as they are at that
 * moment.
 */
#include "engine/Physics.h"

#include "engine/BoxCollider.h"
#include "engine/BoxCollider2D.h"
#include "engine/ClipRect.h"
#include "engine/GameObject.h"
#include "engine/SceneWalk.h"
#include "engine/UIRect.h"

#include <algorithm>

namespace engine {

namespace {

// A collider below a ClipRect is hit only where it can be seen.
bool shown(const GameObject& o, Vec3 point) {
    // Clipping is tested in x and y only; the depth of the point plays no part.
    return ClipRect::shows(o, {point.x, point.y});
}

} // namespace

std::vector<RaycastHit> Physics::raycastAll(Runtime& runtime, const Ray& ray, float maxDistance) {
    std::vector<RaycastHit> hits;
    walkLiveObjects(runtime, [&](GameObject& o) {
        if (!o.getComponent<BoxCollider>())
            return true; // most objects have none: no list to make
        for (BoxCollider* c : o.getComponents<BoxCollider>()) {
            if (!c->enabled())
                continue;
            // The limit is inclusive: with maxDistance 10 a hit at 10 counts and one at 10.5 does
            // not. The clip test comes last because it needs the point the intersection gives.
            if (auto t = c->intersect(ray); t && *t <= maxDistance && shown(o, ray.at(*t)))
                hits.push_back({&o, c, *t, ray.at(*t)});
        }
        return true;
    });
    // Nearest first; equal distances keep tree order.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        // Must stay a strict comparison, as sorting requires. Hits found at 5, 2 and 2 come out as
        // the first 2, the second 2, then 5.
        return a.distance < b.distance;
    });
    return hits;
}

// Keeps one best hit during the walk instead of building and sorting a list.
std::optional<RaycastHit> Physics::raycast(Runtime& runtime, const Ray& ray, float maxDistance) {
    std::optional<RaycastHit> best;
    walkLiveObjects(runtime, [&](GameObject& o) {
        if (!o.getComponent<BoxCollider>())
            return true; // most objects have none: no list to make
        for (BoxCollider* c : o.getComponents<BoxCollider>()) {
            if (!c->enabled())
                continue;
            // The strict < lets the earlier collider win a tie, which matches the front of
            // raycastAll: for distances 4, 2, 2 the first 2 replaces 4 and the second is refused.
            // The clip test belongs in this condition, since a clipped hit that became best would
            // hide a visible one farther away.
            if (auto t = c->intersect(ray);
                t && *t <= maxDistance && (!best || *t < best->distance) && shown(o, ray.at(*t)))
                best = RaycastHit{&o, c, *t, ray.at(*t)};
        }
        return true;
    });
    return best;
}

std::optional<RaycastHit> Physics::raycastFromScreen(Runtime& runtime, Vec2 screenPoint,
                                                     float maxDistance) {
    Camera* camera = Camera::main(runtime);
    if (!camera)
        return std::nullopt;
    return raycast(runtime, camera->screenPointToRay(screenPoint), maxDistance);
}

std::vector<RaycastHit> Physics::raycastAllFromScreen(Runtime& runtime, Vec2 screenPoint,
                                                      float maxDistance) {
    Camera* camera = Camera::main(runtime);
    if (!camera)
        return {};
    return raycastAll(runtime, camera->screenPointToRay(screenPoint), maxDistance);
}

std::string Physics::raycastName(Runtime& runtime, Vec2 screenPoint, float maxDistance) {
    auto hit = raycastFromScreen(runtime, screenPoint, maxDistance);
    // An object whose own name is empty gives the same result as no hit.
    return hit ? hit->object->name() : std::string();
}

BoxCollider2D* Physics::overlapPoint(Runtime& runtime, Vec2 worldPoint) {
    BoxCollider2D* found = nullptr;
    walkLiveObjects(runtime, [&](GameObject& o) {
        if (!o.getComponent<BoxCollider2D>())
            return true;
        for (BoxCollider2D* c : o.getComponents<BoxCollider2D>())
            if (c->enabled() && c->containsPoint(worldPoint) && ClipRect::shows(o, worldPoint)) {
                // The first match is kept and the lambda returns false, where overlapPointAll
                // carries on with true.
                found = c;
                return false;
            }
        return true;
    });
    return found;
}

std::vector<BoxCollider2D*> Physics::overlapPointAll(Runtime& runtime, Vec2 worldPoint) {
    std::vector<BoxCollider2D*> found;
    walkLiveObjects(runtime, [&](GameObject& o) {
        if (!o.getComponent<BoxCollider2D>())
            return true;
        for (BoxCollider2D* c : o.getComponents<BoxCollider2D>())
            if (c->enabled() && c->containsPoint(worldPoint) && ClipRect::shows(o, worldPoint))
                found.push_back(c);
        return true;
    });
    return found;
}

std::optional<Vec2> Physics::screenPointOf(Runtime& runtime, const GameObject& object) {
    Camera* camera = Camera::main(runtime);
    if (!camera)
        return std::nullopt;
    std::optional<Vec3> world;
    for (BoxCollider* c : object.getComponents<BoxCollider>())
        if (c->enabled()) {
            // A disabled collider is passed over, so a later enabled one can still supply the
            // centre. Once world is set, the fallbacks below are skipped.
            world = c->worldCenter();
            break;
        }
    if (!world)
        for (BoxCollider2D* c : object.getComponents<BoxCollider2D>())
            if (c->enabled()) {
                world = c->worldCenter();
                break;
            }
    if (!world)
        if (UIRect* r = object.getComponent<UIRect>())
            world = r->worldCenter();
    if (!world)
        return std::nullopt;
    return camera->worldToScreenPoint(*world).xy();
}

} // namespace engine
