/*
 * Turns SDL mouse, touch, key and focus events into press, move, release and cancel calls on the
 * engine's input. handle() passes an event to one of the step methods, and positions go through
 * toEngine(), so the view set last decides where they land. The buttons (left_, right_) are
 * tracked apart from the fingers they hold (mouse0_, mouse1_), because either button can hold
 * finger 0 down. These flags and touches_ decide whether a later move or lift reaches the engine.
 */
#include "platform/InputMapper.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

void InputMapper::setWindowSize(int width, int height) {
    view_ = ScreenView::whole(width, height);
}

// Flips y about the game's height: in an unscaled 720 x 1280 game, a point 100 pixels below the
// top edge comes out at y = 1180. The result is clamped to the game even when `inside` is false.
engine::Vec2 InputMapper::toEngine(float x, float y, bool* inside) const {
    const GamePoint p = windowToGame(view_, x, y);
    if (inside)
        *inside = p.inside;
    return {p.position.x, static_cast<float>(view_.gameHeight) - p.position.y};
}

// Indices held by the mouse count as taken too: with finger 0 on the mouse and touches on 1 and 3,
// the next touch gets 2.
int InputMapper::freeIndex() const {
    std::set<int> used;
    if (mouse0_) {
        used.insert(0);
    }
    if (mouse1_) {
        used.insert(1);
    }
    for (const auto& [key, index] : touches_) {
        used.insert(index);
    }
    int i = 0;
    while (used.count(i)) {
        ++i;
    }
    return i;
}

// At 720 x 1280 the arm is 36, so a pivot 9 pixels to the right of the mouse moves to 36 pixels,
// and the mirrored finger starts 72 pixels from the mouse.
engine::Vec2 InputMapper::armedPivot(engine::Vec2 pivot) const {
    const float arm = minimumArm();
    const engine::Vec2 out = pivot - mouse_;
    const float length = std::hypot(out.x, out.y);
    if (length >= arm)
        return pivot;
    // A zero length has no direction to scale along and would divide by zero.
    if (length > 0)
        return mouse_ + out * (arm / length);
    // On the pivot itself: beside the mouse, towards the middle of the game.
    const float middle = static_cast<float>(view_.gameWidth) / 2.0f;
    return mouse_ + engine::Vec2{mouse_.x > middle ? -arm : arm, 0};
}

void InputMapper::mouseButton(int button, bool down, int x, int y) {
    bool inside = false;
    mouse_ = toEngine(static_cast<float>(x), static_cast<float>(y), &inside);
    // Releases go on even from a bar; otherwise a drag that ends there would leave its finger
    // down.
    if (down && !inside)
        return; // a press on a bar is outside the game
    if (button == SDL_BUTTON_LEFT) {
        if (down && !left_) {
            left_ = true;
            leftPress_ = mouse_;
            // The right button may already hold finger 0; this press then only records the button
            // and its position, and the current pivot stays.
            if (!mouse0_) {
                mouse0_ = true;
                input_->press(0, mouse_);
            }
        } else if (!down && left_) {
            left_ = false;
            // Finger 0 stays down for the mirror gesture while the right button is held; that
            // button's release lifts it later.
            if (!right_ && mouse0_) {
                mouse0_ = false;
                input_->release(0, mouse_);
            }
        }
    } else if (button == SDL_BUTTON_RIGHT) {
        if (down && !right_) {
            right_ = true;
            // Fixed once for the whole hold, so finger 1's press, moves and release mirror about
            // the same point.
            pivot_ = armedPivot(left_ ? leftPress_
                                      : engine::Vec2{static_cast<float>(view_.gameWidth) / 2.0f,
                                                     static_cast<float>(view_.gameHeight) / 2.0f});
            if (!mouse0_) {
                mouse0_ = true;
                input_->press(0, mouse_);
            }
            mouse1_ = true;
            input_->press(1, mirrored(mouse_));
        } else if (!down && right_) {
            right_ = false;
            if (mouse1_) {
                mouse1_ = false;
                input_->release(1, mirrored(mouse_));
            }
            if (!left_ && mouse0_) {
                mouse0_ = false;
                input_->release(0, mouse_);
            }
        }
    }
}

void InputMapper::mouseMotion(int x, int y) {
    mouse_ = toEngine(static_cast<float>(x), static_cast<float>(y));
    if (mouse0_) {
        input_->move(0, mouse_);
    }
    if (mouse1_) {
        input_->move(1, mirrored(mouse_));
    }
}

void InputMapper::touch(std::int64_t device, std::int64_t finger, bool down, float nx, float ny) {
    // Both ids form the key, so equal finger ids on two devices stay separate.
    const auto key = std::make_pair(device, finger);
    bool inside = false;
    const engine::Vec2 p = toEngine(nx * static_cast<float>(view_.windowWidth),
                                    ny * static_cast<float>(view_.windowHeight), &inside);
    auto it = touches_.find(key);
    if (down) {
        // A touch that starts on a bar gets no entry, so its later motion and lift find nothing
        // and are dropped.
        if (it != touches_.end() || !inside) {
            return;
        }
        const int index = freeIndex();
        touches_.emplace(key, index);
        input_->press(index, p);
    } else if (it != touches_.end()) {
        input_->release(it->second, p);
        touches_.erase(it);
    }
}

void InputMapper::touchMotion(std::int64_t device, std::int64_t finger, float nx, float ny) {
    auto it = touches_.find(std::make_pair(device, finger));
    if (it != touches_.end()) {
        input_->move(it->second, toEngine(nx * static_cast<float>(view_.windowWidth),
                                          ny * static_cast<float>(view_.windowHeight)));
    }
}

void InputMapper::key(SDL_Keycode key, bool down, bool repeat) {
    if (repeat || (key != SDLK_ESCAPE && key != SDLK_BACKSPACE && key != SDLK_AC_BACK)) {
        return;
    }
    // The keys share one flag: with Escape and Backspace both down, the engine gets one press, and
    // the first key to come up releases it.
    if (down && !backHeld_) {
        backHeld_ = true;
        input_->pressBack();
    } else if (!down && backHeld_) {
        backHeld_ = false;
        input_->releaseBack();
    }
}

void InputMapper::focusLost() {
    if (mouse0_) {
        input_->cancel(0);
    }
    if (mouse1_) {
        input_->cancel(1);
    }
    // Clearing the button flags too means a button let go after the focus is lost sends no release
    // for a cancelled finger.
    mouse0_ = mouse1_ = left_ = right_ = false;
    for (const auto& [key, index] : touches_) {
        input_->cancel(index);
    }
    touches_.clear();
    if (backHeld_) {
        backHeld_ = false;
        input_->releaseBack();
    }
}

bool InputMapper::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) {
            return true;
        }
        mouseButton(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) {
            return true;
        }
        mouseMotion(e.motion.x, e.motion.y);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        touch(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN, e.tfinger.x,
              e.tfinger.y);
        return true;
    case SDL_FINGERMOTION:
        touchMotion(e.tfinger.touchId, e.tfinger.fingerId, e.tfinger.x, e.tfinger.y);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        return e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
               e.key.keysym.sym == SDLK_AC_BACK;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            focusLost();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace platform
