#pragma once

// The "cover" rule for a picture shown behind a scene (a picked photo, a camera's feed): the
// picture keeps its own proportions and is made just large enough to cover the whole view;
// centred on the view, what falls outside it is cut, as much on one side as on the other.

#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The size, in the view's units, of a `pictureWidth` x `pictureHeight` picture covering a view
// of `view` (width, height). A picture or a view without an area gives the view itself.
constexpr Vec2 coverSize(float pictureWidth, float pictureHeight, Vec2 view) {
    if (!(pictureWidth > 0) || !(pictureHeight > 0) || !(view.x > 0) || !(view.y > 0))
        return view;
    const float scale = std::max(view.x / pictureWidth, view.y / pictureHeight);
    return {pictureWidth * scale, pictureHeight * scale};
}

// The part of a picture, in its own pixels, that shows when it covers a view of `view`: the
// middle, in the view's proportions (the whole picture when either has no area).
struct PicturePart {
    int x = 0, y = 0, width = 0, height = 0;
};
inline PicturePart coveredPart(int pictureWidth, int pictureHeight, Vec2 view) {
    const Vec2 cover =
        coverSize(static_cast<float>(pictureWidth), static_cast<float>(pictureHeight), view);
    if (pictureWidth <= 0 || pictureHeight <= 0 || !(cover.x > 0) || !(cover.y > 0))
        return {0, 0, std::max(0, pictureWidth), std::max(0, pictureHeight)};
    const int w = std::clamp(
        static_cast<int>(std::lround(static_cast<float>(pictureWidth) * view.x / cover.x)), 1,
        pictureWidth);
    const int h = std::clamp(
        static_cast<int>(std::lround(static_cast<float>(pictureHeight) * view.y / cover.y)), 1,
        pictureHeight);
    return {(pictureWidth - w) / 2, (pictureHeight - h) / 2, w, h};
}

} // namespace engine
