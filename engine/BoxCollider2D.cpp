/*
 * Tests a world point by carrying it into local space and comparing its offset from center with
 * half the size on each axis.
 */
#include "engine/BoxCollider2D.h"

#include "engine/GameObject.h"

#include <cmath>

namespace engine {

void BoxCollider2D::visit(Visitor& v) {
    v.field("center", center);
    v.field("size", size);
}

Vec3 BoxCollider2D::worldCenter() const {
    return gameObject().transformPoint({center.x, center.y, 0});
}

bool BoxCollider2D::containsPoint(Vec2 world) const {
    // Written as a negated comparison so that a NaN size is rejected too.
    if (!(size.x > 0) || !(size.y > 0))
        return false;
    const GameObject& o = gameObject();
    const Vec3 s = o.lossyScale();
    if (s.x == 0 || s.y == 0)
        return false;
    const Vec3 local = o.inverseTransformPoint({world.x, world.y, o.position().z});
    return std::abs(local.x - center.x) <= size.x / 2 && std::abs(local.y - center.y) <= size.y / 2;
}

} // namespace engine
