/*
 * Turns presses and drags on a track into a volume, and places the visible knob from the volume in
 * force. Input does not move the knob itself: it goes through `meni`, and lateUpdate reads the
 * master volume back, so a change made elsewhere shows too. A press has to come first, because it
 * records the point and volume the other handlers calculate from.
 */
#include "ui/KlizacJacine.h"

#include "engine/AudioListener.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/UIRect.h"
#include "ui/SettingMenu.h"

#include <algorithm>

namespace game {

bool KlizacJacine::track(Track& out) const {
    const engine::UIRect* rect = staza ? staza->getComponent<engine::UIRect>() : nullptr;
    if (!rect)
        return false;
    const auto c = rect->worldCorners();
    out.from = std::min(c[0].x, c[2].x);
    out.to = std::max(c[0].x, c[2].x);
    // Callers divide by this length, so a track of almost none is refused.
    return out.to - out.from > 1e-3f;
}

float KlizacJacine::worldX(const engine::PointerEventData& event, engine::Vec2 screen) const {
    const engine::Camera* camera = event.camera ? event.camera : engine::Camera::main(runtime());
    if (!camera)
        return 0;
    return camera->screenToWorldPoint({screen.x, screen.y, 0}).x;
}

void KlizacJacine::set(float volume) {
    if (meni)
        meni->ChangeVolume(std::clamp(volume, 0.0f, 1.0f));
}

void KlizacJacine::lateUpdate() {
    Track t;
    if (!prikaz || !track(t))
        return;
    const float volume = std::clamp(engine::AudioListener::masterVolume(runtime()), 0.0f, 1.0f);
    auto p = prikaz->position();
    p.x = t.from + volume * (t.to - t.from);
    prikaz->setPosition(p);
}

void KlizacJacine::onPointerDownForDrag(const engine::PointerEventData& event) {
    pressX_ = worldX(event, event.pressPosition);
    startVolume_ = engine::AudioListener::masterVolume(runtime());
    pressed_ = true;
}

// Uses the press point, not the release point: on a track from -2 to 2, a press at x = 1 gives 3 /
// 4 = 0.75.
void KlizacJacine::Dodir() {
    Track t;
    if (!pressed_ || !track(t))
        return;
    set((pressX_ - t.from) / (t.to - t.from));
}

void KlizacJacine::onBeginDrag(const engine::PointerEventData& event) {
    onDrag(event);
}

// Measures from the press, not from the previous event, so rounding does not build up.
void KlizacJacine::onDrag(const engine::PointerEventData& event) {
    Track t;
    if (!pressed_ || !track(t))
        return;
    set(startVolume_ + (worldX(event, event.position) - pressX_) / (t.to - t.from));
}

void KlizacJacine::onEndDrag(const engine::PointerEventData& event) {
    onDrag(event);
}

void KlizacJacine::visit(engine::Visitor& v) {
    v.field("meni", meni);
    v.field("staza", staza);
    v.field("prikaz", prikaz);
    v.operation("Dodir", [this] { Dodir(); });
}

} // namespace game
