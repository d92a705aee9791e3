#pragma once

// Draws a sprite at its object's placement, the sprite's pivot at the object's position, tinted
// by `color`. No sprite (or a sprite without a texture) draws nothing.

#include "engine/Math.h"
#include "engine/Renderer.h"

#include <memory>

namespace engine {

class Sprite;

class SpriteRenderer : public Renderer {
public:
    DRESSUP_COMPONENT(SpriteRenderer)

    std::shared_ptr<Sprite> sprite;
    Color color{};
    bool flipX = false;
    bool flipY = false;

    void visit(Visitor& v) override;

    // The sprite's extent in the object's local space (an empty rect without a sprite). Flipping
    // mirrors the extent about the pivot.
    Rect localBounds() const;
};

} // namespace engine
