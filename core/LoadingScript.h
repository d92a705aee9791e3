#pragma once

// The loading scene "Loading", between the home scene and the play scene: hides the banner,
// scales "Background/LOADING", pulses its loading text and after 2 seconds loads `NextLevel`:
// "ScenaPlay" when a character was chosen in this run (the hand-over the home scene's
// GlavnaBiranje::loadingScene names, which it then puts back to "ScenaMain"), else "ScenaMain".

#include "engine/Component.h"
#include "engine/Math.h"

#include <optional>
#include <string>

namespace engine {
class GameObject;
}

namespace game {

class LoadingScript : public engine::Component {
public:
    DRESSUP_COMPONENT(LoadingScript)

    // The scene the loading scene opens; empty until a LoadingScript has started.
    static std::string NextLevel;
    // The hand-over from the home scene (GlavnaBiranje::loadingScene refers to it): "ScenaPlay"
    // once a character has been chosen, "ScenaMain" after this scene used it; none at start.
    static std::optional<std::string> loadingScene;

    engine::GameObject* textLoading = nullptr;
    float t = 0;
    float reverseT = 0;
    engine::Color colorA = engine::Color::white();
    engine::Color colorB = engine::Color::white();

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
    void start() override;
    void update() override;

private:
    engine::Routine LoadScene();
};

} // namespace game
