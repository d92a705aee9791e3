#pragma once

// Touches, the primary pointer and the back key. The platform (or the script player) feeds raw
// events between frames; at the start of each frame the runtime turns them into this frame's
// state. Positions are screen pixels with the origin at the bottom-left corner, y upwards.
// A finger pressed and released between two frames is seen as pressed in one frame and released
// in the next, so no phase is lost.

#include "engine/Math.h"

#include <deque>
#include <optional>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // ---- Reading (components) -------------------------------------------------------------------
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Touches in the order their fingers went down.
    const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }

    // The primary pointer: the first finger down (or the mouse).
    bool pointerDown() const { return pointerDown_; } // went down this frame
    bool pointerHeld() const { return pointerHeld_; } // is down
    bool pointerUp() const { return pointerUp_; }     // went up this frame
    Vec2 pointerPosition() const { return pointerPosition_; }

    bool backDown() const { return backDown_; } // the back key went down this frame
    bool backHeld() const { return backHeld_; }
    bool backUp() const { return backUp_; }

    // ---- Feeding (platform, script player) ------------------------------------------------------
    void press(int fingerId, Vec2 position);
    void move(int fingerId, Vec2 position);
    void release(int fingerId, Vec2 position);
    void cancel(int fingerId);
    void pressBack();
    void releaseBack();
    bool fingerDown(int fingerId) const; // as fed so far (not this frame's state)

    // ---- Runtime --------------------------------------------------------------------------------
    void beginFrame();
    void clear();

private:
    enum class EventKind { Press, Move, Release, Cancel, BackDown, BackUp };
    struct Event {
        EventKind kind;
        int fingerId;
        Vec2 position;
    };
    struct Finger {
        int id;
        Vec2 position;
        Vec2 lastPosition;
        TouchPhase phase;
        bool endsNow;
    };

    std::deque<Event> queue_;
    std::vector<Finger> fingers_; // in order of going down
    std::vector<int> fedDown_;    // fingers down as fed
    std::vector<Touch> touches_;
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    std::optional<int> pointerFinger_;
    Vec2 pointerPosition_{};
    bool backDown_ = false, backHeld_ = false, backUp_ = false;
};

} // namespace engine
