#pragma once

// The rule of the music and sound toggles: a switch counts as on when its key ("zvuk" or
// "sound", see PrefKeys.h) is stored and not 0, so a missing key counts as off; toggling stores
// the opposite as 1 or 0. (Readers that show a switch at start compare with 1 instead.)

#include "engine/Preferences.h"

#include <string_view>

namespace game {

inline bool switchIsOn(const engine::Preferences& prefs, std::string_view key) {
    return prefs.hasKey(key) && prefs.getInt(key, 0) != 0;
}

// Stores and returns the toggled state.
inline bool toggleSwitch(engine::Preferences& prefs, std::string_view key) {
    const bool now = !switchIsOn(prefs, key);
    prefs.setInt(key, now ? 1 : 0);
    return now;
}

} // namespace game
