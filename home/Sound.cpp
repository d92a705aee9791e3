/*
 * Applies the stored sound preference to the home scene's two sources and plays the click and the
 * character lines on request. start() reads the preference and switches both sources on or off;
 * the introduction methods and the click look it up again at each request, so a later change takes
 * effect with the next sound. The four introductions share one helper and differ in button number,
 * clip and volume.
 */
#include "home/Sound.h"

#include "core/PrefKeys.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"

#include <string>

namespace game {

void Sound::start() {
    sound = runtime().prefs().getInt(prefkey::kSound, 0);
    const bool on = sound == 1;
    if (click)
        click->setEnabled(on);
    if (homeScena)
        homeScena->setEnabled(on);
}

// The number is appended to the path, so 3 looks up the object ending in "Button3". A missing
// button and a button without an audio source both give nullptr.
engine::AudioSource* Sound::characterSource(int number) const {
    auto* button = runtime().find(std::string(kButtonPath) + std::to_string(number));
    return button ? button->getComponent<engine::AudioSource>() : nullptr;
}

void Sound::playIntroduction(int number, const std::shared_ptr<engine::AudioClip>& clip,
                             bool louder) {
    const std::int32_t s = runtime().prefs().getInt(prefkey::kSound, 0);
    auto* source = characterSource(number);
    if (!source)
        return;
    // The clip is replaced even with the sound off; the preference decides only whether it is
    // played.
    source->setClip(clip);
    if (s == 1) {
        source->play();
        if (louder)
            source->setVolume(1.2f);
    }
}

void Sound::PlayIntroduceDinah() {
    playIntroduction(1, introduceDinah, true);
}
void Sound::PlayIntroduceAria() {
    playIntroduction(2, introduceAria, true);
}
void Sound::PlayIntroducePhilip() {
    playIntroduction(3, introducePhilip, true);
}
void Sound::PlayIntroduceCharacter4() {
    playIntroduction(4, introduceCharacter4, false);
}

void Sound::PlayClickSound() {
    auto& prefs = runtime().prefs();
    // Without the key, `sound` keeps its last value instead of falling back to 0.
    if (prefs.hasKey(prefkey::kSound))
        sound = prefs.getInt(prefkey::kSound, 0);
    if (!click)
        return;
    // Set before play(), because start() may have disabled the source: with 0 at the start and 1
    // now, this turns it on again.
    click->setEnabled(sound == 1);
    if (sound == 1)
        click->play();
}

void Sound::StopIntroduceCharacter1() {
    (void)characterSource(1);
}
void Sound::StopIntroduceCharacter2() {
    (void)characterSource(2);
}
void Sound::StopIntroduceCharacter3() {
    (void)characterSource(3);
}
void Sound::StopIntroduceCharacter4() {
    (void)characterSource(4);
}

void Sound::visit(engine::Visitor& v) {
    v.field("homeScena", homeScena);
    v.field("click", click);
    v.field("introduceDinah", introduceDinah);
    v.field("introduceAria", introduceAria);
    v.field("introducePhilip", introducePhilip);
    v.field("introduceCharacter4", introduceCharacter4);
    v.operation("PlayIntroduceDinah", [this] { PlayIntroduceDinah(); });
    v.operation("PlayIntroduceAria", [this] { PlayIntroduceAria(); });
    v.operation("PlayIntroducePhilip", [this] { PlayIntroducePhilip(); });
    v.operation("PlayIntroduceCharacter4", [this] { PlayIntroduceCharacter4(); });
    v.operation("PlayClickSound", [this] { PlayClickSound(); });
}

} // namespace game
