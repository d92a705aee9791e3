/*
 * Turns a touch into scrolling of the banner column. update() maps the pointer to world space and
 * passes it to follow(), which decides at touch-down whether the handle or the column is grabbed
 * and keeps that choice in two flags until release. A handle drag places the column by the
 * handle's fraction of its track; a column drag places the handle through setSliderVal(). Both
 * scale by PodesiMoreGamesWWW::pomRangeY. The static distance is left for the banner code, which
 * uses it to tell taps from drags.
 */
#include "moregames/MGSlider.h"

#include "core/TapDispatch.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/ClipRect.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "moregames/PodesiMoreGamesWWW.h"

#include <algorithm>
#include <cmath>

namespace game {

float MGSlider::distance = 0;

namespace {

constexpr float kSnapAbove = 16;
constexpr float kSnapTo = 18;
constexpr float kColumnX = 1.2f;
constexpr float kColumnZ = -3;

} // namespace

void MGSlider::visit(engine::Visitor& v) {
    v.field("MinPosY", MinPosY);
    v.field("MaxPosY", MaxPosY);
    v.field("MeniMoreGames", MeniMoreGames);
}

void MGSlider::start() {
    if (!MeniMoreGames)
        return;
    mg_holder = MeniMoreGames->find("MG_Container");
    if (mg_holder)
        mg_holder->setPosition({kColumnX, 1, kColumnZ});
    mg_slider = MeniMoreGames->find("1");
}

// p = MaxPosY - (MaxPosY - MinPosY) * v - pom. Only a p above MinPosY moves the handle; a p below
// 0 then carries a correction of 2 into the next setting (and a p of 0 or more clears it).
void MGSlider::setSliderVal(float v) {
    SliderVal = v;
    // With the default track of 0 to 17 and pom 0, v = 0.25 gives p = 12.75. v = 1 gives 0, which
    // is not above MinPosY, so the handle and pom stay as they are although SliderVal is already
    // stored.
    const float p = MaxPosY - (MaxPosY - MinPosY) * v - pom;
    if (p > MinPosY) {
        pom = p < 0 ? 2.0f : 0.0f;
        if (mg_slider) {
            engine::Vec3 local = mg_slider->localPosition();
            local.y = p;
            mg_slider->setLocalPosition(local);
        }
    }
}

void MGSlider::follow(engine::Vec3 pointer, bool down, bool up, const std::string& name) {
    const float range = PodesiMoreGamesWWW::pomRangeY;
    auto snapHigh = [this] {
        if (mg_holder && mg_holder->localPosition().y > kSnapAbove)
            mg_holder->setLocalPosition({kColumnX, kSnapTo, 0});
    };
    if (down) {
        if (!isContainerOver) {
            rez = name;
            if (rez == "1")
                isSliderOver = true;
        }
        if (!isSliderOver && mg_holder) {
            auto* column = mg_holder->getComponent<engine::BoxCollider2D>();
            // The column takes the touch where it shows (inside its window).
            isContainerOver = column && column->enabled() &&
                              column->containsPoint({pointer.x, pointer.y}) &&
                              engine::ClipRect::shows(*mg_holder, {pointer.x, pointer.y});
            if (isContainerOver) {
                contMouseClick = pointer;
                snapHigh();
                // Read after the snap, so a column that has just jumped from 17 to 18 is dragged
                // from 18.
                contMouseClickPos = mg_holder->localPosition();
            } else {
                // A touch outside the column and the handle dragged nothing: the last column
                // drag must not make it count as a drag (the fixed entries lie outside the
                // column).
                distance = 0;
            }
        }
    }
    if (isSliderOver && mg_slider) {
        // The handle rides 1.3 above the pointer. The clamp requires MinPosY to be no greater than
        // MaxPosY.
        const float y = std::clamp(pointer.y + 1.3f, MinPosY, MaxPosY);
        mg_slider->setLocalPosition({3.2f, y, -3});
        if (MaxPosY != MinPosY)
            SliderVal = (MaxPosY - mg_slider->localPosition().y) / (MaxPosY - MinPosY);
        // Example: on a track of 0 to 17 a handle at 6.3 gives SliderVal 0.63, and with a range of
        // 32 the column goes to about 11.6.
        if (range > 0 && mg_holder)
            mg_holder->setLocalPosition({kColumnX, range * SliderVal * 0.5f + 1.5f, kColumnZ});
    }
    if (isContainerOver && mg_holder) {
        const float d = pointer.y - contMouseClick.y;
        // This is the net offset from where the touch began, not the path length, so dragging out
        // and back brings it near 0 again.
        distance = std::abs(d);
        const float t = std::min(d + contMouseClickPos.y, range);
        // The column stays put until the pointer is more than 1 unit away, then moves by the full
        // offset.
        if (distance > 1)
            mg_holder->setLocalPosition({kColumnX, t < 0 ? 0 : t, kColumnZ});
        if (range > 0) {
            // The handle is set from the column's fraction of the range, and the next line puts
            // the column back within 0 to range.
            setSliderVal(std::clamp(mg_holder->localPosition().y / range, 0.0f, 1.0f));
            mg_holder->setLocalPosition({kColumnX, range * SliderVal, kColumnZ});
        }
    }
    if (up) {
        snapHigh();
        isSliderOver = false;
        isContainerOver = false;
    }
}

void MGSlider::update() {
    engine::Input& input = runtime().input();
    const bool down = input.pointerDown(), up = input.pointerUp();
    if (!down && !up && !input.pointerHeld())
        return;
    engine::Camera* camera = engine::Camera::main(runtime());
    if (!camera)
        return;
    const engine::Vec2 screen = input.pointerPosition();
    const engine::Vec3 pointer = camera->screenToWorldPoint({screen.x, screen.y, 0});
    std::string name;
    // The object under the pointer is looked up just on the frame a touch begins; on later frames
    // the name stays empty and the flags carry the choice.
    if (down && !isContainerOver)
        name = TapDispatch::RaycastFunct(runtime(), screen);
    follow(pointer, down, up, name);
}

} // namespace game
