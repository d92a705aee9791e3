#pragma once

// Stretches its object's interface rectangle to the width of the main camera's view, less
// `margina` world units on each side, once before its first frame: the scroll windows of the
// category row and the element panel span the screen on every aspect, so the rows scroll over
// exactly the part that is off screen. On a scroll view's window the content keeps its scroll
// position through the change (the element panel, placed at its left end in the scene, opens
// there on every aspect).

#include "engine/Component.h"

namespace game {

class SirinaEkrana : public engine::Component {
public:
    DRESSUP_COMPONENT(SirinaEkrana)

    float margina = 0; // world units on each side

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
