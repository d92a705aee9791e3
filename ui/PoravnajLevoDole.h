#pragma once

// Puts its object, once before its first frame, at the world point of the viewport point
// (0.25, 0.2) 10 units in front of the main camera: a quarter across and a fifth up the view.

#include "engine/Component.h"

namespace game {

class PoravnajLevoDole : public engine::Component {
public:
    DRESSUP_COMPONENT(PoravnajLevoDole)

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
