/*
 * Keeps the play scene's audio switches in step with the stored preferences and requests the
 * banner. Start reads both preferences and draws the switches from them; MusicControl and
 * SoundControl later flip a stored value and redraw from the result. Each ON object and its OFF
 * partner get opposite states, so one of the two shows.
 */
#include "dressup/Glavna.h"

#include "core/AudioSwitches.h"
#include "core/BackgroundAspect.h"
#include "core/PrefKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "host/Adtools_3.h"

namespace game {

namespace {
void setActive(engine::GameObject* o, bool active) {
    if (o)
        o->setActive(active);
}
} // namespace

void Glavna::visit(engine::Visitor& v) {
    v.field("scena1", scena1);
    v.field("scena2", scena2);
    v.field("scena3", scena3);
    v.field("scena4", scena4);
    v.field("musicON", musicON);
    v.field("musicOFF", musicOFF);
    v.field("soundON", soundON);
    v.field("soundOFF", soundOFF);
    v.field("backMusic", backMusic);
    v.operation("MusicControl", [this] { MusicControl(); });
    v.operation("SoundControl", [this] { SoundControl(); });
}

void Glavna::onEnable() {
    // A scene without this object is left unscaled, and the banner routine still starts.
    if (engine::GameObject* background = runtime().find("MainScena/Background"))
        applyBackgroundAspect(*background, kNarrowScalePlay);
    startRoutine(BannerAfterSecond());
}

engine::Routine Glavna::BannerAfterSecond() {
    co_await engine::waitSeconds(1);
    Adtools_3::ShowBanner(runtime());
}

// The source is enabled only after its object is active, and only when music is on.
void Glavna::showMusic(bool on) {
    setActive(musicON, on);
    setActive(musicOFF, !on);
    setActive(backMusic, on);
    if (on && backMusic)
        if (auto* source = backMusic->getComponent<engine::AudioSource>())
            source->setEnabled(true);
}

void Glavna::showSound(bool on) {
    setActive(soundON, on);
    setActive(soundOFF, !on);
}

void Glavna::start() {
    const engine::Preferences& prefs = runtime().prefs();
    // A missing key reads as 0 and so shows as off; a stored 2 does too, because the comparison is
    // with 1 exactly.
    showMusic(prefs.getInt(prefkey::kMusic, 0) == 1);
    showSound(prefs.getInt(prefkey::kSound, 0) == 1);
    Adtools_3::ShowBanner(runtime());
}

void Glavna::MusicControl() {
    zvuk = audioswitch::flip(runtime().prefs(), prefkey::kMusic);
    setActive(musicON, zvuk);
    setActive(musicOFF, !zvuk);
    setActive(backMusic, zvuk);
}

void Glavna::SoundControl() {
    sound = audioswitch::flip(runtime().prefs(), prefkey::kSound);
    showSound(sound);
}

} // namespace game
