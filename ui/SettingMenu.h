#pragma once

// The settings dialog of the home scene: the music and sound switches, stored in the
// preferences "zvuk" and "sound" (1 on, 0 off), and the master volume slider (the run's listener
// volume, 0..1, not stored). The switches show the stored state each time the dialog is shown
// (a missing key reads as off) and follow every toggle; the volume knob `slider` stands at world
// x = volume + 1.8.
//
// The dialog's controls are bound in the scene: "CloseDialog", "MusicControl", "SoundControl";
// dragging `volumeSlider` (a scrollbar over the track) calls ChangeVolume with its value.

#include "engine/Component.h"

#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class Scrollbar;
} // namespace engine

namespace game {

class Sound;

class SettingMenu : public engine::Component {
public:
    DRESSUP_COMPONENT(SettingMenu)

    engine::GameObject* buttonKomunikacija = nullptr;
    engine::GameObject* slider = nullptr;
    Sound* voice = nullptr;
    engine::AudioSource* prica11 = nullptr;
    engine::AudioSource* prica12 = nullptr;
    engine::AudioSource* prica21 = nullptr;
    engine::AudioSource* prica22 = nullptr;
    engine::AudioSource* prica31 = nullptr;
    engine::AudioSource* prica32 = nullptr;
    engine::AudioSource* prica41 = nullptr;
    engine::AudioSource* prica42 = nullptr;
    // The sources the characters speak from (the home strip's character buttons): the sound
    // switch sets their volume with the others, so a voice silenced at the scene's start is
    // heard again once sound is switched on.
    std::vector<engine::AudioSource*> govornici;
    engine::GameObject* musicON = nullptr;
    engine::GameObject* musicOFF = nullptr;
    engine::GameObject* soundON = nullptr;
    engine::GameObject* soundOFF = nullptr;
    engine::GameObject* homeSound = nullptr;
    // The volume control (value 0..1) and the object told "OsveziPrekidace" after a toggle, so
    // the scene's other switch icons follow (both optional).
    engine::Scrollbar* volumeSlider = nullptr;
    engine::GameObject* controller = nullptr;

    void CloseDialog();
    void ChangeVolume(float value);
    void MusicControl();
    void SoundControl();

    bool musicOn() const { return zvuk_; }
    bool soundOn() const { return sound_; }

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
    void start() override;

private:
    void showStoredState();
    void placeKnob();
    void setVoices(float volume);
    void label(const char* text);
    void clickSound();
    void tellController();

    bool zvuk_ = true;
    bool sound_ = true;
    bool listening_ = false;
};

} // namespace game
