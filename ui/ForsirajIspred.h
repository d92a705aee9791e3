#pragma once

// Draws the object `obj` on the sorting layer "text", which the scenes put above the sprite
// layers: once before its first frame, its renderer's sorting layer becomes "text".

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class ForsirajIspred : public engine::Component {
public:
    DRESSUP_COMPONENT(ForsirajIspred)

    engine::GameObject* obj = nullptr;

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
