#include "ui/KlizacJacine.h"

#include "engine/AudioListener.h"
#include "engine/Camera.h"
#include "ui/SettingMenu.h"

#include <algorithm>

namespace game {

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

void KlizacJacine::onPointerDownForDrag(const engine::PointerEventData& event) {
    pressX_ = worldX(event, event.pressPosition);
    startVolume_ = engine::AudioListener::masterVolume(runtime());
    pressed_ = true;
}

void KlizacJacine::Dodir() {
    if (!pressed_ || doo <= od)
        return;
    set((pressX_ - od) / (doo - od));
}

void KlizacJacine::onBeginDrag(const engine::PointerEventData& event) {
    onDrag(event);
}

void KlizacJacine::onDrag(const engine::PointerEventData& event) {
    if (!pressed_ || duzinaPoteza <= 0)
        return;
    set(startVolume_ + (worldX(event, event.position) - pressX_) / duzinaPoteza);
}

void KlizacJacine::onEndDrag(const engine::PointerEventData& event) {
    onDrag(event);
}

void KlizacJacine::visit(engine::Visitor& v) {
    v.field("meni", meni);
    v.field("od", od);
    v.field("doo", doo);
    v.field("duzinaPoteza", duzinaPoteza);
    v.operation("Dodir", [this] { Dodir(); });
}

} // namespace game
