#pragma once

// Pins its object's pivot to the left edge of the screen, once before its first frame: its world
// x becomes the world x of the screen point (0, 0); y and depth stay.

#include "engine/Component.h"

namespace game {

class ZalepiLevo : public engine::Component {
public:
    DRESSUP_COMPONENT(ZalepiLevo)

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
