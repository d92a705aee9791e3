/*
 * Keeps the switch icons, the home music, the voices and the volume controls in step with the
 * stored preferences and the listener volume. Enabling the dialog reads both and updates the
 * icons, music and knob. A switch click flips its preference first, and the icons, audio and
 * messages then follow from the value flip returned. Volume goes a separate way, from the control
 * through ChangeVolume to the listener, without touching the preferences.
 */
#include "ui/SettingMenu.h"

#include "core/AudioSwitches.h"
#include "core/PrefKeys.h"
#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/Scrollbar.h"
#include "home/Sound.h"

#include <sstream>

namespace game {

namespace {
void setActive(engine::GameObject* o, bool active) {
    if (o)
        o->setActive(active);
}
// Music is switched off by deactivating the whole object, so switching it on has to reactivate
// that object; the source is then enabled as well, in case it was disabled on its own.
void enableMusic(engine::GameObject* homeSound) {
    if (!homeSound)
        return;
    homeSound->setActive(true);
    if (auto* music = homeSound->getComponent<engine::AudioSource>())
        music->setEnabled(true);
}
} // namespace

void SettingMenu::onEnable() {
    // Shown again after a switch of the home screen changed a preference: show it as stored.
    showStoredState();
    placeKnob();
}

void SettingMenu::start() {
    // The flag keeps a repeated start from adding a second listener, which would run ChangeVolume
    // twice for each change. The lambda holds this, so it must not be called once the component is
    // gone.
    if (volumeSlider && !listening_) {
        listening_ = true;
        volumeSlider->addListener([this](float value) { ChangeVolume(value); });
    }
}

// Just the value 1 counts as on; a stored 2 would show the switch as off. The music half also
// starts or stops homeSound, while the sound half changes icons alone and leaves the voice volumes
// to SoundControl.
void SettingMenu::showStoredState() {
    auto& prefs = runtime().prefs();
    const std::int32_t m = prefs.getInt(prefkey::kMusic, 0);
    const std::int32_t s = prefs.getInt(prefkey::kSound, 0);
    if (m == 1) {
        setActive(musicON, true);
        enableMusic(homeSound);
        setActive(musicOFF, false);
    } else {
        setActive(musicOFF, true);
        setActive(musicON, false);
        setActive(homeSound, false);
    }
    setActive(soundON, s == 1);
    setActive(soundOFF, s != 1);
}

void SettingMenu::placeKnob() {
    const float volume = engine::AudioListener::masterVolume(runtime());
    if (slider) {
        auto p = slider->position();
        // The knob travels one world unit: x is 1.8 at volume 0, 2.3 at 0.5 and 2.8 at 1.
        p.x = volume + 1.8f;
        slider->setPosition(p);
    }
    // Set without notifying, since a notification would come back through the listener as a
    // ChangeVolume call although nobody moved the control.
    if (volumeSlider)
        volumeSlider->setValueWithoutNotify(volume);
}

void SettingMenu::CloseDialog() {
    clickSound();
    gameObject().setActive(false);
}

void SettingMenu::ChangeVolume(float value) {
    engine::AudioListener::setMasterVolume(runtime(), value);
    // The volume is read back instead of reusing the argument, so the log and the knob show what
    // the listener holds.
    const float volume = engine::AudioListener::masterVolume(runtime());
    std::ostringstream line;
    line << "Volume:" << volume;
    runtime().log().info(line.str());
    // The knob follows the control.
    if (slider) {
        auto p = slider->position();
        p.x = volume + 1.8f;
        slider->setPosition(p);
    }
}

void SettingMenu::MusicControl() {
    clickSound();
    // The value after the flip drives the icons and homeSound alike, so they cannot disagree: true
    // shows musicON, hides musicOFF and enables the music.
    zvuk_ = audioswitch::flip(runtime().prefs(), prefkey::kMusic);
    setActive(musicON, zvuk_);
    setActive(musicOFF, !zvuk_);
    if (zvuk_)
        enableMusic(homeSound);
    else
        setActive(homeSound, false);
    label("settingmenu***dugmeMusic");
    // Sent last, when the preference, icons and music have already changed, so a receiver that
    // reads them sees the new state.
    tellController();
}

void SettingMenu::SoundControl() {
    // The click follows the state before the toggle: switching sound on is silent.
    clickSound();
    const bool on = audioswitch::flip(runtime().prefs(), prefkey::kSound);
    sound_ = on;
    setActive(soundON, on);
    setActive(soundOFF, !on);
    // Switched on, the voices get 0.9 and not full volume; switched off they get 0, which silences
    // the sources without stopping them.
    setVoices(on ? 0.9f : 0.0f);
    label("settingmenu***dugmeSound");
    tellController();
}

void SettingMenu::setVoices(float volume) {
    for (auto* source : {prica11, prica12, prica21, prica22, prica31, prica32, prica41, prica42})
        if (source)
            source->setVolume(volume);
    for (auto* source : govornici)
        if (source)
            source->setVolume(volume);
}

void SettingMenu::label(const char* text) {
    if (buttonKomunikacija)
        buttonKomunikacija->sendMessage("ButtonClick", std::string(text), true);
}

void SettingMenu::clickSound() {
    if (voice)
        voice->PlayClickSound();
}

void SettingMenu::tellController() {
    if (controller)
        controller->sendMessage("OsveziPrekidace");
}

// The strings are the names the scene binds to, so they must stay in step with it. ChangeVolume is
// offered in whole percent and divided by 100.0f, so 55 becomes 0.55; an integer division would
// give 0 for everything below 100.
void SettingMenu::visit(engine::Visitor& v) {
    v.field("buttonKomunikacija", buttonKomunikacija);
    v.field("slider", slider);
    v.field("govornici", govornici);
    v.field("voice", voice);
    v.field("prica11", prica11);
    v.field("prica12", prica12);
    v.field("prica21", prica21);
    v.field("prica22", prica22);
    v.field("prica31", prica31);
    v.field("prica32", prica32);
    v.field("prica41", prica41);
    v.field("prica42", prica42);
    v.field("musicON", musicON);
    v.field("musicOFF", musicOFF);
    v.field("soundON", soundON);
    v.field("soundOFF", soundOFF);
    v.field("homeSound", homeSound);
    v.field("volumeSlider", volumeSlider);
    v.field("controller", controller);
    v.operation("CloseDialog", [this] { CloseDialog(); });
    v.operation("MusicControl", [this] { MusicControl(); });
    v.operation("SoundControl", [this] { SoundControl(); });
    // From a control that passes the volume in percent.
    v.operation(
        "ChangeVolume", [this](int percent) { ChangeVolume(percent / 100.0f); },
        engine::IntRange{0, 100});
}

} // namespace game
