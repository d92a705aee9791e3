/*
 * Shows numbered background pictures, switches the six background sound sources, and can hold
 * pictures 1 to 6 so that their pixels are decoded in advance. SetBackground() and Promeni() both
 * go through show(), which loads the new picture before it replaces the old one, so a failed load
 * throws and leaves the screen as it was. The held pictures in ahead_ last until
 * decodeAhead(false) or ResetPozadine() drops them.
 */
#include "dressup/PromeniPozadinu.h"

#include "core/PrefKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"

#include <stdexcept>
#include <string>

namespace game {

void PromeniPozadinu::visit(engine::Visitor& v) {
    v.field("pozadinaSprite", pozadinaSprite);
    v.field("poz1", poz1);
    v.field("poz2", poz2);
    v.field("poz3", poz3);
    v.field("poz4", poz4);
    v.field("poz5", poz5);
    v.field("poz6", poz6);
    v.field("zvuk", zvuk);
    v.operation(
        "SetBackground", [this](int n) { SetBackground(n); }, engine::IntRange{0, 999});
    v.operation("Promeni", [this] { Promeni(false); });
    v.operation("ResetPozadine", [this] { ResetPozadine(); });
    v.operation("UgasiZvukPozadine", [this] { UgasiZvukPozadine(); });
}

std::array<engine::GameObject*, 6> PromeniPozadinu::sounds() const {
    return {poz1, poz2, poz3, poz4, poz5, poz6};
}

// A missing object or source is logged and skipped, so the remaining ones are still switched.
void PromeniPozadinu::setSoundsEnabled(bool enabled) {
    for (engine::GameObject* o : sounds()) {
        engine::AudioSource* source = o ? o->getComponent<engine::AudioSource>() : nullptr;
        if (!source) {
            runtime().log().error("PromeniPozadinu: a background sound object is missing");
            continue;
        }
        source->setEnabled(enabled);
    }
}

void PromeniPozadinu::show(int num) {
    if (!pozadinaSprite)
        throw std::runtime_error("PromeniPozadinu: no background renderer");
    const auto sprites = runtime().resources().loadAllSprites("Pozadine/" + std::to_string(num));
    if (sprites.empty()) {
        runtime().resources().unloadUnused();
        throw std::runtime_error("no background " + std::to_string(num));
    }
    pozadinaSprite->sprite = sprites.front();
    // Runs after the assignment, when the renderer no longer holds the previous sprite; that
    // sprite can then go unless ahead_ still holds it.
    runtime().resources().unloadUnused();
    decodeAheadNotShown();
}

void PromeniPozadinu::decodeAhead(bool open) {
    if (!open) {
        ahead_.clear();
        runtime().resources().unloadUnused();
        return;
    }
    // Opening twice keeps the pictures already held instead of loading them again.
    if (!ahead_.empty())
        return;
    for (int n = 1; n <= 6; ++n) {
        auto sprites = runtime().resources().loadAllSprites("Pozadine/" + std::to_string(n));
        // Numbers without a picture are left out, so a position in ahead_ does not tell the
        // background's number.
        if (!sprites.empty())
            ahead_.push_back(std::move(sprites.front()));
    }
    decodeAheadNotShown();
}

void PromeniPozadinu::decodeAheadNotShown() {
    // The one shown has been scaled for the screen already; the others come back decoded after
    // the renderer let their pixels go.
    const std::shared_ptr<engine::Sprite> shown = pozadinaSprite ? pozadinaSprite->sprite : nullptr;
    for (const auto& sprite : ahead_)
        if (sprite != shown && sprite->texture())
            sprite->texture()->decodeAhead(runtime().background());
}

void PromeniPozadinu::SetBackground(int num) {
    show(num);
}

void PromeniPozadinu::Promeni(bool shuffle) {
    red_broj = shuffle ? runtime().random().range(1, 6) : (red_broj + 1) % 7;
    engine::Preferences& prefs = runtime().prefs();
    // Without a stored setting zvuk keeps its last value. Only 1 turns the sources on; 0 or 2
    // turns them off.
    if (prefs.hasKey(prefkey::kMusic))
        zvuk = prefs.getInt(prefkey::kMusic);
    setSoundsEnabled(zvuk == 1);
    if (poz1)
        poz1->setActive(true);
    show(0);
}

void PromeniPozadinu::ResetPozadine() {
    red_broj = 0;
    for (engine::GameObject* o : sounds())
        if (o)
            o->setActive(false);
    if (pozadinaSprite)
        pozadinaSprite->sprite.reset();
    // The references must be dropped before the unload, or the pictures would still count as used.
    ahead_.clear();
    runtime().resources().unloadUnused();
}

void PromeniPozadinu::UgasiZvukPozadine() {
    setSoundsEnabled(false);
}

} // namespace game
