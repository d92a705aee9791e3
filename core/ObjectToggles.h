#pragma once

// Null-tolerant switches of scene objects that the controllers set in their scenes (a reference
// the scene leaves unset is skipped).

#include "engine/GameObject.h"

namespace game {

inline void setActive(engine::GameObject* object, bool active) {
    if (object)
        object->setActive(active);
}

// Its own flag, whatever its parents say.
inline bool isActive(const engine::GameObject* object) {
    return object && object->activeSelf();
}

// Shows the "on" face of a switch and hides its "off" twin, or the other way round.
inline void showSwitch(engine::GameObject* on, engine::GameObject* off, bool isOn) {
    setActive(on, isOn);
    setActive(off, !isOn);
}

} // namespace game
