#pragma once

// A textured quad of 1 x 1 local units centred on its object (scale the object to size it): the
// picture object of the photo screens and camera feeds. `mainTexture` is the material's main
// texture; `uvRect` the part of it shown (flip by a negative width or height).

#include "engine/Math.h"
#include "engine/Renderer.h"

#include <memory>

namespace engine {

class Texture;

class QuadRenderer : public Renderer {
public:
    DRESSUP_COMPONENT(QuadRenderer)

    std::shared_ptr<Texture> mainTexture;
    Color color{};
    Rect uvRect{0, 0, 1, 1};

    void visit(Visitor& v) override;

    void setMainTexture(std::shared_ptr<Texture> texture) { mainTexture = std::move(texture); }
    static constexpr Rect localBounds() { return {-0.5f, -0.5f, 1, 1}; }
};

} // namespace engine
