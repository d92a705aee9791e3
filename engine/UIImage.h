#pragma once

// An interface picture: its sprite stretched over its object's UIRect (kept in proportion with
// preserveAspect), tinted by `color`. Without a sprite it is a plain rectangle of its colour.
// With a fill method the image shows only `fillAmount` of itself, from `fillOrigin` (0: left or
// bottom, 1: right or top).

#include "engine/Component.h"
#include "engine/Math.h"

#include <array>
#include <memory>
#include <string>

namespace engine {

class Sprite;

enum class FillMethod { None, Horizontal, Vertical };

class UIImage : public Component {
public:
    DRESSUP_COMPONENT(UIImage)

    std::shared_ptr<Sprite> sprite;
    Color color{};
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool preserveAspect = false;
    bool raycastTarget = true;

    void visit(Visitor& v) override;

    // What is drawn, in the object's local space, and the part of the sprite (0..1 of its
    // texture) it shows; after preserveAspect and the fill. An empty rect draws nothing.
    struct Shape {
        Rect local;
        Rect uv;
    };
    Shape shape() const;
};

} // namespace engine
