#pragma once

// The "cover" rule for a picture shown behind a scene (a picked photo, a camera's feed): the
// picture keeps its own proportions and is made just large enough to cover the whole view;
// centred on the view, what falls outside it is cut, as much on one side as on the other.

#include "engine/Math.h"

#include <algorithm>

namespace engine {

// The size, in the view's units, of a `pictureWidth` x `pictureHeight` picture covering a view
// of `view` (width, height). A picture or a view without an area gives the view itself.
constexpr Vec2 coverSize(float pictureWidth, float pictureHeight, Vec2 view) {
    if (!(pictureWidth > 0) || !(pictureHeight > 0) || !(view.x > 0) || !(view.y > 0))
        return view;
    const float scale = std::max(view.x / pictureWidth, view.y / pictureHeight);
    return {pictureWidth * scale, pictureHeight * scale};
}

} // namespace engine
