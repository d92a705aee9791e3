#pragma once

// Drag events of the interface (see Canvas.h). A component that inherits DragListener, on the
// object a drag lands on, receives them; every such component of that object does, in the
// order they were added.

#include "engine/Math.h"

namespace engine {

class Camera;

struct PointerEventData {
    Vec2 position{};      // screen pixels, origin bottom-left
    Vec2 delta{};         // since the previous event of this pointer
    Vec2 pressPosition{}; // where the pointer went down
    const Camera* camera = nullptr;
};

class DragListener {
public:
    virtual ~DragListener() = default;
    // The pointer went down over the object: a drag may follow (a scroll view stops gliding).
    virtual void onPointerDownForDrag(const PointerEventData& event) { (void)event; }
    virtual void onBeginDrag(const PointerEventData& event) = 0;
    virtual void onDrag(const PointerEventData& event) = 0;
    virtual void onEndDrag(const PointerEventData& event) = 0;
};

} // namespace engine
