#pragma once

// Draws the object `obj` on the sorting layer "dugmici", which the scenes put above the sprite
// layers: once before its first frame, its renderer's sorting layer becomes "dugmici".

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class ForsirajIspred_2 : public engine::Component {
public:
    DRESSUP_COMPONENT(ForsirajIspred_2)

    engine::GameObject* obj = nullptr;

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
