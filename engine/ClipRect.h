#pragma once

// Clips what its object and every object below it show to a rectangle: drawing stops at its
// edges, and rays from the camera and 2D point tests miss the colliders below it outside it, so
// what cannot be seen cannot be tapped either. `rect` lies in the local x/y plane of `frame`, or
// of the clip's own object when `frame` is unset; a frame that stays put while the object moves
// (the window of a scrolling column) keeps the clip still. A turned frame clips to the
// rectangle's axis-aligned world bounds. Clips inside clips show only what lies in all of them.
//
//   - name: Column
//     components: [{type: ClipRect, frame: Panel, rect: [-5, -7, 10, 14]}]  # x, y, width, height

#include "engine/Component.h"
#include "engine/Math.h"

#include <optional>

namespace engine {

class GameObject;

class ClipRect : public Component {
public:
    DRESSUP_COMPONENT(ClipRect)

    Rect rect{-0.5f, -0.5f, 1, 1};
    GameObject* frame = nullptr;

    void visit(Visitor& v) override;

    // The rectangle in world space (axis-aligned bounds).
    Rect worldRect() const;

    // The world rectangle that `object` shows through: the overlap of the enabled clips on it
    // and on its parents, or nothing when none of them clips. An empty overlap has zero size.
    static std::optional<Rect> clipOf(const GameObject& object);
    // Whether a world point (x, y) lies inside every clip over `object` (true without clips).
    static bool shows(const GameObject& object, Vec2 worldPoint);
    // The overlap of two rectangles (zero size, at the nearer edge, when they are apart).
    static Rect intersect(const Rect& a, const Rect& b);
};

} // namespace engine
