/*
 * Visits the sprite's drawing fields and computes its extent with flips applied.
 */
#include "engine/SpriteRenderer.h"

#include "engine/Sprite.h"

namespace engine {

void SpriteRenderer::visit(Visitor& v) {
    Renderer::visit(v);
    v.field("sprite", sprite);
    v.field("color", color);
    v.field("flipX", flipX);
    v.field("flipY", flipY);
}

Rect SpriteRenderer::localBounds() const {
    if (!sprite)
        return {};
    Rect r = sprite->localBounds();
    // The old right edge, negated, becomes the new left: -1 to 3 turns into -3 to 1.
    if (flipX)
        r.x = -(r.x + r.width);
    if (flipY)
        r.y = -(r.y + r.height);
    return r;
}

} // namespace engine
