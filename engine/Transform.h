#pragma once

#include "engine/Math.h"

namespace engine {

// The local placement of a scene object relative to its parent. Rotation is kept as Euler angles
// in degrees; only the rotation about the depth axis (z) takes part in composing world placements,
// which is all a 2D game turns its objects by.
struct Transform {
    Vec3 localPosition{};
    Vec3 localEulerAngles{};
    Vec3 localScale{1, 1, 1};

    bool operator==(const Transform&) const = default;
};

} // namespace engine
