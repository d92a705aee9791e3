/*
 * Plays effect sounds and spoken lines on behalf of the play scene, gated by one preference.
 * Effects go through play, which uses a source wired to this component. Spoken lines go through
 * prica, which looks up the character's own source in the scene and changes its clip. The position
 * in the lines is shared, so a call for one character shifts which line the next character says.
 */
#include "dressup/Voice.h"

#include "core/PrefKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"

#include <string>

namespace game {

void Voice::visit(engine::Visitor& v) {
    v.field("dinahVoices", dinahVoices);
    v.field("ariaVoices", ariaVoices);
    v.field("philipVoices", philipVoices);
    v.field("character4Voices", character4Voices);
    v.field("klik", klik);
    v.field("klikShuffle", klikShuffle);
    v.field("kamera", kamera);
    v.field("klikSwipe", klikSwipe);
    v.field("klikPostavljanjeOdece", klikPostavljanjeOdece);
    v.field("loading", loading);
    v.operation("PlaySoundKlik", [this] { PlaySoundKlik(); });
    v.operation("PlaySoundKlikShuffle", [this] { PlaySoundKlikShuffle(); });
    v.operation("PlaySoundKamera", [this] { PlaySoundKamera(); });
    v.operation("PlaySwipe", [this] { PlaySwipe(); });
    v.operation("PlayPostaviOdecu", [this] { PlayPostaviOdecu(); });
    v.operation("PlaySoundLoading", [this] { PlaySoundLoading(); });
    v.operation("UgasiSoundLoading", [this] { UgasiSoundLoading(); });
    v.operation("DinahPrica", [this] { DinahPrica(); });
    v.operation("AriaPrica", [this] { AriaPrica(); });
    v.operation("PhilipPrica", [this] { PhilipPrica(); });
    v.operation("Character4Prica", [this] { Character4Prica(); });
}

// The preference is read anew at each call, so a changed setting counts from the next sound on
// without any notice to this class.
bool Voice::soundOn() const {
    return runtime().prefs().getInt(prefkey::kSound, 0) == 1;
}

// The preference is tested before the source, so a source that isn't wired goes unreported while
// sound is off. The field name serves the log line alone.
void Voice::play(engine::AudioSource* source, const char* field) {
    if (!soundOn())
        return;
    if (!source) {
        runtime().log().error(std::string("Voice: no audio source ") + field);
        return;
    }
    source->play();
}

void Voice::PlaySoundKlik() {
    play(klik, "klik");
}
void Voice::PlaySoundKlikShuffle() {
    play(klikShuffle, "klikShuffle");
}
void Voice::PlaySoundKamera() {
    play(kamera, "kamera");
}
void Voice::PlaySwipe() {
    play(klikSwipe, "klikSwipe");
}
void Voice::PlayPostaviOdecu() {
    play(klikPostavljanjeOdece, "klikPostavljanjeOdece");
}
void Voice::PlaySoundLoading() {
    play(loading, "loading");
}
void Voice::UgasiSoundLoading() {
    if (soundOn() && loading)
        loading->stop();
}

void Voice::prica(int character, const std::vector<std::shared_ptr<engine::AudioClip>>& lines) {
    const bool on = soundOn();
    const std::string k = std::to_string(character + 1);
    // Characters count from 0 here but from 1 in the scene: character 2 gives "Scena3/Character3".
    engine::GameObject* object = runtime().find("Scena" + k + "/Character" + k);
    engine::AudioSource* source = object ? object->getComponent<engine::AudioSource>() : nullptr;
    // Unlike in play, a missing source is logged even with sound off. Returning here, or on an
    // empty list below, leaves the shared counter where it was.
    if (!source) {
        runtime().log().error("Voice: no audio source on Scena" + k + "/Character" + k);
        return;
    }
    if (lines.empty())
        return;
    if (i < 0 || static_cast<std::size_t>(i) >= lines.size())
        i = 0;
    // The clip changes whether or not sound is on; just the playing below depends on the
    // preference.
    source->setClip(lines[static_cast<std::size_t>(i)]);
    ++i;
    if (on)
        source->play();
}

void Voice::DinahPrica() {
    prica(0, dinahVoices);
}
void Voice::AriaPrica() {
    prica(1, ariaVoices);
}
void Voice::PhilipPrica() {
    prica(2, philipVoices);
}
void Voice::Character4Prica() {
    prica(3, character4Voices);
}

} // namespace game
