#pragma once

// Pins its object's pivot to the bottom edge of the screen, once before its first frame: its world
// y becomes the world y of the screen point (0, 0); x and depth stay.

#include "engine/Component.h"

namespace game {

class ZalepiDole : public engine::Component {
public:
    DRESSUP_COMPONENT(ZalepiDole)

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
