#pragma once

// A short notice in the player's language that shows for a moment and fades away, like a phone's
// toast: the final screen's answer to a save, a wallpaper or a share ("Saved to Pictures").
// Prikazi(position) puts the language file's text at that position (in the order its
// characters are seen, for Arabic, as the 3D labels are) on `tekst`, shows `panel` fully opaque,
// keeps it `trajanje` seconds, then fades it out over `nestajanje` seconds and hides it. A new
// notice replaces the one showing and starts its time again. A notice is shown only while the
// object is active (the screen that asked is still up); when it goes, the notice goes with it.
//
// The panel draws no collider: it never takes a tap from the buttons around it.

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>
#include <vector>

namespace engine {
class SpriteRenderer;
class TextMesh;
} // namespace engine

namespace game {

class Obavestenje : public engine::Component {
public:
    DRESSUP_COMPONENT(Obavestenje)

    engine::GameObject* panel = nullptr; // shown while the notice is up
    engine::TextMesh* tekst = nullptr;
    std::vector<engine::SpriteRenderer*> pozadina; // the panel's pictures, faded with the text
    float trajanje = 2.2f;
    float nestajanje = 0.5f;

    void Prikazi(int pozicija);
    // The text showing ("" when no notice is up), and how opaque it is (0 to 1).
    const std::string& shown() const { return shown_; }
    float opacity() const { return opacity_; }

    void visit(engine::Visitor& v) override;

protected:
    void awake() override;
    void onDisable() override;

private:
    engine::Routine Nestani();
    void setOpacity(float opacity);
    void hide();

    std::string shown_;
    float opacity_ = 0;
    engine::Color textColour_{};
    std::vector<engine::Color> pictureColours_;
    engine::RoutineHandle fading_;
};

} // namespace game
