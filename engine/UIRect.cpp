/*
 * Places the rectangle around its object's origin and carries it into world space through the
 * object's transform. Corners, centre and hit test all start from localRect(), so they agree on
 * where the edges lie.
 */
#include "engine/UIRect.h"

#include "engine/GameObject.h"

namespace engine {

void UIRect::visit(Visitor& v) {
    v.field("size", size);
    v.field("pivot", pivot);
}

Rect UIRect::localRect() const {
    // Size (100, 50) with pivot (0.5, 0) gives x from -50 and y from 0.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

std::array<Vec3, 4> UIRect::worldCorners() const {
    const Rect r = localRect();
    const GameObject& o = gameObject();
    return {o.transformPoint({r.xMin(), r.yMin(), 0}), o.transformPoint({r.xMax(), r.yMin(), 0}),
            o.transformPoint({r.xMax(), r.yMax(), 0}), o.transformPoint({r.xMin(), r.yMax(), 0})};
}

Vec3 UIRect::worldCenter() const {
    const Vec2 c = localRect().center();
    return gameObject().transformPoint({c.x, c.y, 0});
}

bool UIRect::containsWorldPoint(Vec2 world) const {
    const GameObject& o = gameObject();
    const Vec3 s = o.lossyScale();
    // A zero scale cannot be inverted, so this precedes inverseTransformPoint.
    if (s.x == 0 || s.y == 0 || size.x < 0 || size.y < 0)
        return false;
    const Vec3 local = o.inverseTransformPoint({world.x, world.y, o.position().z});
    return localRect().contains(local.xy());
}

} // namespace engine
