#pragma once

// Turns desktop input into the engine's fingers and back key.
//  - The left mouse button is finger 0 (the primary pointer).
//  - Holding the right button adds finger 1, mirrored about a pivot: the point where the left
//    button went down while it is held, else the middle of the window. Finger 0 follows the
//    mouse, finger 1 the mirror image, so moving the mouse in and out pinches and circling it
//    twists. Letting go of the right button lifts finger 1 (and finger 0 unless the left button
//    is still held). A pivot closer to the mouse than `minimumArm()` (the right button pressed
//    before the mouse moved) moves out to that distance, along the line from the mouse through
//    it, or towards the game's middle when the mouse is on it: the two fingers start apart, so
//    a pinch and a twist have a distance and an angle to start from.
//  - A touch screen gives real fingers: each new touch takes the lowest free index, kept until
//    it lifts. Mouse events that SDL makes up from touches are ignored.
//  - Escape and Backspace (and the Android back key, AC Back) are the back key; key repeats are
//    ignored.
//  - Losing the window's focus lifts every finger (cancelled) and releases the back key.
// Window coordinates have their origin at the top-left; the engine's at the bottom-left. When the
// game is letterboxed in the window (see Letterbox.h) positions go through the same letterbox: a
// press or touch that starts on a bar is outside the game and ignored, and a finger that is down
// follows the pointer clamped to the game's edges.

#include "engine/Input.h"
#include "engine/Math.h"
#include "platform/Letterbox.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace platform {

class InputMapper {
public:
    explicit InputMapper(engine::Input& input) : input_(&input) {}

    // A window that is all game: window, drawable and game are width x height.
    void setWindowSize(int width, int height);
    // The window, its drawable area and the game's place in it.
    void setView(const ScreenView& view) { view_ = view; }
    const ScreenView& view() const { return view_; }

    // Returns true when the event was input (consumed).
    bool handle(const SDL_Event& event);

    // The same steps one at a time (window pixels from the top-left).
    void mouseButton(int button, bool down, int x, int y);
    void mouseMotion(int x, int y);
    void touch(std::int64_t device, std::int64_t finger, bool down, float nx, float ny);
    void touchMotion(std::int64_t device, std::int64_t finger, float nx, float ny);
    void key(SDL_Keycode key, bool down, bool repeat);
    void focusLost();

    // The finger indices held now by the mouse (for tests).
    bool mouseFinger0() const { return mouse0_; }
    bool mouseFinger1() const { return mouse1_; }
    // The least distance between the mouse and the mirror's pivot: a twentieth of the game's
    // shorter side (36 pixels at 720 x 1280, the two fingers two fingertips apart).
    float minimumArm() const {
        return static_cast<float>(std::min(view_.gameWidth, view_.gameHeight)) / 20.0f;
    }

private:
    // Window coordinates to the engine's; `inside` tells whether the point is on the game.
    engine::Vec2 toEngine(float x, float y, bool* inside = nullptr) const;
    engine::Vec2 mirrored(engine::Vec2 p) const { return pivot_ * 2.0f - p; }
    // `pivot`, moved out to minimumArm() from the mouse where it is nearer.
    engine::Vec2 armedPivot(engine::Vec2 pivot) const;
    int freeIndex() const;

    engine::Input* input_;
    ScreenView view_;
    bool left_ = false, right_ = false;
    bool mouse0_ = false, mouse1_ = false;
    engine::Vec2 leftPress_{}, pivot_{}, mouse_{};
    std::map<std::pair<std::int64_t, std::int64_t>, int> touches_; // -> finger index
    bool backHeld_ = false;
};

} // namespace platform
