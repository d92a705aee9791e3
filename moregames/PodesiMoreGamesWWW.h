#pragma once

// The more-games panel's banner column. Each time the panel opens it sets the camera's size by
// the screen's aspect; 0.1 seconds after an opening, once the server's catalogue has been taken
// over in this run and until it has done so once, it builds one banner per catalogue entry below
// the column "MG_Container" (copies of `bannerTemplate` named "4", "5", ... in catalogue order,
// `stepY` apart, kRowsPerFrame of them a frame; their pictures: below),
// and sizes the column's drag collider and the scroll range `pomRangeY` for the rows. When the
// banners fit in the window (none, or as many as its height holds) the column does not scroll
// and its slider (the handle "1" and its track "Staza") is hidden; while no catalogue has been
// taken over (offline) the line `notice` says so.
//
// Pictures: a banner shows the template's picture until its row comes near the window (in it,
// or within half a window of it); then its cached picture is read, decoded and scaled to what a
// banner shows (BannerPicture) on the runtime's background threads, at most kDecodesAtOnce at a
// time, the rows nearest the window's middle first, and put on the banner with its collider
// fitted to it. A row that moves further away, and every row when the panel closes, lets its
// picture go again. The banners' decoded pixels together stay within kBannerBudgetBytes: a row
// that finds no room waits until another lets its picture go.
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
#include "engine/BackgroundWork.h"
#include "engine/Component.h"
#include "engine/DecodeBudget.h"
#include "moregames/IgraPodaci.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Sprite;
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

    // The room for the banners' decoded pixels: as much as the renderer keeps of the scaled
    // pictures a screen draws.
    static constexpr std::size_t kBannerBudgetBytes = std::size_t{24} << 20;
    static constexpr int kDecodesAtOnce = 2;
    static constexpr std::size_t kRowsPerFrame = 32;
    // Banners showing their own picture now, decodes under way, and whether every row near the
    // window has its picture (or has failed, or waits for room).
    std::size_t picturesShown() const;
    std::size_t decodesRunning() const;
    bool picturesSettled() const;
    const engine::DecodeBudget& bannerBudget() const { return *budget_; }

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

private:
    void openLink(const std::string& url, const char* what);
    TapDispatch taps_; // confirms taps; its table stays empty (tap() acts by name)
    std::optional<float> cameraSizeBefore_; // the camera's size when the panel opened
public:
    struct Loaded; // what a background decode hands back

private:
    struct Row {
        enum class State { Template, Decoding, Shown, Failed };
        engine::GameObject* banner = nullptr;
        std::string file;
        State state = State::Template;
        std::shared_ptr<engine::Sprite> templateSprite;
        std::shared_ptr<Loaded> loaded; // while decoding, then while shown (its budget share)
        std::shared_ptr<const engine::BackgroundWork::Job> job;
        std::uint64_t noRoomAt = 0; // releases_ when it last found no room (0: never)
        bool wanted = false;        // near the window in the latest frame
        bool noted = false;         // its picture's scaling has been logged
    };
    // Decodes near rows, shows what has come, lets far rows go (every frame while open).
    void updatePictures();
    void startDecode(Row& row);
    // Builds the next kRowsPerFrame banners of toBuild_ (a long catalogue takes a few frames).
    void buildRows();
    std::vector<IgraPodaci::Zapis> toBuild_;
    void show(Row& row);
    void release(Row& row);
    std::vector<Row> rows_;
    std::shared_ptr<engine::DecodeBudget> budget_ =
        std::make_shared<engine::DecodeBudget>(kBannerBudgetBytes);
    std::uint64_t releases_ = 1; // grows whenever a row lets its picture go
    // The notice and the slider as the column stands (banners built or coming, or none).
    void showColumnState();
    bool built_ = false;       // the banners are built
    bool scrolls_ = false;     // they do not fit in the window
    bool infoWritten_ = false; // the debug line of `info` is written
};

} // namespace game
