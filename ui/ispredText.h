#pragma once

// Sets the draw order of the object `gameObject` (set in the scene; not necessarily this
// component's own object) each time this object becomes active: its renderer's sorting layer
// becomes `sortingLayerName`, then its order in the layer `sortingOrder`.

#include "engine/Component.h"

#include <string>

namespace engine {
class GameObject;
}

namespace game {

class ispredText : public engine::Component {
public:
    DRESSUP_COMPONENT(ispredText)

    // The object whose renderer is changed (the scene's field "gameObject").
    engine::GameObject* target = nullptr;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
};

} // namespace game
