#pragma once

// The settings dialog's volume control under the finger. The settings' own knob (`meni`'s
// `slider`) stands where ChangeVolume puts it, at world x volume + 1.8, one unit of travel: too
// short for a finger. So the player sees and uses a longer track, `staza` (a picture whose
// rectangle runs from volume 0 at its left end to volume 1 at its right end), with its own knob
// `prikaz`, placed on it at the volume after every frame's updates:
//  - a tap (the control's Button calls Dodir) sets the volume where the finger went down on the
//    track, clamped to 0..1, so the knob comes to the finger;
//  - a drag that starts anywhere on the control's rectangle moves the volume by the drag's length
//    over the track's length from the volume it had when the finger went down, so the knob
//    follows the finger.
// Either way the volume goes through `meni`'s ChangeVolume, which sets the master volume and
// places the settings' knob at volume + 1.8.

#include "engine/Component.h"
#include "engine/DragListener.h"

namespace game {

class SettingMenu;

class KlizacJacine : public engine::Component, public engine::DragListener {
public:
    DRESSUP_COMPONENT(KlizacJacine)

    SettingMenu* meni = nullptr;
    engine::GameObject* staza = nullptr;  // the track the player sees
    engine::GameObject* prikaz = nullptr; // the knob the player sees

    // A tap on the control: the volume at the point where the finger went down.
    void Dodir();

    void lateUpdate() override;
    void onPointerDownForDrag(const engine::PointerEventData& event) override;
    void onBeginDrag(const engine::PointerEventData& event) override;
    void onDrag(const engine::PointerEventData& event) override;
    void onEndDrag(const engine::PointerEventData& event) override;

    void visit(engine::Visitor& v) override;

private:
    struct Track {
        float from = 0, to = 0; // world x of volume 0 and of volume 1
    };
    // The track's ends; nothing when it has no rectangle of some length.
    bool track(Track& out) const;
    float worldX(const engine::PointerEventData& event, engine::Vec2 screen) const;
    void set(float volume);

    float pressX_ = 0;      // world x where the finger went down
    float startVolume_ = 0; // the volume then
    bool pressed_ = false;
};

} // namespace game
