#pragma once

// Pins its object's pivot to the right edge of the screen each time the object becomes active: its
// world x becomes the world x of the screen point (W, 0), W the screen width in pixels; y and
// depth stay.

#include "engine/Component.h"

namespace game {

class ZalepiDesno : public engine::Component {
public:
    DRESSUP_COMPONENT(ZalepiDesno)

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
};

} // namespace game
