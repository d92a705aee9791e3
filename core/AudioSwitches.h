#pragma once

// The rule of the music ("zvuk") and sound ("sound") switches, for every toggle of every scene:
// a switch reads as on unless its key is missing or holds 0, and a toggle stores the opposite
// as 1 or 0. (Readers that decide whether to play compare the stored value with 1, so a
// missing key plays nothing; see core/PrefKeys.h.)

#include "engine/Preferences.h"

#include <string_view>

namespace game::audioswitch {

inline bool isOn(const engine::Preferences& prefs, std::string_view key) {
    return prefs.hasKey(key) && prefs.getInt(key, 0) != 0;
}

// Turns the switch over, stores it and returns its new state.
inline bool flip(engine::Preferences& prefs, std::string_view key) {
    const bool now = !isOn(prefs, key);
    prefs.setInt(key, now ? 1 : 0);
    return now;
}

} // namespace game::audioswitch
