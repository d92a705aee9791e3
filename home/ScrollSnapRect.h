#pragma once

// Turns the scroll view on its object (whose content holds one child per page) into a paged
// strip: the pages are laid out side by side in windows of the view's size, the player drags
// the strip, and after a drag it glides to a page: the next or previous one after a short quick
// swipe (under `fastSwipeThresholdTime` seconds, more than `fastSwipeThresholdDistance` and less
// than one page), otherwise the nearest one. A row of page icons marks the page in view with
// the `selectedPage` sprite and the clip "kruzici 1" on the icon's first child ("kruziciIdle"
// for the others).
//
// The drag events come from the interface (the scroll view's object is the drag target); the
// scroll view itself moves the content under the finger.

#include "engine/Component.h"
#include "engine/DragListener.h"
#include "engine/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
class ScrollRect;
class Sprite;
class UIImage;
class UIRect;
} // namespace engine

namespace game {

class ScrollSnapRect : public engine::Component, public engine::DragListener {
public:
    DRESSUP_COMPONENT(ScrollSnapRect)

    static std::int32_t startingPage;

    float fastSwipeThresholdTime = 0.3f;
    std::int32_t fastSwipeThresholdDistance = 100;
    float decelerationRate = 10;
    std::shared_ptr<engine::Sprite> unselectedPage;
    std::shared_ptr<engine::Sprite> selectedPage;
    engine::GameObject* pageSelectionIcons = nullptr;

    void LerpToPage(int aPageIndex);
    void PozStr();
    void PozStr1();
    void PozStr2();
    void PozStr3();
    void PozStr4();

    void onBeginDrag(const engine::PointerEventData& event) override;
    void onDrag(const engine::PointerEventData& event) override;
    void onEndDrag(const engine::PointerEventData& event) override;

    // The page last set or aimed at; whether a glide is in progress; a drag is under way.
    int currentPage() const { return _currentPage; }
    bool isGliding() const { return _lerp; }
    bool isDragging() const { return _dragging; }
    int pageCount() const { return _pageCount; }
    bool isHorizontal() const { return _horizontal; }
    const std::vector<engine::Vec2>& pagePositions() const { return _pagePositions; }
    int markedPage() const { return _previousPageSelectionIndex; }
    // The page whose position is nearest the content's (ties keep the earlier page).
    int GetNearestPage() const;
    // Called with the page each time a glide arrives.
    void addArrivalListener(std::function<void(int)> listener);

    void visit(engine::Visitor& v) override;

protected:
    void awake() override;
    void update() override;

private:
    void SetPagePositions();
    void SetPage(int aPageIndex);
    void InitPageSelection();
    void SetPageSelection(int aPageIndex);
    void NextScreen();
    void PreviousScreen();
    engine::Vec2 contentPosition() const;
    void setContentPosition(engine::Vec2 p);
    int clampPage(int index) const;

    std::int32_t _fastSwipeThresholdMaxLimit = 0;
    engine::ScrollRect* _scrollRectComponent = nullptr;
    engine::UIRect* _scrollRectRect = nullptr;
    engine::UIRect* _container = nullptr;
    bool _horizontal = true;
    int _pageCount = 0;
    int _currentPage = 0;
    bool _lerp = false;
    engine::Vec2 _lerpTo{};
    std::vector<engine::Vec2> _pagePositions;
    bool _dragging = false;
    float _timeStamp = 0;
    engine::Vec2 _startPosition{};
    bool _showPageSelection = false;
    int _previousPageSelectionIndex = -1;
    std::vector<engine::UIImage*> _pageSelectionImages;
    std::vector<std::function<void(int)>> arrivalListeners_;
};

} // namespace game
