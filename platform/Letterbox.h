#pragma once

// Where the game's picture goes in a desktop window, and where a pointer in the window lands in
// the game. The scenes lay out their edge-anchored panels once, for the screen's aspect when they
// start, so a window keeps the game's aspect whatever its own: the game is drawn at the largest
// size of that aspect that fits the window's drawable area (sharp when the window grows or goes
// fullscreen), centred, with bars filling the rest. Points on the bars are outside the game.

#include "engine/Math.h"

namespace platform {

// The screen shapes the scenes are laid out for (width / height): upright, from the tallest
// phones to tablets.
inline constexpr double kNarrowestAspect = 0.46;
inline constexpr double kWidestAspect = 0.75;

struct GameSize {
    int width = 0, height = 0;
    constexpr bool operator==(const GameSize&) const = default;
};

// The size the game plays at on a screen of width x height pixels (a window, the headless
// screen, a browser's viewport): the whole screen where its shape is one the scenes are laid out
// for; else the largest box that fits of the nearest such shape (narrower than the narrowest, or
// between the widest and square), or of 9:16 on a landscape screen (upright, as a phone is held),
// leaving the rest to bars. At least 1x1.
GameSize supportedGameSize(int width, int height);

// A rectangle in the drawable area, in pixels from its top-left corner.
struct GameRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const GameRect&) const = default;
};

// The largest rectangle of aspect aspectWidth:aspectHeight (rounded to whole pixels, at least
// 1x1) that fits a drawable area of drawableWidth x drawableHeight, centred in it. An empty
// drawable gives the aspect's own size at the origin.
GameRect fitGame(int aspectWidth, int aspectHeight, int drawableWidth, int drawableHeight);

// How window event coordinates (SDL's window units, top-left origin) become game pixels.
struct ScreenView {
    int windowWidth = 720, windowHeight = 1280;     // the window in event coordinates
    int drawableWidth = 720, drawableHeight = 1280; // the same area in pixels
    GameRect game{0, 0, 720, 1280};                 // the game's picture in the drawable
    int gameWidth = 720, gameHeight = 1280;         // the size the game draws at

    // A window without bars: window, drawable and game all width x height.
    static ScreenView whole(int width, int height);
    // The game at its aspect in a window of the given event and pixel sizes.
    static ScreenView letterboxed(int aspectWidth, int aspectHeight, int windowWidth,
                                  int windowHeight, int drawableWidth, int drawableHeight);
};

struct GamePoint {
    engine::Vec2 position; // game pixels from the top-left, clamped to the game's edges
    bool inside = false;   // false: the point is on a bar (or outside the window)
};

// Maps a point in window coordinates (top-left origin) into the game.
GamePoint windowToGame(const ScreenView& view, float x, float y);

} // namespace platform
