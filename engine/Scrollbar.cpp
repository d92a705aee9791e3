/*
 * Keeps one clamped, optionally snapped value and turns it into a handle placement along the
 * track, and turns pointer positions back into that value. A drag runs onBeginDrag, which stores
 * the grip offset, then onDrag, which feeds valueFromPointer into setValue, then onEndDrag.
 * setValue moves the handle first, then tells the linked scroll views, then the listeners. Scroll
 * views write back through setValueWithoutNotify, so the two do not call each other in a loop.
 */
#include "engine/Scrollbar.h"

#include "engine/Camera.h"
#include "engine/EnumField.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/ScrollRect.h"
#include "engine/UIRect.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr std::array<std::string_view, 4> kDirectionNames{"LeftToRight", "RightToLeft",
                                                          "BottomToTop", "TopToBottom"};
}

// The value and size pass through locals, so what the visitor writes is clamped before it is
// stored. numberOfSteps has to be visited before the snapping, which reads it. The handle is not
// moved here.
void Scrollbar::visit(Visitor& v) {
    enumField(v, "direction", direction, kDirectionNames);
    v.field("handleRect", handleRect);
    v.field("numberOfSteps", numberOfSteps);
    v.field("interactable", interactable);
    float value = value_, size = size_;
    v.field("value", value);
    v.field("size", size);
    value_ = snapped(clamp01(value));
    size_ = clamp01(size);
}

bool Scrollbar::isHorizontal() const {
    return direction == ScrollbarDirection::LeftToRight ||
           direction == ScrollbarDirection::RightToLeft;
}

// Steps include both ends: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. Counts of 0 and 1 leave
// the value continuous, and 1 would otherwise divide by zero.
float Scrollbar::snapped(float v) const {
    if (numberOfSteps > 1) {
        const float steps = static_cast<float>(numberOfSteps - 1);
        return std::round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::setValueWithoutNotify(float value) {
    value_ = snapped(clamp01(value));
    placeHandle();
}

void Scrollbar::setValue(float value) {
    const float before = value_;
    setValueWithoutNotify(value);
    // Compared after clamping and snapping, so a small drag that lands on the same step notifies
    // nobody.
    if (value_ == before)
        return;
    // Copies: a listener may link or unlink.
    const auto rects = linked_;
    for (ScrollRect* r : rects)
        r->scrollbarChanged(*this, value_);
    // By id: a listener removed by another one during this pass is not called.
    std::vector<int> ids;
    // A listener added during this pass is not in the id list and first hears the next change.
    for (const auto& [id, f] : listeners_)
        ids.push_back(id);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const auto& l) { return l.first == id; });
        if (it == listeners_.end())
            continue;
        // Called through a copy, because the listener may remove itself or add others, which would
        // destroy or move the stored function while it runs.
        const auto call = it->second;
        call(value_);
    }
}

void Scrollbar::setSize(float size) {
    size_ = clamp01(size);
    placeHandle();
}

int Scrollbar::addListener(std::function<void(float)> listener) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Scrollbar::removeListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& l) { return l.first == id; }),
                     listeners_.end());
}

void Scrollbar::linkScrollRect(ScrollRect* rect) {
    if (std::find(linked_.begin(), linked_.end(), rect) == linked_.end())
        linked_.push_back(rect);
}

void Scrollbar::unlinkScrollRect(ScrollRect* rect) {
    linked_.erase(std::remove(linked_.begin(), linked_.end(), rect), linked_.end());
}

void Scrollbar::onDestroy() {
    const auto rects = linked_;
    // Cleared before the calls, so an unlink arriving from a scroll view finds an empty list.
    linked_.clear();
    for (ScrollRect* r : rects)
        r->forgetScrollbar(*this);
}

// The handle covers size_ of the track and value_ spreads over the remaining room. With a 200 wide
// track, size 0.2 and value 0.25, the handle is 40 long and starts 40 along, or 120 when reversed.
// The position is computed in the track's local space, so the handle's parent must share that
// space.
void Scrollbar::placeHandle() {
    if (!handleRect || handleRect->isDestroyed())
        return;
    const UIRect* track = gameObject().getComponent<UIRect>();
    if (!track)
        return;
    const Rect t = track->localRect();
    const bool h = isHorizontal();
    const float trackLen = h ? t.width : t.height;
    const float len = trackLen * size_;
    const bool reversed = direction == ScrollbarDirection::RightToLeft ||
                          direction == ScrollbarDirection::TopToBottom;
    const float along = (reversed ? 1 - value_ : value_) * (trackLen - len);
    GameObject& handle = handleRect->gameObject();
    Vec3 p = handle.localPosition();
    if (h) {
        handleRect->size = {len, t.height};
        // The local position places the pivot, not the lower-left corner, hence the pivot's share
        // of the length is added.
        p.x = t.xMin() + along + handleRect->pivot.x * len;
        p.y = t.yMin() + handleRect->pivot.y * t.height;
    } else {
        handleRect->size = {t.width, len};
        p.x = t.xMin() + handleRect->pivot.x * t.width;
        p.y = t.yMin() + along + handleRect->pivot.y * len;
    }
    handle.setLocalPosition(p);
}

// Inverse of placeHandle: finds where the handle would start under the pointer and divides by the
// free room. Without a track or camera the value stays as it is.
float Scrollbar::valueFromPointer(const PointerEventData& event) const {
    const UIRect* track = gameObject().getComponent<UIRect>();
    const Camera* cam = event.camera;
    if (!track || !cam)
        return value_;
    const Vec3 world = cam->screenToWorldPoint({event.position.x, event.position.y, 0});
    const Vec3 local = gameObject().inverseTransformPoint(world);
    const Rect t = track->localRect();
    const bool h = isHorizontal();
    const float trackLen = h ? t.width : t.height;
    const float len = trackLen * size_;
    const float room = trackLen - len;
    // A handle as long as its track has nowhere to move, and dividing by the room would fail.
    if (room <= 0)
        return value_;
    const float pos = (h ? local.x - t.xMin() : local.y - t.yMin()) - len / 2 - dragOffset_;
    float v = clamp01(pos / room);
    const bool reversed = direction == ScrollbarDirection::RightToLeft ||
                          direction == ScrollbarDirection::TopToBottom;
    return reversed ? 1 - v : v;
}

void Scrollbar::onBeginDrag(const PointerEventData& event) {
    dragOffset_ = 0;
    if (!interactable)
        return;
    // Grabbing the handle keeps the grip point under the pointer.
    const UIRect* track = gameObject().getComponent<UIRect>();
    if (track && event.camera) {
        const Vec3 world =
            event.camera->screenToWorldPoint({event.pressPosition.x, event.pressPosition.y, 0});
        const Vec3 local = gameObject().inverseTransformPoint(world);
        const Rect t = track->localRect();
        const bool h = isHorizontal();
        const float trackLen = h ? t.width : t.height;
        const float len = trackLen * size_;
        const bool reversed = direction == ScrollbarDirection::RightToLeft ||
                              direction == ScrollbarDirection::TopToBottom;
        const float start =
            (h ? t.xMin() : t.yMin()) + (reversed ? 1 - value_ : value_) * (trackLen - len);
        const float p = h ? local.x : local.y;
        // With the handle at 40 to 80, a press at 70 stores 10, so moving to 90 gives (90 - 20 -
        // 10) / 160 = 0.375 on a 200 long track. A press outside the handle keeps 0, which centres
        // the handle on the pointer at the next drag event.
        if (p >= start && p <= start + len)
            dragOffset_ = p - (start + len / 2);
    }
}

void Scrollbar::onDrag(const PointerEventData& event) {
    if (interactable)
        setValue(valueFromPointer(event));
}

void Scrollbar::onEndDrag(const PointerEventData&) {
    dragOffset_ = 0;
}

} // namespace engine
