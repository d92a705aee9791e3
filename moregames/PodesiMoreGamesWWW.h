#pragma once

// The more-games panel's banner column. Each time the panel opens it sets the camera's size by
// the screen's aspect; once, 0.1 seconds after its first opening, and only when the server's
// catalogue has been taken over in this run, it builds one banner per catalogue entry below the
// column "MG_Container" (copies of `bannerTemplate` named "4", "5", ... in catalogue order, each
// with its cached picture, when that reads, and its collider fitted to it), and sizes the
// column's drag collider and the scroll range `pomRangeY` for the rows.
//
// Taps (press and release on the same object): "DugmeBack" closes the panel; "test1" to "test3"
// open the configured pages of the three fixed entries and report them; a numbered banner opens
// its game's address through the platform's link opener. Fixed entries and banners take no tap
// when the touch dragged the column (MGSlider::distance of 0.1 units or more).

#include "core/TapDispatch.h"
#include "engine/Component.h"

#include <optional>
#include <string>

namespace engine {
class GameObject;
class TextMesh;
} // namespace engine

namespace game {

class PodesiMoreGamesWWW : public engine::Component {
public:
    DRESSUP_COMPONENT(PodesiMoreGamesWWW)

    // The scroll range: the largest local height of the column (shared by every panel).
    static float pomRangeY;

    // ---- Set in the scene
    engine::GameObject* bannerTemplate = nullptr;
    int brRedova = 4;
    engine::GameObject* MeniMoreGames = nullptr;
    engine::GameObject* ButtonCom = nullptr;
    engine::TextMesh* info = nullptr;

    // ---- State
    std::string rez;
    engine::GameObject* mg_holder = nullptr;
    engine::GameObject* mg_slider = nullptr;
    float stepY = 4;
    int br_banner = 4;

    engine::Routine SacekajAzuriranje();
    void PopuniBanere();

    // The camera's orthographic size for a screen aspect (width / height), or nothing to leave
    // it as it is.
    static std::optional<float> cameraSizeFor(float aspect);
    // What a confirmed tap on the object named `name` does.
    void tap(const std::string& name);

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
    void start() override;
    void update() override;

private:
    void openLink(const std::string& url, const char* what);
    TapDispatch taps_; // confirms taps; its table stays empty (tap() acts by name)
    bool setPicture(engine::GameObject& banner, const std::string& file);
};

} // namespace game
