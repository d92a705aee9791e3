#pragma once

// The page's canvas: the game's frame shown on it, and the page's pointers and keys fed to the
// engine's input.
//  - The canvas holds the game's picture pixel for pixel (its size in device pixels); the page
//    shows it at the largest size of the game's aspect that fits the viewport, centred on black
//    bars, and keeps doing so when the viewport turns or resizes. A frame puts only the
//    rectangle that changed on the canvas, and a still frame nothing.
//  - Every pointer (touch, pen or mouse) is a finger: each new one takes the lowest free index,
//    kept until it lifts. Positions are game pixels; a pointer that goes down on a bar is
//    outside the game, and one that is down is followed off the canvas, clamped to its edges.
//  - Escape and Backspace, and the browser's back button or gesture, are the back key.
//  - The browser starts sound only after a user gesture: the first touch or key resumes it.

#include "engine/Image.h"
#include "engine/Input.h"
#include "platform/SoftwareRasterizer.h"

#include <utility>

namespace platform {

class WebCanvas {
public:
    // The game's size for this viewport: the size it plays at on the viewport in device pixels
    // (supportedGameSize: the whole viewport where its shape is an upright phone's or a
    // tablet's), scaled down so the longer side is at most `maxSide`.
    static std::pair<int, int> gameSizeForViewport(int maxSide);

    WebCanvas(engine::Input& input, int gameWidth, int gameHeight);
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Shows a frame of the game's size, of which only `changed` differs from the frame shown
    // before (the canvas keeps the rest; nothing is done when it is empty).
    void present(const engine::Image& frame, SoftwareRasterizer::Area changed);

    // From the page's listeners (see WebCanvas.cpp).
    void pointer(int kind, int finger, double x, double y);
    void back(bool down);

private:
    engine::Input& input_;
    int width_, height_;
};

} // namespace platform
