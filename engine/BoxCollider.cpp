/*
 * Finds where a world ray enters the box by moving the ray into local space, where the box is
 * axis-aligned, and clipping it against one pair of planes per axis. The result counts in lengths
 * of ray.direction, so it is a world distance when that has length 1.
 */
#include "engine/BoxCollider.h"

#include "engine/GameObject.h"

#include <cmath>
#include <limits>

namespace engine {

void BoxCollider::visit(Visitor& v) {
    v.field("center", center);
    v.field("size", size);
}

Vec3 BoxCollider::worldCenter() const {
    return gameObject().transformPoint(center);
}

std::optional<float> BoxCollider::intersect(const Ray& ray) const {
    const GameObject& o = gameObject();
    const Vec3 s = o.lossyScale();
    if (s.x == 0 || s.y == 0 || s.z == 0)
        return std::nullopt; // flattened to nothing
    // The placement is affine, so the ray's parameter is the same in local space.
    const Vec3 origin = o.inverseTransformPoint(ray.origin);
    // The difference of two transformed points drops the translation. It must stay unnormalised,
    // or t would no longer match the world ray under scaling.
    const Vec3 dir = o.inverseTransformPoint(ray.origin + ray.direction) - origin;
    const float lo[3] = {center.x - std::abs(size.x) / 2, center.y - std::abs(size.y) / 2,
                         center.z - std::abs(size.z) / 2};
    const float hi[3] = {center.x + std::abs(size.x) / 2, center.y + std::abs(size.y) / 2,
                         center.z + std::abs(size.z) / 2};
    const float org[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of planes: division is no use, and the ray either stays between
        // them or misses.
        if (std::abs(d[i]) < 1e-12f) {
            if (org[i] < lo[i] || org[i] > hi[i])
                return std::nullopt;
            continue;
        }
        float t0 = (lo[i] - org[i]) / d[i];
        float t1 = (hi[i] - org[i]) / d[i];
        // With a negative direction the high plane is met first.
        if (t0 > t1)
            std::swap(t0, t1);
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
        // The spans must overlap: x from 2 to 4 and y from 5 to 7 give 5 > 4, a miss.
        if (tEnter > tExit)
            return std::nullopt;
    }
    if (tEnter < 0)
        return std::nullopt; // behind the origin, or the origin is inside
    return tEnter;
}

} // namespace engine
