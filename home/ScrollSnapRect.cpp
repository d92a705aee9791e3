/*
 * Turns a scroll view into a strip of equal pages that comes to rest on whole pages. At start-up
 * the pages are laid out and the content position that shows each one is recorded; paging calls
 * and the end of a drag then only pick a target, and update glides the content there. _lerp marks
 * a glide in progress, which a new drag cancels. _currentPage is the page last aimed at, so it can
 * differ from the page in view until the glide ends and the arrival listeners are told.
 */
#include "home/ScrollSnapRect.h"

#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScrollRect.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

std::int32_t ScrollSnapRect::startingPage = 0;

namespace {
float squaredDistance(engine::Vec2 a, engine::Vec2 b) {
    const engine::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y;
}
} // namespace

void ScrollSnapRect::awake() {
    startingPage = 0;
    _scrollRectComponent = gameObject().getComponent<engine::ScrollRect>();
    _scrollRectRect = gameObject().getComponent<engine::UIRect>();
    _container = _scrollRectComponent ? _scrollRectComponent->content : nullptr;
    if (!_scrollRectComponent || !_scrollRectRect || !_container) {
        runtime().log().error("ScrollSnapRect on " + gameObject().path() +
                              " needs a scroll view with its content and a rectangle");
        return;
    }
    _pageCount = static_cast<int>(_container->gameObject().childCount());
    const bool h = _scrollRectComponent->horizontal, v = _scrollRectComponent->vertical;
    if (h && !v) {
        _horizontal = true;
    } else if (v && !h) {
        _horizontal = false;
    } else {
        runtime().log().warning(
            "Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        _horizontal = true;
    }
    _lerp = false;
    // The order matters: SetPage reads the positions computed here, and InitPageSelection must
    // collect the icon images before one is marked.
    SetPagePositions();
    SetPage(startingPage);
    InitPageSelection();
    if (_showPageSelection)
        SetPageSelection(startingPage);
}

engine::Vec2 ScrollSnapRect::contentPosition() const {
    return _container->gameObject().localPosition().xy();
}

void ScrollSnapRect::setContentPosition(engine::Vec2 p) {
    auto& o = _container->gameObject();
    o.setLocalPosition({p.x, p.y, o.localPosition().z});
}

int ScrollSnapRect::clampPage(int index) const {
    // std::clamp is undefined when its upper bound is below its lower one, so the bound is held at
    // 0 when there are no pages.
    return std::clamp(index, 0, std::max(_pageCount - 1, 0));
}

// Places each child at its page's centre and stores the negated centre as the content position
// that shows it. With four pages 800 wide, width is 3200 and offsetX 400: the children stand at x
// = -1200, -400, 400 and 1200, and the content goes to 1200, 400, -400 and -1200 for pages 0 to 3.
// A vertical strip runs downwards from the top.
void ScrollSnapRect::SetPagePositions() {
    int width = 0, height = 0, offsetX = 0, offsetY = 0;
    if (_horizontal) {
        width = static_cast<int>(_scrollRectRect->size.x);
        offsetX = width / 2;
        width *= _pageCount;
        _fastSwipeThresholdMaxLimit = static_cast<int>(_scrollRectRect->size.x);
    } else {
        height = static_cast<int>(_scrollRectRect->size.y);
        offsetY = height / 2;
        height *= _pageCount;
        _fastSwipeThresholdMaxLimit = static_cast<int>(_scrollRectRect->size.y);
    }
    const int pageW = _horizontal ? width / std::max(_pageCount, 1) : 0;
    const int pageH = _horizontal ? 0 : height / std::max(_pageCount, 1);
    _container->size = {static_cast<float>(width), static_cast<float>(height)};
    setContentPosition({static_cast<float>(width / 2), static_cast<float>(height / 2)});
    _pagePositions.clear();
    for (int i = 0; i < _pageCount; ++i) {
        engine::Vec2 p;
        if (_horizontal)
            p = {static_cast<float>(i * pageW - width / 2 + offsetX), 0};
        else
            p = {0, static_cast<float>(height / 2 - offsetY - i * pageH)};
        auto* child = _container->gameObject().child(static_cast<std::size_t>(i));
        child->setLocalPosition({p.x, p.y, child->localPosition().z});
        _pagePositions.push_back(-p);
    }
}

void ScrollSnapRect::SetPage(int aPageIndex) {
    if (_pagePositions.empty())
        return;
    aPageIndex = clampPage(aPageIndex);
    setContentPosition(_pagePositions[static_cast<std::size_t>(aPageIndex)]);
    _currentPage = aPageIndex;
}

// Only sets the target; update does the moving. _currentPage changes at once, so NextScreen during
// a glide goes one page further.
void ScrollSnapRect::LerpToPage(int aPageIndex) {
    if (_pagePositions.empty())
        return;
    aPageIndex = clampPage(aPageIndex);
    _lerpTo = _pagePositions[static_cast<std::size_t>(aPageIndex)];
    _lerp = true;
    _currentPage = aPageIndex;
}

void ScrollSnapRect::PozStr() {
    LerpToPage(0);
}
void ScrollSnapRect::PozStr1() {
    LerpToPage(1);
}
void ScrollSnapRect::PozStr2() {
    LerpToPage(2);
}
void ScrollSnapRect::PozStr3() {
    LerpToPage(3);
}
void ScrollSnapRect::PozStr4() {
    LerpToPage(4);
}

void ScrollSnapRect::InitPageSelection() {
    _showPageSelection = unselectedPage != nullptr && selectedPage != nullptr;
    if (_showPageSelection) {
        if (!pageSelectionIcons ||
            static_cast<int>(pageSelectionIcons->childCount()) != _pageCount) {
            _showPageSelection = false;
        } else {
            _previousPageSelectionIndex = -1;
            // Holds one entry per icon, null where an icon has no image, so that entries keep the
            // page's index.
            _pageSelectionImages.clear();
            for (auto* icon : pageSelectionIcons->children())
                _pageSelectionImages.push_back(icon->getComponent<engine::UIImage>());
        }
    }
}

namespace {
void playOnFirstChild(engine::GameObject* icon, const char* clip, bool activate) {
    if (!icon || icon->childCount() == 0)
        return;
    auto* first = icon->child(0);
    if (activate)
        first->setActive(true);
    if (auto* anim = first->getComponent<engine::Animation>())
        anim->play(clip);
}
} // namespace

void ScrollSnapRect::SetPageSelection(int aPageIndex) {
    // Runs on each frame of a glide, so an unchanged page must return before restarting the clip.
    if (_previousPageSelectionIndex == aPageIndex)
        return;
    const auto icons = pageSelectionIcons->children();
    const auto imageAt = [&](int i) -> engine::UIImage* {
        return i >= 0 && i < static_cast<int>(_pageSelectionImages.size())
                   ? _pageSelectionImages[static_cast<std::size_t>(i)]
                   : nullptr;
    };
    if (_previousPageSelectionIndex >= 0) {
        if (auto* image = imageAt(_previousPageSelectionIndex))
            image->sprite = unselectedPage;
        for (int i = 0; i < 4 && i < static_cast<int>(icons.size()); ++i)
            playOnFirstChild(icons[static_cast<std::size_t>(i)], "kruziciIdle", false);
    }
    if (auto* image = imageAt(aPageIndex))
        image->sprite = selectedPage;
    if (aPageIndex >= 0 && aPageIndex < static_cast<int>(icons.size()))
        playOnFirstChild(icons[static_cast<std::size_t>(aPageIndex)], "kruzici 1", true);
    _previousPageSelectionIndex = aPageIndex;
}

void ScrollSnapRect::update() {
    if (!_lerp || !_container)
        return;
    // The step is a share of the remaining distance, so the glide slows as it nears: a rate of 10
    // and a frame of 0.02 s cover a fifth of it. The cap at 1 keeps a long frame from
    // overshooting.
    const float d = std::min(decelerationRate * runtime().time().deltaTime(), 1.0f);
    setContentPosition(engine::Vec2::lerp(contentPosition(), _lerpTo, d));
    bool arrived = false;
    // Such steps only approach the target, so within half a unit (0.25 is the squared distance)
    // the content is put exactly on the page and the glide ends.
    if (squaredDistance(contentPosition(), _lerpTo) < 0.25f) {
        setContentPosition(_lerpTo);
        _lerp = false;
        if (_scrollRectComponent)
            _scrollRectComponent->stopMovement();
        arrived = true;
    }
    if (_showPageSelection)
        SetPageSelection(GetNearestPage());
    if (arrived) {
        // The copy lets a listener add another during the loop without invalidating it. _lerp is
        // already false, so a listener can also start a new glide.
        const auto listeners = arrivalListeners_;
        for (const auto& l : listeners)
            l(_currentPage);
    }
}

// A tie keeps the lower index, and without pages the current page is returned. With pages at x =
// 1200 and 400, content at 700 is 500 and 300 away, so page 1 wins.
int ScrollSnapRect::GetNearestPage() const {
    int nearest = _currentPage;
    float best = std::numeric_limits<float>::max();
    const engine::Vec2 here = _container ? contentPosition() : engine::Vec2{};
    for (int i = 0; i < static_cast<int>(_pagePositions.size()); ++i) {
        const float d = squaredDistance(here, _pagePositions[static_cast<std::size_t>(i)]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// Counts from the page last aimed at, not the nearest. Of four pages, 2 leads to 3, and 3 glides
// back to itself.
void ScrollSnapRect::NextScreen() {
    LerpToPage(_currentPage <= _pageCount - 2 ? _currentPage + 1 : _pageCount - 1);
}

void ScrollSnapRect::PreviousScreen() {
    LerpToPage(_currentPage >= 1 ? _currentPage - 1 : 0);
}

void ScrollSnapRect::onBeginDrag(const engine::PointerEventData&) {
    // A glide left running would pull the content against the drag. Clearing _dragging makes the
    // next onDrag record the start time and position.
    _lerp = false;
    _dragging = false;
}

void ScrollSnapRect::onDrag(const engine::PointerEventData&) {
    if (!_container)
        return;
    if (!_dragging) {
        _dragging = true;
        _timeStamp = runtime().time().unscaledTime();
        _startPosition = contentPosition();
    } else if (_showPageSelection) {
        SetPageSelection(GetNearestPage());
    }
}

void ScrollSnapRect::onEndDrag(const engine::PointerEventData&) {
    if (!_container)
        return;
    const engine::Vec2 here = contentPosition();
    // Positive means towards the next page on both axes: content moving left, or up on a vertical
    // strip. A quick drag from x = 1200 to 1100 gives 100 and, if that exceeds the distance
    // threshold, calls NextScreen.
    const float movement = _horizontal ? _startPosition.x - here.x : here.y - _startPosition.y;
    const float elapsed = runtime().time().unscaledTime() - _timeStamp;
    if (elapsed < fastSwipeThresholdTime &&
        std::abs(movement) > static_cast<float>(fastSwipeThresholdDistance) &&
        std::abs(movement) < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
        if (movement > 0)
            NextScreen();
        else
            PreviousScreen();
    } else {
        LerpToPage(GetNearestPage());
    }
    _dragging = false;
}

// Listeners run in the order added whenever a glide ends, even on the page it started from;
// whatever they capture must still be valid then.
void ScrollSnapRect::addArrivalListener(std::function<void(int)> listener) {
    arrivalListeners_.push_back(std::move(listener));
}

void ScrollSnapRect::visit(engine::Visitor& v) {
    v.field("fastSwipeThresholdTime", fastSwipeThresholdTime);
    v.field("fastSwipeThresholdDistance", fastSwipeThresholdDistance);
    v.field("decelerationRate", decelerationRate);
    v.field("unselectedPage", unselectedPage);
    v.field("selectedPage", selectedPage);
    v.field("pageSelectionIcons", pageSelectionIcons);
    // The range can exceed the strip because LerpToPage clamps: with four pages, 99 leads to page
    // 3, as does PozStr4.
    v.operation(
        "LerpToPage", [this](int page) { LerpToPage(page); }, engine::IntRange{0, 99});
    v.operation("PozStr", [this] { PozStr(); });
    v.operation("PozStr1", [this] { PozStr1(); });
    v.operation("PozStr2", [this] { PozStr2(); });
    v.operation("PozStr3", [this] { PozStr3(); });
    v.operation("PozStr4", [this] { PozStr4(); });
}

} // namespace game
