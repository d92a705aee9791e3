#pragma once

// A 2D box collider in its object's local x/y plane: `center` (the offset) and `size`. Point
// tests use it (Physics::overlapPoint); rays from the camera do not hit 2D colliders. A box with
// a negative or zero extent contains no point.

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class BoxCollider2D : public Component {
public:
    DRESSUP_COMPONENT(BoxCollider2D)

    Vec2 center{};
    Vec2 size{1, 1};

    void visit(Visitor& v) override;

    Vec3 worldCenter() const;
    // Whether the world point's x/y lies in the box (edges included). Ignores `enabled`.
    bool containsPoint(Vec2 world) const;
};

} // namespace engine
