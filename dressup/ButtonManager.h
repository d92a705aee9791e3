#pragma once

// The play scene's controller. Its behaviour (category and element browser, input and button
// dispatch, shuffle, panels and switches) lives here too; for now this file holds the
// process-wide fields that other scenes write.

#include <cstdint>

namespace game {

class ButtonManager {
public:
    // The chosen character: 0 Dinah, 1 Aria, 2 Philip, 3 the fourth character. Written by the
    // home scene's choice, read by the play scene.
    static std::int32_t redBrojLika;
};

} // namespace game
