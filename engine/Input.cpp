/*
 * Turns raw finger and back-key events, queued as they are fed, into the state that is read during
 * one frame. The feeding functions check each finger against fedDown_, which runs ahead of
 * fingers_: the first holds what has been fed, the second what frames have shown so far.
 * beginFrame drains the queue, puts back the events that would hide a phase, and then derives
 * touches_ and the pointer from fingers_. That state therefore changes only there and in clear.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

void Input::press(int fingerId, Vec2 position) {
    // A second press without an end in between is dropped, so presses and ends of one finger
    // alternate in the queue.
    if (fingerDown(fingerId))
        return;
    fedDown_.push_back(fingerId);
    queue_.push_back({EventKind::Press, fingerId, position});
}

void Input::move(int fingerId, Vec2 position) {
    if (!fingerDown(fingerId))
        return;
    queue_.push_back({EventKind::Move, fingerId, position});
}

void Input::release(int fingerId, Vec2 position) {
    if (!fingerDown(fingerId))
        return;
    // The finger counts as up at once, though its end is still queued, so it can be pressed again
    // before the next frame.
    std::erase(fedDown_, fingerId);
    queue_.push_back({EventKind::Release, fingerId, position});
}

void Input::cancel(int fingerId) {
    if (!fingerDown(fingerId))
        return;
    std::erase(fedDown_, fingerId);
    queue_.push_back({EventKind::Cancel, fingerId, {}});
}

void Input::pressBack() {
    queue_.push_back({EventKind::BackDown, 0, {}});
}
void Input::releaseBack() {
    queue_.push_back({EventKind::BackUp, 0, {}});
}

bool Input::fingerDown(int fingerId) const {
    return std::find(fedDown_.begin(), fedDown_.end(), fingerId) != fedDown_.end();
}

// Held fingers vanish without an Ended or Canceled phase, and a release fed for one of them
// afterwards is ignored because fedDown_ is empty. pointerPosition_ keeps its last value.
void Input::clear() {
    queue_.clear();
    fingers_.clear();
    fedDown_.clear();
    touches_.clear();
    pointerDown_ = pointerHeld_ = pointerUp_ = false;
    pointerFinger_.reset();
    backDown_ = backHeld_ = backUp_ = false;
}

void Input::beginFrame() {
    // Fingers that ended last frame are gone now.
    std::erase_if(fingers_, [](const Finger& f) { return f.endsNow; });
    for (Finger& f : fingers_) {
        // The position at the start of the frame is the base for deltaPosition and for telling
        // Moved from Stationary.
        f.lastPosition = f.position;
        f.phase = TouchPhase::Stationary;
    }
    // The down and up flags last one frame; the held flags carry over.
    pointerDown_ = pointerUp_ = false;
    backDown_ = backUp_ = false;

    // Take events in order; a finger takes at most one press or end per frame (moves merge), and
    // the back key one change per frame, so every phase is seen.
    std::vector<int> changed;
    bool backChanged = false;
    std::deque<Event> later;
    while (!queue_.empty()) {
        Event ev = queue_.front();
        queue_.pop_front();
        const bool isBack = ev.kind == EventKind::BackDown || ev.kind == EventKind::BackUp;
        if (isBack) {
            if (backChanged) {
                later.push_back(ev);
                continue;
            }
            backChanged = true;
            if (ev.kind == EventKind::BackDown) {
                // A repeated BackDown while the key is held gives no second down, yet still uses
                // up this frame's one change.
                backDown_ = !backHeld_;
                backHeld_ = true;
            } else {
                backUp_ = backHeld_;
                backHeld_ = false;
            }
            continue;
        }
        const bool blocked =
            std::find(changed.begin(), changed.end(), ev.fingerId) != changed.end();
        // Once a finger's event waits, its later events wait too (order per finger is kept).
        const bool waits = std::any_of(later.begin(), later.end(), [&](const Event& l) {
            // Back events carry finger id 0, so without the kind test a waiting back event would
            // also hold up finger 0.
            return l.fingerId == ev.fingerId && l.kind != EventKind::BackDown &&
                   l.kind != EventKind::BackUp;
        });
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.id == ev.fingerId; });
        // Press, release, press of one finger between two frames takes three frames: Began in the
        // first, Ended in the second, and Began again in the third, once the ended finger has been
        // erased. A move queued behind a waiting event waits with it, otherwise it would shift the
        // older touch.
        if (waits || (blocked && ev.kind != EventKind::Move) ||
            (blocked && it != fingers_.end() && it->endsNow)) {
            later.push_back(ev);
            continue;
        }
        switch (ev.kind) {
        case EventKind::Press:
            if (it == fingers_.end()) {
                fingers_.push_back(
                    {ev.fingerId, ev.position, ev.position, TouchPhase::Began, false});
                changed.push_back(ev.fingerId);
            } else {
                later.push_back(ev); // the old touch on this finger ends first
            }
            break;
        case EventKind::Move:
            if (it != fingers_.end()) {
                it->position = ev.position;
                // Only a Stationary finger becomes Moved, so a press merged with a move still
                // reads Began. Pressed at (10, 10) and moved to (14, 10), it shows Began at (14,
                // 10) with a delta of (4, 0).
                if (it->phase == TouchPhase::Stationary && it->position != it->lastPosition)
                    it->phase = TouchPhase::Moved;
            }
            break;
        case EventKind::Release:
        case EventKind::Cancel:
            if (it != fingers_.end()) {
                if (ev.kind == EventKind::Release)
                    it->position = ev.position;
                // A cancel has no position of its own, so the finger ends where it was last seen.
                it->phase =
                    ev.kind == EventKind::Release ? TouchPhase::Ended : TouchPhase::Canceled;
                it->endsNow = true;
                changed.push_back(ev.fingerId);
            }
            break;
        default:
            break;
        }
    }
    queue_ = std::move(later);

    // Fingers that end now are still listed, which lets readers see the Ended or Canceled phase
    // once; the next beginFrame erases them.
    touches_.clear();
    for (const Finger& f : fingers_)
        touches_.push_back({f.id, f.position, f.position - f.lastPosition, f.phase});

    // The primary pointer follows the first finger down until it lifts.
    if (pointerFinger_) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.id == *pointerFinger_; });
        if (it == fingers_.end()) {
            pointerFinger_.reset();
            pointerHeld_ = false;
        } else {
            pointerPosition_ = it->position;
            if (it->endsNow) {
                pointerUp_ = true;
                pointerHeld_ = false;
            }
        }
    }
    // Only a finger that begins in this frame can become the pointer. With fingers 1 and 2 down,
    // lifting 1 does not hand the pointer to 2; the next new press takes it.
    if (!pointerFinger_) {
        for (const Finger& f : fingers_) {
            if (f.phase == TouchPhase::Began) {
                pointerFinger_ = f.id;
                pointerPosition_ = f.position;
                pointerDown_ = true;
                pointerHeld_ = !f.endsNow;
                break;
            }
        }
    }
    // Reset after the search above, so a lift and a new pointer press never fall in the same
    // frame.
    if (pointerFinger_) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.id == *pointerFinger_; });
        if (it != fingers_.end() && it->endsNow)
            pointerFinger_.reset(); // pointerUp_ already set this frame
    }
}

} // namespace engine
