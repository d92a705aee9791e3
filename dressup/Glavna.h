#pragma once

// The play scene's root, on "GlavnaSkripta". It holds the four characters' root objects (the
// controller picks the chosen one at start-up), scales "MainScena/Background" to the screen's
// aspect and asks for the banner one second after it becomes active; before its first frame it
// shows the music and sound switches as the preferences have them ("zvuk" and "sound", only 1
// counts as on), starts the background music when music is on, and asks for the banner again.

#include "engine/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class Glavna : public engine::Component {
public:
    DRESSUP_COMPONENT(Glavna)

    engine::GameObject* scena1 = nullptr;
    engine::GameObject* scena2 = nullptr;
    engine::GameObject* scena3 = nullptr;
    engine::GameObject* scena4 = nullptr;
    engine::GameObject* musicON = nullptr;
    engine::GameObject* musicOFF = nullptr;
    engine::GameObject* soundON = nullptr;
    engine::GameObject* soundOFF = nullptr;
    engine::GameObject* backMusic = nullptr;
    // Music and sound after this component's last toggle.
    bool zvuk = true;
    bool sound = true;

    engine::GameObject* GetScena1() const { return scena1; }
    engine::GameObject* GetScena2() const { return scena2; }
    engine::GameObject* GetScena3() const { return scena3; }
    engine::GameObject* GetScena4() const { return scena4; }

    // Toggle music or sound and store the new state (music or sound counts as on when its key
    // is present and not 0).
    void MusicControl();
    void SoundControl();

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
    void start() override;

private:
    engine::Routine BannerAfterSecond();
    void showMusic(bool on);
    void showSound(bool on);
};

} // namespace game
