#pragma once

// The root of an interface tree ("Canvas"). Everything below it is drawn with the canvas's
// sorting layer and order, in tree order (parents under their children, later siblings on top),
// at the canvas's depth. Every frame the canvas turns the primary pointer into interface events
// for its subtree:
//  - press: the topmost raycast target (UIImage or UIText with raycastTarget, active and
//    enabled) whose rectangle holds the pointer is the pressed element; the nearest Button at or
//    above it (inside the canvas) is the pressed button, the nearest object at or above it with a
//    DragListener component is the drag target (its listeners hear onPointerDownForDrag);
//  - moving farther than dragThreshold pixels from the press starts a drag: the drag target's
//    listeners get drag began and dragged, then dragged on every move, and drag ended on release;
//    a drag cancels the press;
//  - release: a press not cancelled clicks its button if the topmost target under the release
//    point leads to the same, still interactable, button.
// Elements are held by object id between frames, so one destroyed meanwhile is simply dropped.
// Only the primary pointer drives the interface; each canvas watches it on its own, and a canvas
// below another one takes its own subtree out of the outer one's (a tap clicks once).

#include "engine/Component.h"
#include "engine/Math.h"

#include <cstdint>
#include <string>

namespace engine {

class Button;
class Camera;
class GameObject;
class UIRect;

class Canvas : public Component {
public:
    DRESSUP_COMPONENT(Canvas)

    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    Camera* worldCamera = nullptr; // nullptr: the main camera
    float dragThreshold = 10;      // pixels
    bool interactable = true;      // false: the canvas ignores the pointer

    void visit(Visitor& v) override;

    // The topmost raycast target under a screen point, nullptr for none.
    GameObject* raycastTarget(Vec2 screenPoint);
    // The camera the canvas is seen through (worldCamera or the main camera), may be null.
    Camera* camera() const;

    bool isDragging() const { return dragging_; }
    std::uint64_t pressedButtonId() const { return pressedButton_; }

protected:
    void update() override;
    void onDisable() override;

private:
    void cancelPointer(bool deliverEnd);
    GameObject* findById(std::uint64_t id) const;

    bool pressing_ = false;
    bool dragging_ = false;
    std::uint64_t pressedButton_ = 0; // object ids, 0 for none
    std::uint64_t dragTarget_ = 0;
    Vec2 pressPosition_{};
    Vec2 lastPosition_{};
};

} // namespace engine
