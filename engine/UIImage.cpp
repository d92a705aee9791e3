/*
 * Passes an interface picture's fields to a visitor and works out where it is drawn. shape() takes
 * the object's rectangle and the sprite's texture region, shrinks the rectangle for
 * preserveAspect, then cuts both by the same fraction, so a fill crops the picture without
 * squeezing it. The fill comes last because it changes the proportions.
 */
#include "engine/UIImage.h"

#include "engine/EnumField.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/UIRect.h"

namespace engine {

namespace {
constexpr std::array<std::string_view, 3> kFillMethodNames{"None", "Horizontal", "Vertical"};
}

void UIImage::visit(Visitor& v) {
    v.field("sprite", sprite);
    v.field("color", color);
    enumField(v, "fillMethod", fillMethod, kFillMethodNames);
    v.field("fillOrigin", fillOrigin);
    v.field("fillAmount", fillAmount);
    v.field("preserveAspect", preserveAspect);
    v.field("raycastTarget", raycastTarget);
}

UIImage::Shape UIImage::shape() const {
    const UIRect* rect = gameObject().getComponent<UIRect>();
    if (!rect)
        return {};
    Rect local = rect->localRect();
    Rect uv{0, 0, 1, 1};
    if (sprite) {
        uv = sprite->uvRect();
        const Vec2 ss = sprite->worldSize();
        // The size tests keep the divisions below from dividing by zero.
        if (preserveAspect && ss.x > 0 && ss.y > 0 && local.width > 0 && local.height > 0) {
            const float spriteAspect = ss.x / ss.y;
            const float rectAspect = local.width / local.height;
            // Shrinks the rectangle toward its pivot until it has the sprite's proportions.
            if (spriteAspect > rectAspect) {
                const float h = local.width / spriteAspect;
                // For a 100x100 rectangle and a 2:1 sprite, h is 50; pivot.y 0.5 adds 25 to y.
                local.y += (local.height - h) * rect->pivot.y;
                local.height = h;
            } else {
                const float w = local.height * spriteAspect;
                local.x += (local.width - w) * rect->pivot.x;
                local.width = w;
            }
        }
    }
    const float amount = clamp01(fillAmount);
    if (fillMethod == FillMethod::Horizontal) {
        if (fillOrigin == 1) {
            // Uses the full width, so it precedes the scaling: width 200 at 0.25 shifts x by 150,
            // leaving 50.
            local.x += local.width * (1 - amount);
            uv.x += uv.width * (1 - amount);
        }
        local.width *= amount;
        uv.width *= amount;
    } else if (fillMethod == FillMethod::Vertical) {
        if (fillOrigin == 1) {
            local.y += local.height * (1 - amount);
            uv.y += uv.height * (1 - amount);
        }
        local.height *= amount;
        uv.height *= amount;
    }
    return {local, uv};
}

} // namespace engine
