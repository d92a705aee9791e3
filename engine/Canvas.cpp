/*
 * Turns the primary pointer into button clicks and drag events for one interface tree. update()
 * runs a small state machine: a press finds the hit element and stores the ids of its button and
 * drag target, movement may turn the press into a drag, and a release ends the drag or clicks. Hit
 * tests go from screen to world through camera() and then down the tree. Every way out of a press
 * passes through cancelPointer(), which resets the shared state.
 */
#include "engine/Canvas.h"

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/DragListener.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"

namespace engine {

namespace {

// One enabled image or text marked as a target is enough. Disabled and destroyed components are
// passed over, so hiding an image this way also lets the pointer through to what lies behind.
bool isTarget(const GameObject& o) {
    for (Component* c : o.components()) {
        if (!c->enabled() || c->isDestroyed())
            continue;
        if (auto* img = dynamic_cast<UIImage*>(c); img && img->raycastTarget)
            return true;
        if (auto* txt = dynamic_cast<UIText*>(c); txt && txt->raycastTarget)
            return true;
    }
    return false;
}

// A canvas below another one handles its own subtree (and draws with its own order).
bool ownCanvas(const GameObject& o) {
    const Canvas* c = o.getComponent<Canvas>();
    return c && c->enabled();
}

// Later in tree order is drawn on top, so the last hit wins.
void findTopmost(GameObject& o, Vec2 world, GameObject*& top, bool root) {
    if (!o.activeInHierarchy() || (!root && ownCanvas(o)))
        return;
    if (isTarget(o))
        if (const UIRect* r = o.getComponent<UIRect>(); r && r->containsWorldPoint(world))
            top = &o;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        findTopmost(*o.child(i), world, top, false);
}

// Follows the same limits as findTopmost. An object that has become inactive, or has moved out of
// this canvas's subtree since the press, therefore counts as gone.
GameObject* findIn(GameObject& o, std::uint64_t id, bool root) {
    if (!o.activeInHierarchy() || (!root && ownCanvas(o)))
        return nullptr;
    if (o.id() == id)
        return &o;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (GameObject* f = findIn(*o.child(i), id, false))
            return f;
    return nullptr;
}

bool hasDragListener(const GameObject& o) {
    for (Component* c : o.components())
        if (dynamic_cast<DragListener*>(c) && c->isActiveAndEnabled())
            return true;
    return false;
}

} // namespace

void Canvas::visit(Visitor& v) {
    v.field("sortingLayerName", sortingLayerName);
    v.field("sortingOrder", sortingOrder);
    v.field("worldCamera", worldCamera);
    v.field("dragThreshold", dragThreshold);
    v.field("interactable", interactable);
}

Camera* Canvas::camera() const {
    // A destroyed worldCamera is treated like an unset one, and the main camera steps in.
    if (worldCamera && !worldCamera->isDestroyed())
        return worldCamera;
    return Camera::main(runtime());
}

GameObject* Canvas::raycastTarget(Vec2 screenPoint) {
    Camera* cam = camera();
    if (!cam)
        return nullptr;
    const Vec2 world = cam->screenToWorldPoint({screenPoint.x, screenPoint.y, 0}).xy();
    GameObject* top = nullptr;
    findTopmost(gameObject(), world, top, true);
    return top;
}

GameObject* Canvas::findById(std::uint64_t id) const {
    return id ? findIn(gameObject(), id, true) : nullptr;
}

namespace {

// The nearest object at or above `from`, up to and including `root`, that passes `test`.
template <class F> GameObject* nearestUp(GameObject* from, const GameObject& root, F test) {
    for (GameObject* o = from; o; o = o->parent()) {
        if (test(*o))
            return o;
        if (o == &root)
            break;
    }
    return nullptr;
}

// Stops at the nearest enabled Button, even one that is not interactable. Such a button thus hides
// a button above it; update() checks interactable only at the click.
Button* buttonOf(GameObject* hit, const GameObject& root) {
    GameObject* o = nearestUp(hit, root, [](const GameObject& g) {
        Button* b = g.getComponent<Button>();
        return b && b->enabled();
    });
    return o ? o->getComponent<Button>() : nullptr;
}

// Calls every active listener on the target, as one object may carry several. `which` selects the
// callback: 0 begin, 1 drag, 3 pointer down, and anything else (callers pass 2) end.
void deliver(GameObject& target, const PointerEventData& e, int which) {
    Runtime& rt = target.runtime();
    for (Component* c : target.components()) {
        auto* l = dynamic_cast<DragListener*>(c);
        if (!l || !c->isActiveAndEnabled())
            continue;
        switch (which) {
        case 0:
            rt.guarded(*c, "onBeginDrag", [&] { l->onBeginDrag(e); });
            break;
        case 1:
            rt.guarded(*c, "onDrag", [&] { l->onDrag(e); });
            break;
        case 3:
            rt.guarded(*c, "onPointerDownForDrag", [&] { l->onPointerDownForDrag(e); });
            break;
        default:
            rt.guarded(*c, "onEndDrag", [&] { l->onEndDrag(e); });
            break;
        }
    }
}

} // namespace

void Canvas::cancelPointer(bool deliverEnd) {
    // The end event goes out before the state is cleared, since the target's id is needed to find
    // it. It carries the last known position and no movement.
    if (dragging_ && deliverEnd)
        if (GameObject* t = findById(dragTarget_)) {
            PointerEventData e{lastPosition_, {}, pressPosition_, camera()};
            deliver(*t, e, 2);
        }
    pressing_ = dragging_ = false;
    pressedButton_ = dragTarget_ = 0;
}

void Canvas::onDisable() {
    // Clears the press, so that a canvas enabled again does not carry on with an old one.
    cancelPointer(true);
}

void Canvas::update() {
    if (!interactable) {
        cancelPointer(true);
        return;
    }
    Input& in = runtime().input();
    const Vec2 pos = in.pointerPosition();
    const Camera* cam = camera();

    if (in.pointerDown()) {
        // A press that is still open, for example because its release was missed, is closed before
        // the new one begins.
        cancelPointer(true);
        GameObject* hit = raycastTarget(pos);
        // Set even when nothing was hit; the later steps then find both ids 0 and do nothing.
        pressing_ = true;
        pressPosition_ = lastPosition_ = pos;
        if (hit) {
            if (Button* b = buttonOf(hit, gameObject()))
                pressedButton_ = b->gameObject().id();
            if (GameObject* d = nearestUp(hit, gameObject(), hasDragListener)) {
                dragTarget_ = d->id();
                deliver(*d, PointerEventData{pos, {}, pos, cam}, 3);
            }
        }
    }
    if (!pressing_)
        return;

    // Movement (also up to the release point).
    if (pos != lastPosition_ || in.pointerUp()) {
        PointerEventData e{pos, pos - lastPosition_, pressPosition_, cam};
        // With the threshold at 10, a press at (100, 100) moved to (106, 108) is exactly 10 away
        // and stays a tap; (107, 108), about 10.6 away, starts a drag. Without a drag target the
        // distance does not matter, and the press can still click.
        if (!dragging_ && dragTarget_ && Vec2::distance(pos, pressPosition_) > dragThreshold) {
            if (GameObject* t = findById(dragTarget_)) {
                dragging_ = true;
                pressedButton_ = 0; // a drag is no tap
                deliver(*t, e, 0);
                // The first move follows the begin event at once, so the movement that crossed the
                // threshold is not lost.
                deliver(*t, e, 1);
            } else {
                // The drag target is gone, but the pressed button is kept and may still be
                // clicked.
                dragTarget_ = 0;
            }
        } else if (dragging_ && pos != lastPosition_) {
            if (GameObject* t = findById(dragTarget_))
                deliver(*t, e, 1);
            else
                dragging_ = false, dragTarget_ = 0;
        }
        lastPosition_ = pos;
    }

    if (in.pointerUp()) {
        if (dragging_) {
            cancelPointer(true);
            return;
        }
        // Copied first, because cancelPointer() sets the id to 0.
        const std::uint64_t pressed = pressedButton_;
        cancelPointer(false);
        if (!pressed)
            return;
        // The release point is tested afresh: sliding off the button gives no click, while ending
        // on another child of the same button does.
        Button* b = buttonOf(raycastTarget(pos), gameObject());
        if (b && b->gameObject().id() == pressed && b->interactable && b->isActiveAndEnabled())
            runtime().guarded(*b, "click", [b] { b->click(); });
    }
}

} // namespace engine
