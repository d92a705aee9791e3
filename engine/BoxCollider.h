#pragma once

// A 3D box collider: an axis-aligned box in its object's local space (centre and size), carried
// through the object's world placement. Rays from the camera hit it (see Physics.h).

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Math.h"

#include <optional>

namespace engine {

class BoxCollider : public Component {
public:
    DRESSUP_COMPONENT(BoxCollider)

    Vec3 center{};
    Vec3 size{1, 1, 1};

    void visit(Visitor& v) override;

    // The box's centre in world space.
    Vec3 worldCenter() const;
    // Distance along the ray to where it enters the box, if it does at a distance >= 0. A ray
    // that starts inside the box does not hit it. Ignores whether the collider is enabled.
    std::optional<float> intersect(const Ray& ray) const;
};

} // namespace engine
