#pragma once

// The analytics sender. Screens send its object the message "ButtonClick" with a label
// ("Scenaplay***btnMenu", "about***linkGoogle+", "More games***lanternfablegame"); the label goes
// unchanged to the host method "callFlurry" and then to the debug log. Without the host labels
// are dropped. A refused call is logged as an error and the label is lost; the sender of the
// message is not disturbed.

#include "engine/Component.h"

#include <string>

namespace game {

class DugmiciKomunikacija : public engine::Component {
public:
    DRESSUP_COMPONENT(DugmiciKomunikacija)

    void ButtonClick(const std::string& button);

    void visit(engine::Visitor& v) override;
};

} // namespace game
