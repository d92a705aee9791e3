#pragma once

// The more-games panel's banner column. Each time the panel opens it sets the camera's size by
// the screen's aspect; 0.1 seconds after an opening, once the server's catalogue has been taken
// over in this run and until it has done so once, it builds one banner per catalogue entry below
// the column "MG_Container" (copies of `bannerTemplate` named "4", "5", ... in catalogue order,
// `stepY` apart, each with its cached picture, when that reads, and its collider fitted to it),
// and sizes the column's drag collider and the scroll range `pomRangeY` for the rows. When the
// banners fit in the window (none, or as many as its height holds) the column does not scroll
// and its slider (the handle "1" and its track "Staza") is hidden; while no catalogue has been
// taken over (offline) the line `notice` says so.
//
// Closing: every way out of the panel (its close button, "<" ("DugmeBack"), the back key) goes
// through the controller of the screen that opened it, which calls close() and then shows its own
// parts again; close() puts back what the panel changed (the camera's size, the ad banner).
//
// Taps (press and release on the same object): "test1" to "test3"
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
    engine::GameObject* notice = nullptr; // "no connection", shown while there is no catalogue

    // ---- State
    std::string rez;
    engine::GameObject* mg_holder = nullptr;
    engine::GameObject* mg_slider = nullptr;
    float stepY = 4;
    int br_banner = 4;

    engine::Routine SacekajAzuriranje();
    void PopuniBanere();

    // The camera's orthographic size for a screen aspect (width / height): the panel as wide a
    // share of the screen as on a 16:9 phone, its whole height in view.
    static float cameraSizeFor(float aspect);
    // Closes the panel when it is open: it goes inactive, the main camera takes back the size it
    // had when the panel opened and the ad banner comes back. False when it was not open.
    bool close();
    // close() on the panel `panel` (the object carrying this component); false when there is
    // none or it was not open.
    static bool close(engine::GameObject* panel);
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
    std::optional<float> cameraSizeBefore_; // the camera's size when the panel opened
    bool setPicture(engine::GameObject& banner, const std::string& file);
    // The notice and the slider as the column stands (banners built or coming, or none).
    void showColumnState();
    bool built_ = false;       // the banners are built
    bool scrolls_ = false;     // they do not fit in the window
    bool infoWritten_ = false; // the debug line of `info` is written
};

} // namespace game
