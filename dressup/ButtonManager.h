#pragma once

// The play scene's controller: start-up and the category and element browser.
//
// Start-up (before its first frame): the four character roots come from `Glavna` on
// "GlavnaSkripta"; the chosen one (`redBrojLika`) becomes active at `dressUpPos`, the default
// background goes up, and the category row ("Canvas/Panel/Scroll View", scrollbar at 1) scrolls
// from one end to the other in about 1.2 seconds.
//
// The category row holds C = 15 interface buttons ("Canvas/Panel/Scroll View/CategoryHolder/
// Button1".."Button15"): Button(i + 1) calls onBtnCategoryClick(i) for the categories 0..13 and
// Button15 calls ClickChangeBackground(). Element button a ("Canvas/Panel/ScrollViewElementi/
// Elementi/Button<a>", its icon in the child "Image<a>") calls onBtnElemClick(a), which dresses
// the chosen character with element a + 1 of the open category, or sets background a while the
// backgrounds are shown.
//
// The element panel is in one of five states:
//   state               panel                      row mark  dressUpBtnStatus  btnPoz  isDressUpButtons
//   start               as the scene has it        as scene  all true          true    0
//   closed              inactive                   none      all true          true    0
//   category c open     active, icons of c         c         all but c true    true    0
//   backgrounds open    active, background icons   14        0..13 true        false   2
//   backgrounds closed  inactive                   14        0..13 true        true    2
//
// Labels sent to `buttonKomunikacija` ("ButtonClick"): "Scenaplay***btnDressUp1" for every
// category touch, "Scenaplay***btnPozadina" for every background-button touch, and
// "Scenaplay***elem" + category + element number for every element that dresses the character
// ("Scenaplay***elem03": category 0, element 3).
//
// The play scene's other buttons are collider buttons found by the touch test of a release
// (TapDispatch: the name under the release, cast twice within 30 units, "Zatamni" swallowing);
// ButtonClickEvent runs the row of the name (ButtonManagerTaps.cpp), and the back key closes
// the chooser, more games or about, or leaves for home (PovratakNaGlavnu: "Loading", then
// "ScenaMain"). While the final screen or a photo shoot is up the back key is theirs and the
// frame's touch test is skipped. The panels, switches, links and attention effects the rows
// call are in ButtonManagerPanels.cpp, with the shuffle.
//
// The bottom panel (`buttonsCategories`: the category row and the element panel) is decided
// here alone, after every update and routine of each frame: hidden while the photo chooser, the
// photo menu (either shoot) or the final screen is up, shown otherwise. Those screens never
// switch it themselves, so every way into and out of them, in any order, gives the panel back
// as it was (its element panel open or closed, its category marked).
//
// Frame order: attention timers of the more-games button, the opening scroll, the back key,
// the touch test; after the frame's updates and routines, the bottom panel.

#include "core/TapDispatch.h"
#include "dressup/WardrobeThumbnails.h"
#include "engine/Component.h"
#include "engine/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
class ParticleSystem;
class Scrollbar;
class Sprite;
} // namespace engine

namespace game {

class MenjajTeksturu;
class PromeniPozadinu;
class Voice;

class ButtonManager : public engine::Component {
public:
    DRESSUP_COMPONENT(ButtonManager)

    // ---- Process-wide fields, kept across scene loads -----------------------------------------
    // The chosen character: 0 Dinah, 1 Aria, 2 Philip, 3 the fourth character. Written by the
    // home scene's choice, read by the play scene.
    static std::int32_t redBrojLika;
    // The category last touched in the category row (0..13).
    static std::int32_t komadOdece;
    // The character's dress-up position in its parent's space.
    static engine::Vec3 dressUpPos;
    // 1 while the side panel is shown, 0 while hidden; 0 at every start-up of the play scene.
    static std::int32_t buttonsDole;
    // What the host reported about the camera and the photo gallery in this run.
    static bool hasCameraPremission;
    static bool HasReadWritePremission;

    static constexpr int kBackgroundButton = 14;
    static constexpr int kNoButton = 101;
    // Icon folders below "Ikone/Character0/" by category; "-----" holds no icons.
    static const std::array<std::string_view, 14> iconFolders;

    // ---- Browser, set in the scene ------------------------------------------------------------
    engine::GameObject* elementi = nullptr;       // element buttons; the element panel itself
    engine::GameObject* categoryHolder = nullptr; // category-row buttons
    engine::Scrollbar* scrollbarElem = nullptr;   // the element panel's scrollbar
    std::shared_ptr<engine::Sprite> imgActive;    // the marked category button's background
    std::shared_ptr<engine::Sprite> imgNormal;    // every other category button's background
    std::vector<MenjajTeksturu*> dressUpTeksture; // the wardrobes, by character index
    PromeniPozadinu* menjajPozadinu = nullptr;
    Voice* voice = nullptr;
    engine::GameObject* buttonKomunikacija = nullptr; // the analytics sender

    // ---- Browser state ------------------------------------------------------------------------
    std::vector<bool> dressUpBtnStatus;     // per row button: true = a touch opens it
    bool btnPoz = true;                     // true = the background button opens the backgrounds
    std::int32_t isDressUpButtons = 0;      // 0 = elements dress; otherwise they choose backgrounds
    engine::GameObject* vilaPlay = nullptr; // the chosen character's root
    bool startingSlider = false;            // the opening scroll runs
    float time = 0;                         // its progress, 0 to 1 and a little beyond

    // ---- The play scene's other buttons, panels and dialogs, set in the scene -----------------
    std::string rez;
    engine::GameObject* komunikacija = nullptr;
    engine::GameObject* ZadnjiEkran = nullptr;
    engine::GameObject* MenuChoose = nullptr;
    engine::GameObject* cekanjeDozvole = nullptr; // the chooser's "waiting for permission" line
    engine::GameObject* menuSlikanje = nullptr;
    engine::GameObject* slikanje = nullptr;
    engine::GameObject* ucitajSliku = nullptr;
    engine::GameObject* dugmiciSvi = nullptr;
    engine::GameObject* allButtons = nullptr;
    engine::GameObject* elementiSvi = nullptr;
    engine::GameObject* buttonsCategories = nullptr;
    engine::GameObject* moreGamesDialog = nullptr;
    engine::GameObject* aboutDialog = nullptr;
    engine::GameObject* dialogZadnji = nullptr;
    engine::GameObject* moreGamesDugme2 = nullptr;
    engine::GameObject* musicON = nullptr;
    engine::GameObject* musicOFF = nullptr;
    engine::GameObject* soundON = nullptr;
    engine::GameObject* soundOFF = nullptr;
    engine::GameObject* backMusic = nullptr;
    engine::ParticleSystem* efekti = nullptr;
    std::int32_t isButtonsDown = 0;
    bool sidePanelOpen_ = false; // as PromeniPozadinu last heard
    float timer = 2;
    float timerParticle2 = 5;
    bool music = true;
    bool sound = true;
    // The configured store pages: the maker's developer page and the game's own page (taken from
    // the settings when the scene leaves them empty).
    std::string linkGooglePlay;
    std::string linkRateUs;
    // The share link sent with "Share" (from the settings when empty).
    std::string linkShare;

    static constexpr float kCameraSize = 14;
    static constexpr std::string_view kSidePanel = "MainScena/Buttons/btnDesno/ostliHolder";
    static constexpr std::string_view kLeftColumn = "MainScena/Buttons/DugmiciDesno";
    static constexpr std::string_view kMusicButton = "MainScena/Buttons/DugmiciDesno/btnMusic";
    static constexpr std::string_view kSoundButton = "MainScena/Buttons/DugmiciDesno/btnSound";
    static constexpr std::string_view kAboutButton = "MainScena/Buttons/DugmiciDesno/btnAbout";

    // What a touch on camera or gallery found out about its permission.
    enum class Permission { Granted, Asked, NotAsked };

    // ---- Bound to the interface buttons -------------------------------------------------------
    void onBtnCategoryClick(int index);
    void ClickChangeBackground();
    void onBtnElemClick(int index);

    // ---- Browser operations -------------------------------------------------------------------
    void DressUpCharacter(int brOdece, bool firstClick);
    // 0: the open category's icons; any other value: the background icons. Category icons that
    // are missing are logged once per category while the scene lives; background icons per button.
    void ShowIcons(int index);
    // "Ikone/Character0/" + the icon folder of `komadOdece`.
    std::string GetIconPath() const;
    // Marks row button `num`, unmarks the others (101 unmarks all); missing or inactive
    // buttons are left alone.
    void SetButtonState(int num);
    // No element button of the chosen character's wardrobe is marked.
    void ResetAktivnihDugmica();
    // The row's buttons by index (an entry is empty where the lookup failed).
    std::vector<engine::GameObject*> ButtonsCategories() const;

    // ---- Collider buttons and the back key ---------------------------------------------------
    // The row of `name` (a name without one does nothing); `firstClick` changes nothing.
    // `touched` is the object the touch found; by name alone the row presses the object of
    // that name under the play scene's buttons and dialogs.
    void ButtonClickEvent(const std::string& name, bool firstClick,
                          engine::GameObject* touched = nullptr);
    std::string RaycastFunct(engine::Vec3 tach);
    void GivePremissionToCameraFromAS();
    void GivePremissionRWToCameraFromAS();
    engine::Routine PovratakNaGlavnu();
    engine::Routine Shuffle();
    // The number of rows of the dispatch table (built on first use).
    std::size_t dispatchRows();

    // ---- Panels, switches, links, attention effects -----------------------------------------
    void AnimateButton(engine::GameObject* btn);
    void AnimateButtonManji(engine::GameObject* btn);
    void DugmiciDesnoAnimacija();
    void DugmiciDesnoReset();
    void DugmiciLevoAnimacija();
    engine::Routine ButtonsColliderState(bool active);
    void CloseDialogEvent(engine::GameObject* obj);
    // Closes the more-games panel, when it is open, and shows again the screen it was opened
    // over: the dressing screen (camera, play buttons, element panel, category row, colliders)
    // or the final screen (which puts itself back). Its close button, "<" and the back key all
    // come here.
    void closeMoreGames();
    void MusicControl();
    void SoundControl();
    void btnRateUs();
    void btnSite();
    void btnPrivacyPolicy();
    void btnFacebook();
    void btnGooglePlay();
    engine::Routine AktivirajMoreGameDugme();
    engine::Routine PustiSamoParticle();

    // The chosen character's wardrobe (nullptr when the list lacks it).
    MenjajTeksturu* wardrobe() const;
    int elementButtonCount() const;
    int categoryButtonCount() const;

    void visit(engine::Visitor& v) override;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    void sendLabel(const std::string& label);
    void clickSound();
    void setPanelActive(bool active);
    void OpeningScroll();
    // Back key: false when the final screen or a photo shoot has it (the frame ends there).
    bool backKey();
    void buildTaps();
    // The object a row presses when it was run by name alone.
    engine::GameObject* touchedByName(const std::string& name) const;
    void attentionTimers();
    void setColliders(bool enabled);
    void openLink(const std::string& url);
    bool choosingOrShooting() const;
    // The chooser, the photo menu or the final screen is up: the bottom panel is hidden.
    bool photoScreenUp() const;
    void showButtonsAgain();
    // The permission flows: granted when the flag says the shoot may open; asked when the host
    // took the request (its grant comes later as a callback).
    Permission cameraPermission();
    Permission galleryPermission();
    // A touch on camera or gallery that had to ask the host: the shoot opens when the host's
    // grant arrives while the chooser is still up (at once where the host grants at once); the
    // chooser says it waits when no answer has come within kWaitingShownAfter.
    enum class PhotoSource { None, Camera, Gallery };
    static constexpr double kWaitingShownAfter = 0.3;
    void awaitPermission(PhotoSource source);
    void permissionGranted(PhotoSource source);
    engine::Routine ShowWaiting(PhotoSource source);
    // The rest of the camera or gallery row: the photo menu and the shoot up, the chooser gone.
    void openShoot(PhotoSource source);
    PhotoSource waitingFor_ = PhotoSource::None;
    // For a category without icons: element button `element`'s thumbnail of its own piece.
    std::shared_ptr<engine::Sprite> pieceThumbnail(int element);

    WardrobeThumbnails thumbnails_;
    // The categories whose missing icons this visit of the scene has logged (once each).
    std::set<int> iconGapsLogged_;
    TapDispatch taps_;
};

} // namespace game
