#pragma once

// A scroll view: drags move `content` (an object with a UIRect, below this one) inside the
// window `viewport` (another UIRect; this object's own when not set). Positions and velocities
// are in the local units of the content's parent. After a drag the content keeps moving with its
// velocity, which decays by decelerationRate per second (inertia); with "Elastic" movement the
// content springs back inside the window, with "Clamped" it never leaves it.
//
// Normalized position: 0 shows the content's left (bottom) end in the window, 1 its right (top)
// end. Linked scrollbars follow it and drive it (see Scrollbar.h).
//
// Drag events (see Canvas.h) reach every DragListener on this object, this one included, so a
// component beside it (a page snapper) sees the same drag began, dragged and drag ended.

#include "engine/Component.h"
#include "engine/DragListener.h"
#include "engine/Math.h"

namespace engine {

class Scrollbar;
class UIRect;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public DragListener {
public:
    DRESSUP_COMPONENT(ScrollRect)

    UIRect* content = nullptr;
    UIRect* viewport = nullptr;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    Scrollbar* horizontalScrollbar = nullptr;
    Scrollbar* verticalScrollbar = nullptr;

    void visit(Visitor& v) override;

    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    // Ends the inertia: the velocity becomes zero.
    void stopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float value);
    void setVerticalNormalizedPosition(float value);

    // The window and the content in the content parent's local space.
    Rect viewBounds() const;
    Rect contentBounds() const;

    // DragListener. A press on the view stops its glide.
    void onPointerDownForDrag(const PointerEventData& event) override;
    void onBeginDrag(const PointerEventData& event) override;
    void onDrag(const PointerEventData& event) override;
    void onEndDrag(const PointerEventData& event) override;

protected:
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    friend class Scrollbar;
    void scrollbarChanged(Scrollbar& bar, float value);
    void forgetScrollbar(Scrollbar& bar);
    void setNormalizedAxis(int axis, float value);
    void updateScrollbars();
    void linkScrollbars();
    void unlinkScrollbars();
    // How far the content must move (per axis) to be back inside the window, after `delta`.
    Vec2 calculateOffset(Vec2 delta) const;
    bool pointerToContentParent(const PointerEventData& event, Vec2& out) const;
    Vec2 contentPosition() const;
    void setContentPosition(Vec2 position);
    const UIRect* viewRect() const;

    Vec2 velocity_{};
    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 previousPosition_{};
    Rect previousView_{}, previousContent_{};
    bool hasPrevious_ = false;
    bool linksChanged_ = false;
    Scrollbar* linkedHorizontal_ = nullptr;
    Scrollbar* linkedVertical_ = nullptr;
};

} // namespace engine
