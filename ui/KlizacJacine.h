#pragma once

// The settings dialog's volume control under the finger. Its knob travels one unit, from world
// x `od` (volume 0) to `doo` (volume 1), which is too short for a finger to set a volume by
// dragging it, so the control lends the finger a longer track:
//  - a drag that starts anywhere on the control's rectangle changes the volume by the drag's
//    length over `duzinaPoteza` world units (the whole range takes a sweep across the row),
//    from the volume it had when the finger went down;
//  - a tap (the control's Button calls Dodir) sets the volume where the finger went down on
//    the knob's track, clamped to 0..1, so the knob comes to the finger.
// Either way the volume goes through `meni`'s ChangeVolume, which sets the master volume and
// places the knob at volume + 1.8.

#include "engine/Component.h"
#include "engine/DragListener.h"

namespace game {

class SettingMenu;

class KlizacJacine : public engine::Component, public engine::DragListener {
public:
    DRESSUP_COMPONENT(KlizacJacine)

    SettingMenu* meni = nullptr;
    float od = 1.8f;
    float doo = 2.8f;
    float duzinaPoteza = 3.0f;

    // A tap on the control: the volume at the point where the finger went down.
    void Dodir();

    void onPointerDownForDrag(const engine::PointerEventData& event) override;
    void onBeginDrag(const engine::PointerEventData& event) override;
    void onDrag(const engine::PointerEventData& event) override;
    void onEndDrag(const engine::PointerEventData& event) override;

    void visit(engine::Visitor& v) override;

private:
    float worldX(const engine::PointerEventData& event, engine::Vec2 screen) const;
    void set(float volume);

    float pressX_ = 0;      // world x where the finger went down
    float startVolume_ = 0; // the volume then
    bool pressed_ = false;
};

} // namespace game
