#pragma once

// The slider of the more-games column, on the panel's slider handle "1". A touch that starts on
// the handle drags it along its track (between `MinPosY` and `MaxPosY`, local heights) and the
// column follows; a touch that starts on the column's drag collider drags the column and the
// handle follows. Every column drag records how far it went (`distance`, world units), so the
// banners can tell a tap from a drag. A column above a height of 16 is put at 18 on the next
// touch-down on it and on every release.

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>

namespace engine {
class GameObject;
}

namespace game {

class MGSlider : public engine::Component {
public:
    DRESSUP_COMPONENT(MGSlider)

    // Vertical distance the current (or last) column drag has covered; 0 again when a touch
    // starts outside the column and the handle.
    static float distance;

    // ---- Set in the scene
    float MinPosY = 0;
    float MaxPosY = 17;
    engine::GameObject* MeniMoreGames = nullptr;

    // ---- State
    bool isSliderOver = false;
    bool isContainerOver = false;
    float SliderVal = 0; // 0 with the handle at MaxPosY, 1 at MinPosY
    engine::GameObject* mg_holder = nullptr;
    engine::GameObject* mg_slider = nullptr;
    engine::Vec3 contMouseClick{};
    engine::Vec3 contMouseClickPos{};
    std::string rez;
    float pom = 0;

    // Stores v and moves the handle to match (see the .cpp for the `pom` correction).
    void setSliderVal(float v);
    // One frame of the scrolling with the pointer at a world point; `down` and `up` say whether
    // the touch began or ended this frame, `name` is the object under a touch that began.
    void follow(engine::Vec3 pointer, bool down, bool up, const std::string& name);

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
    void update() override;
};

} // namespace game
