#pragma once

// The rectangle of an interface element, in its object's local units: `size`, with the object's
// position at `pivot` (0..1 within the rectangle; (0.5, 0.5) the centre). The interface lives in
// world space below a Canvas object and is seen by the main camera like any sprite, so its
// rectangles are hit and laid out with the same world placements as everything else.

#include "engine/Component.h"
#include "engine/Math.h"

#include <array>

namespace engine {

class UIRect : public Component {
public:
    DRESSUP_COMPONENT(UIRect)

    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    void visit(Visitor& v) override;

    void setSize(Vec2 s) { size = s; }
    // The rectangle in the object's local space (the object's position is the origin).
    Rect localRect() const;
    // Corners in world space: lower-left, lower-right, upper-right, upper-left.
    std::array<Vec3, 4> worldCorners() const;
    Vec3 worldCenter() const;
    // Whether the world point's x/y falls inside the rectangle (edges included).
    bool containsWorldPoint(Vec2 world) const;
};

} // namespace engine
