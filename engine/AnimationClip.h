#pragma once

// Keyframed clips, described in scene data and played by Animation and Animator:
//
//   clips:
//     - name: DugmeAnim
//       wrap: Once                 # Once, Loop, PingPong or ClampForever
//       tracks:
//         - path: ""               # the animated object, relative to the animation's ("" itself)
//           property: scale        # see below
//           interpolation: linear  # linear or step
//           keys: [{t: 0, v: [1, 1, 1]}, {t: 0.1, v: [0.9, 0.9, 1]}, {t: 0.2, v: [1, 1, 1]}]
//
// Properties and the values of each key: position, scale, rotation (Euler angles in degrees)
// with three values, or one of their axes ("position.x", "scale.y", "rotation.z") with one;
// color with four (r, g, b, a) and "color.a" with one, applied to the object's SpriteRenderer,
// QuadRenderer, TextMesh, UIImage and UIText; active with one (0 inactive, otherwise active).
// A clip's length is its last key time over all tracks.

#include "engine/Math.h"
#include "engine/Visitor.h"

#include <string>
#include <vector>

namespace engine {

class GameObject;

enum class WrapMode { Once, Loop, PingPong, ClampForever };

struct Keyframe {
    float t = 0;
    std::vector<float> v;
    void visit(Visitor& visitor);
};

struct AnimationTrack {
    enum class Property { Position, Scale, Rotation, Color, Active };

    std::string path;
    std::string property = "position";
    std::string interpolation = "linear";
    std::vector<Keyframe> keys;

    void visit(Visitor& visitor);

    // Parsed from `property`: which property, and which component (-1 all of them).
    Property target() const;
    int component() const;
    // Number of values each key needs.
    std::size_t width() const;
    // Throws std::invalid_argument for an unknown property or interpolation, keys out of time
    // order or with the wrong number of values.
    void check() const;
    // Value component `i` at time t (keys clamped at both ends).
    float sample(float t, std::size_t i) const;
};

struct AnimationClip {
    std::string name;
    std::string wrap = "Once";
    std::vector<AnimationTrack> tracks;

    void visit(Visitor& visitor);

    WrapMode wrapMode() const;
    float length() const;
    // Time within the clip for a playing time (wrapped, mirrored or clamped by the wrap mode).
    float localTime(float time) const;
    // Sets every track's property on the objects below `root` at clip time `time`.
    void apply(GameObject& root, float time) const;
};

} // namespace engine
