#pragma once

// Stand-in for the home and play controllers while their scenes are placeholders: the buttons of
// the placeholder "ScenaMain" and "ScenaPlay" call these operations so the scene order can be
// walked end to end.
//   "ChooseCharacter" (0..3)  stores the character, hands "ScenaPlay" to the loading scene, shows
//                             the banner and after 1 second loads "Loading"
//   "GoHome"                  after 1 second loads "Loading" (which leads to "ScenaMain")

#include "engine/Component.h"

namespace game {

class PlaceholderFlow : public engine::Component {
public:
    DRESSUP_COMPONENT(PlaceholderFlow)

    void ChooseCharacter(int index);
    void GoHome();

    void visit(engine::Visitor& v) override;

private:
    engine::Routine LoadAfterSecond();
};

} // namespace game
