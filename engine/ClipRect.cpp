/*
 * Works out the world rectangle through which an object may show, by overlapping the clips found
 * on the way up its parents. clipOf() does the walk with worldRect() and intersect(), and shows()
 * applies the result to a point.
 */
#include "engine/ClipRect.h"

#include "engine/GameObject.h"

#include <algorithm>

namespace engine {

void ClipRect::visit(Visitor& v) {
    v.field("rect", rect);
    v.field("frame", frame);
}

Rect ClipRect::worldRect() const {
    const GameObject& space = frame ? *frame : gameObject();
    // All four corners are needed because a turn can make any of them the outermost. A 1 x 1
    // square turned by 45 degrees gets bounds about 1.41 on a side.
    const Vec3 corners[4] = {space.transformPoint({rect.xMin(), rect.yMin(), 0}),
                             space.transformPoint({rect.xMax(), rect.yMin(), 0}),
                             space.transformPoint({rect.xMax(), rect.yMax(), 0}),
                             space.transformPoint({rect.xMin(), rect.yMax(), 0})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Apart on one axis only, the result is flat: x ranges 0..4 and 6..8 give x 6 and width 0, while
// the height may stay positive. Further overlaps keep it empty.
Rect ClipRect::intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::optional<Rect> ClipRect::clipOf(const GameObject& object) {
    std::optional<Rect> out;
    for (const GameObject* o = &object; o; o = o->parent()) {
        const ClipRect* c = o->getComponent<ClipRect>();
        if (!c || !c->enabled() || c->isDestroyed())
            continue;
        const Rect r = c->worldRect();
        out = out ? intersect(*out, r) : r;
    }
    return out;
}

bool ClipRect::shows(const GameObject& object, Vec2 worldPoint) {
    const auto clip = clipOf(object);
    // Either side being 0 means nothing shows, so both are tested before the point.
    return !clip || (clip->width > 0 && clip->height > 0 && clip->contains(worldPoint));
}

} // namespace engine
