/*
 * Moves a content rectangle behind a view by drag, by glide or spring after release, and by
 * scrollbars. Both rectangles are measured in the space of the content's parent, so a distance
 * between their edges can be added straight to the content's local position. Drag events place the
 * content while a finger holds it; lateUpdate() then measures the speed, or moves the content
 * itself when nothing is dragging. It also compares position and bounds with those of the last
 * frame, and the bars are refreshed only on a change, so that bar and content do not keep driving
 * each other.
 */
#include "engine/ScrollRect.h"

#include "engine/Camera.h"
#include "engine/EnumField.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scrollbar.h"
#include "engine/UIRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr std::array<std::string_view, 3> kMovementNames{"Unrestricted", "Elastic", "Clamped"};

// Axis 0 is x and any other value is y, which lets the code below treat both directions in one
// loop. This form returns a reference, for writing.
float& axisOf(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float axisOf(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float minOf(const Rect& r, int axis) {
    return axis == 0 ? r.xMin() : r.yMin();
}
float maxOf(const Rect& r, int axis) {
    return axis == 0 ? r.xMax() : r.yMax();
}
float sizeOf(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}

// Bounds of world points in the local space of `space` (world when null).
Rect boundsIn(const GameObject* space, const std::array<Vec3, 4>& world) {
    // Starts with an inverted box that the first corner replaces on every side. Corners that are
    // turned in this space give the upright box around them.
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = -x0, y1 = -x0;
    for (const Vec3& w : world) {
        const Vec3 p = space ? space->inverseTransformPoint(w) : w;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// How much of an overstretch a drag shows: less and less the farther it goes.
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0)
        return 0;
    // Grows with the pull but stays below viewSize: with a view of 100, a pull of 100 shows about
    // 35 and a pull of 20 about 10. The sign of the pull is kept.
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward `target` that takes about `smoothTime` seconds.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the elasticity is zero; the content is then back almost at once.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step passed the target from either side, or when it started on it; the value
    // then rests there instead of swinging back.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

} // namespace

// Only settings are listed. Links, speed and drag state belong to the running object;
// linkScrollbars() takes up the two scrollbar fields later.
void ScrollRect::visit(Visitor& v) {
    v.field("content", content);
    v.field("viewport", viewport);
    v.field("horizontal", horizontal);
    v.field("vertical", vertical);
    enumField(v, "movementType", movementType, kMovementNames);
    v.field("elasticity", elasticity);
    v.field("inertia", inertia);
    v.field("decelerationRate", decelerationRate);
    v.field("horizontalScrollbar", horizontalScrollbar);
    v.field("verticalScrollbar", verticalScrollbar);
    v.operation("StopMovement", [this] { stopMovement(); });
}

// Falls back to the object's own rectangle when no viewport is set or it was destroyed. The result
// is null if there is none either, which viewBounds() turns into an empty rectangle.
const UIRect* ScrollRect::viewRect() const {
    if (viewport && !viewport->isDestroyed())
        return viewport;
    return gameObject().getComponent<UIRect>();
}

// Measured in the content's parent, not in the view's own space: with a scaled parent, offsets
// would otherwise not fit the local position they are added to.
Rect ScrollRect::viewBounds() const {
    const UIRect* view = viewRect();
    if (!view || !content)
        return {};
    return boundsIn(content->gameObject().parent(), view->worldCorners());
}

Rect ScrollRect::contentBounds() const {
    if (!content)
        return {};
    return boundsIn(content->gameObject().parent(), content->worldCorners());
}

Vec2 ScrollRect::contentPosition() const {
    return content ? content->gameObject().localPosition().xy() : Vec2{};
}

// An axis that is switched off keeps its coordinate, and z is never touched, so callers may pass a
// full position.
void ScrollRect::setContentPosition(Vec2 position) {
    if (!content)
        return;
    GameObject& o = content->gameObject();
    Vec3 p = o.localPosition();
    if (horizontal)
        p.x = position.x;
    if (vertical)
        p.y = position.y;
    o.setLocalPosition(p);
}

// The correction that brings the content's edge back to the view's edge if it moved by `delta`;
// zero while the view is covered. With the view at 0..100 and the content at -50..150, a delta of
// 70 puts the low edge at 20, so the offset is -20. Unrestricted movement needs no correction.
Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted || !content)
        return offset;
    const Rect view = viewBounds();
    const Rect cont = contentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical))
            continue;
        const float lo = minOf(cont, axis) + axisOf(delta, axis);
        const float hi = maxOf(cont, axis) + axisOf(delta, axis);
        if (lo > minOf(view, axis))
            axisOf(offset, axis) = minOf(view, axis) - lo;
        else if (hi < maxOf(view, axis))
            axisOf(offset, axis) = maxOf(view, axis) - hi;
    }
    return offset;
}

// 0 when the low edges meet, 1 when the high edges meet, and beyond that range while
// overstretched. View 0..100 over content -50..150 hides 100, of which 50 lies below: 0.5.
Vec2 ScrollRect::normalizedPosition() const {
    Vec2 out{};
    if (!content)
        return out;
    const Rect view = viewBounds();
    const Rect cont = contentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = sizeOf(cont, axis) - sizeOf(view, axis);
        // With nothing hidden there is no range to divide by, so the answer is just one end or the
        // other.
        if (hidden <= 1e-4f)
            axisOf(out, axis) = minOf(view, axis) > minOf(cont, axis) ? 1.0f : 0.0f;
        else
            axisOf(out, axis) = (minOf(view, axis) - minOf(cont, axis)) / hidden;
    }
    return out;
}

// The inverse of normalizedPosition(): for 0.25 in the example there, the low edge should be at
// -25; it is at -50, so the content moves by 25. The value is not clamped here.
void ScrollRect::setNormalizedAxis(int axis, float value) {
    if (!content)
        return;
    const Rect view = viewBounds();
    const Rect cont = contentBounds();
    const float hidden = sizeOf(cont, axis) - sizeOf(view, axis);
    const float wantedMin = minOf(view, axis) - value * hidden;
    const float delta = wantedMin - minOf(cont, axis);
    GameObject& o = content->gameObject();
    Vec3 p = o.localPosition();
    float& coord = axis == 0 ? p.x : p.y;
    if (std::abs(delta) > 1e-5f) {
        coord += delta;
        o.setLocalPosition(p);
        // A position that was set ends any glide on that axis, or lateUpdate() would carry the
        // content on from it.
        axisOf(velocity_, axis) = 0;
    }
}

void ScrollRect::setNormalizedPosition(Vec2 position) {
    setNormalizedAxis(0, position.x);
    setNormalizedAxis(1, position.y);
}
void ScrollRect::setHorizontalNormalizedPosition(float value) {
    setNormalizedAxis(0, value);
}
void ScrollRect::setVerticalNormalizedPosition(float value) {
    setNormalizedAxis(1, value);
}

// The handle's size is the share of the content in view: 100 of 200 gives 0.5, and content of no
// size fills the bar. Values are set without notice, so that the bar does not send them back as a
// scroll.
void ScrollRect::updateScrollbars() {
    if (!content)
        return;
    const Rect view = viewBounds();
    const Rect cont = contentBounds();
    const Vec2 n = normalizedPosition();
    if (linkedHorizontal_) {
        linkedHorizontal_->setSize(cont.width > 0 ? clamp01(view.width / cont.width) : 1);
        linkedHorizontal_->setValueWithoutNotify(n.x);
    }
    if (linkedVertical_) {
        linkedVertical_->setSize(cont.height > 0 ? clamp01(view.height / cont.height) : 1);
        linkedVertical_->setValueWithoutNotify(n.y);
    }
}

// The scrollbar fields can be reassigned at any time; this compares them with the bars actually
// linked and moves the link, leaving the old bar first. linksChanged_ makes lateUpdate() bring a
// new bar up to date even if nothing moved.
void ScrollRect::linkScrollbars() {
    if (horizontalScrollbar != linkedHorizontal_) {
        if (linkedHorizontal_)
            linkedHorizontal_->unlinkScrollRect(this);
        linkedHorizontal_ = horizontalScrollbar;
        linksChanged_ = true;
        if (linkedHorizontal_)
            linkedHorizontal_->linkScrollRect(this);
    }
    if (verticalScrollbar != linkedVertical_) {
        if (linkedVertical_)
            linkedVertical_->unlinkScrollRect(this);
        linkedVertical_ = verticalScrollbar;
        linksChanged_ = true;
        if (linkedVertical_)
            linkedVertical_->linkScrollRect(this);
    }
}

void ScrollRect::unlinkScrollbars() {
    if (linkedHorizontal_)
        linkedHorizontal_->unlinkScrollRect(this);
    if (linkedVertical_)
        linkedVertical_->unlinkScrollRect(this);
    linkedHorizontal_ = linkedVertical_ = nullptr;
}

// Clears the setting as well as the link. If the setting still held the bar, the next
// linkScrollbars() would see a difference and link to it again.
void ScrollRect::forgetScrollbar(Scrollbar& bar) {
    if (linkedHorizontal_ == &bar)
        linkedHorizontal_ = nullptr;
    if (linkedVertical_ == &bar)
        linkedVertical_ = nullptr;
    if (horizontalScrollbar == &bar)
        horizontalScrollbar = nullptr;
    if (verticalScrollbar == &bar)
        verticalScrollbar = nullptr;
}

// Moves the content for a bar whose value changed, if that bar is linked and this object is
// active.
void ScrollRect::scrollbarChanged(Scrollbar& bar, float value) {
    if (!isActiveAndEnabled())
        return;
    if (&bar == linkedHorizontal_)
        setNormalizedAxis(0, value);
    if (&bar == linkedVertical_)
        setNormalizedAxis(1, value);
    // The bar keeps the value it was given: this move is not one for the bars to follow.
    previousPosition_ = contentPosition();
    previousView_ = viewBounds();
    previousContent_ = contentBounds();
    hasPrevious_ = true;
}

void ScrollRect::onEnable() {
    linkScrollbars();
    // What was stored before the object was disabled is stale: the next lateUpdate() must not take
    // a speed from it, and has to refresh the bars.
    hasPrevious_ = false;
    updateScrollbars();
}

// Drops the drag and the speed, so enabling again does not resume an old glide. The links stay
// until onDestroy().
void ScrollRect::onDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::onDestroy() {
    unlinkScrollbars();
}

// Uses the parent's space because the content moves under the finger during a drag, which would
// shift any point measured in its own space. Returns false and leaves `out` alone without a camera
// or content.
bool ScrollRect::pointerToContentParent(const PointerEventData& event, Vec2& out) const {
    const Camera* cam = event.camera;
    if (!cam || !content)
        return false;
    const Vec3 world = cam->screenToWorldPoint({event.position.x, event.position.y, 0});
    const GameObject* parent = content->gameObject().parent();
    out = (parent ? parent->inverseTransformPoint(world) : world).xy();
    return true;
}

// A touch stops a running glide at once, before it is known whether it becomes a drag.
void ScrollRect::onPointerDownForDrag(const PointerEventData&) {
    velocity_ = {};
}

void ScrollRect::onBeginDrag(const PointerEventData& event) {
    if (!isActiveAndEnabled() || !content)
        return;
    // From where the finger went down, so the content stays under it (the drag threshold is
    // not lost).
    PointerEventData start = event;
    start.position = event.pressPosition;
    if (!pointerToContentParent(start, pointerStart_))
        return;
    contentStart_ = contentPosition();
    dragging_ = true;
}

void ScrollRect::onDrag(const PointerEventData& event) {
    if (!dragging_ || !isActiveAndEnabled() || !content)
        return;
    Vec2 pointer;
    if (!pointerToContentParent(event, pointer))
        return;
    // Worked out from the start of the drag, not added up event by event, so the content meets the
    // finger again after an overstretch.
    Vec2 position = contentStart_ + (pointer - pointerStart_);
    const Vec2 current = contentPosition();
    const Vec2 offset = calculateOffset(position - current);
    // First back to the edge, which is where Clamped stays. Elastic then adds part of the pull:
    // with a view of 100, a pull of 20 past the edge gives offset -20 and leaves the content about
    // 10 beyond it.
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Rect view = viewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (axisOf(offset, axis) != 0)
                axisOf(position, axis) -= rubberDelta(axisOf(offset, axis), sizeOf(view, axis));
    }
    setContentPosition(position);
}

void ScrollRect::onEndDrag(const PointerEventData&) {
    // The speed is kept: lateUpdate() uses it from now on for the glide or the spring.
    dragging_ = false;
}

void ScrollRect::lateUpdate() {
    linkScrollbars();
    if (!content || content->isDestroyed())
        return;
    const float dt = runtime().time().unscaledDeltaTime();
    const Vec2 offset = calculateOffset({});
    // Moves the content only when no finger holds it and it is either out of bounds or still has
    // speed.
    if (!dragging_ && dt > 0 && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 position = contentPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (!(axis == 0 ? horizontal : vertical)) {
                axisOf(velocity_, axis) = 0;
                continue;
            }
            float& v = axisOf(velocity_, axis);
            if (movementType == MovementType::Elastic && axisOf(offset, axis) != 0) {
                const float p = axisOf(position, axis);
                // The target is the place where the edges meet. The spring takes over the speed of
                // the drag or glide, so the content may first run on a little before it turns
                // back.
                axisOf(position, axis) = smoothDamp(p, p + axisOf(offset, axis), v, elasticity, dt);
                if (std::abs(v) < 1)
                    v = 0;
            } else if (inertia) {
                // The rate is the part of the speed left after one second, so frame length does
                // not matter: with 0.25, 1000 becomes 500 after half a second and 250 after a
                // whole one. Below 1 unit per second it stops.
                v *= std::pow(decelerationRate, dt);
                if (std::abs(v) < 1)
                    v = 0;
                axisOf(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        // The proposed position is corrected before it is written, so clamped content never shows
        // past its edge.
        if (movementType == MovementType::Clamped)
            position += calculateOffset(position - contentPosition());
        setContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0 && hasPrevious_) {
        const Vec2 moved = (contentPosition() - previousPosition_) / dt;
        // Blends in a tenth of a second's worth of movement: a frame of 0.02 s counts for 0.2, one
        // of 0.1 s or more fully. One jerky frame does not decide the speed at release, and a
        // finger held still lets it fade.
        const float k = clamp01(dt * 10);
        velocity_ = velocity_ + (moved - velocity_) * k;
    }
    // The bars follow only when something moved, so a value just written to a bar stays as it
    // was written.
    const Rect view = viewBounds(), cont = contentBounds();
    if (!hasPrevious_ || contentPosition() != previousPosition_ || view != previousView_ ||
        cont != previousContent_ || linksChanged_) {
        updateScrollbars();
        linksChanged_ = false;
    }
    // Stored after all movement of this frame, so the next comparison and drag speed cover exactly
    // what happens from here on.
    previousPosition_ = contentPosition();
    previousView_ = view;
    previousContent_ = cont;
    hasPrevious_ = true;
}

} // namespace engine
