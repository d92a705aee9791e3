#pragma once

// A scrollbar: `value` 0..1 and the handle's share `size` 0..1 of its track (its own UIRect).
// Linked to a ScrollRect (which names it as its horizontal or vertical bar) the two follow each
// other: scrolling sets the value, and setting the value (from code or by dragging the handle)
// scrolls the content. For a horizontal bar 0 shows the content's left end, for a vertical bar 0
// its bottom end, whatever the handle's direction.

#include "engine/Component.h"
#include "engine/DragListener.h"
#include "engine/Math.h"

#include <functional>
#include <utility>
#include <vector>

namespace engine {

class ScrollRect;
class UIRect;

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Component, public DragListener {
public:
    DRESSUP_COMPONENT(Scrollbar)

    ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
    UIRect* handleRect = nullptr; // optional: placed and sized inside the track by value and size
    int numberOfSteps = 0;        // 0: continuous; otherwise the value snaps to steps
    bool interactable = true;

    void visit(Visitor& v) override;

    float value() const { return value_; }
    // Clamps to 0..1 (and to steps), then tells the linked scroll view and the listeners when
    // the value changed.
    void setValue(float value);
    // The same without telling anyone (what the scroll view uses).
    void setValueWithoutNotify(float value);
    float size() const { return size_; }
    void setSize(float size);
    bool isHorizontal() const;

    // Called with the new value after every notified change. The number returned removes it
    // again (a component that listens removes itself before it goes).
    int addListener(std::function<void(float)> listener);
    void removeListener(int id);

    // DragListener: dragging the bar moves the value with the pointer along the track.
    void onBeginDrag(const PointerEventData& event) override;
    void onDrag(const PointerEventData& event) override;
    void onEndDrag(const PointerEventData& event) override;

protected:
    void onDestroy() override;

private:
    friend class ScrollRect;
    void linkScrollRect(ScrollRect* rect);
    void unlinkScrollRect(ScrollRect* rect);
    float valueFromPointer(const PointerEventData& event) const;
    void placeHandle();
    float snapped(float v) const;

    float value_ = 0;
    float size_ = 0.2f;
    float dragOffset_ = 0;
    std::vector<ScrollRect*> linked_;
    std::vector<std::pair<int, std::function<void(float)>>> listeners_;
    int nextListener_ = 1;
};

} // namespace engine
