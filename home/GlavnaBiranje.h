#pragma once

// The home scene's controller: the character carousel and the choice of a character, the
// right-hand buttons and their slide-out, the music and sound switches, the quit, about, rating
// and settings dialogs, the more-games panel, the links, the back key and the attention effect
// of the more-games button.
//
// Touches: every press and release of the primary pointer is followed here. A release casts a
// ray from the main camera (30 units) through the release point; the name of the first object
// hit decides: the right-hand buttons ("btnSettings", "btnShare", ...) act by name, a dark layer
// "Zatamni" behind a dialog swallows the tap, "SliderArea" (the band below the carousel) only
// marks the strip for settling. The character buttons and the dialogs' own buttons are interface
// buttons bound in the scene file to the operations below.
//
// After a release that moved more than 3 pixels the strip is settled by its scrollbar: a value
// inside a window around a page (0.3..0.36 around 1/3, up to 0.03, 0.63..0.69 around 2/3, from
// 0.97) is drawn to the page, and the strip counts as settled once it is within about 0.01 of it.
//
// The process-wide fields below outlive the scene (see the loading scene and the play scene).

#include "core/LoadingScript.h"
#include "core/TapDispatch.h"
#include "engine/Component.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class AudioSource;
class GameObject;
} // namespace engine

namespace game {

class DugmiciKomunikacija;
class GameSettings;
class ScrollSnapRect;
class Sound;

class GlavnaBiranje : public engine::Component {
public:
    DRESSUP_COMPONENT(GlavnaBiranje)

    // The hand-over to the loading scene: "ScenaPlay" once a character has been chosen, put back
    // to "ScenaMain" by the loading scene that used it. No text at process start.
    static inline std::optional<std::string>& loadingScene = LoadingScript::loadingScene;
    // Set whenever the more-games panel is opened (home, play or final screen); never cleared.
    static bool jednomKliknutoMoreGames;

    // The configured links, handed over once when the process starts (takeLinks) and not
    // rewritten: the game's store page, the maker's developer page in the store, the maker's web
    // site, social page and privacy-policy page.
    static std::string linkRateUs;
    static std::string linkMoreGames;
    static std::string linkSite;
    static std::string linkFB;
    static std::string linkPP;

    // Takes the configured links from the settings (the program's start calls it).
    static void takeLinks(const GameSettings& settings);

    static constexpr std::string_view kScrollbarPath = "Characters/Holder/ScrollRect/Scrollbar";
    static constexpr std::string_view kButtonPath = "Characters/Holder/ScrollRect/Holder/Button";

    // ---- Set in the scene
    Sound* soundHome = nullptr;
    DugmiciKomunikacija* buttonsFlurry = nullptr;
    engine::GameObject* homeSound = nullptr;
    engine::AudioSource* prica1 = nullptr;
    engine::AudioSource* prica2 = nullptr;
    engine::AudioSource* prica3 = nullptr;
    engine::AudioSource* prica4 = nullptr;
    engine::GameObject* musicON = nullptr;
    engine::GameObject* musicOFF = nullptr;
    engine::GameObject* soundON = nullptr;
    engine::GameObject* soundOFF = nullptr;
    engine::GameObject* rateDialog = nullptr;
    engine::GameObject* quitDialog = nullptr;
    engine::GameObject* aboutDialog = nullptr;
    engine::GameObject* moreGames = nullptr;
    engine::GameObject* moreGamesDugme = nullptr;
    engine::GameObject* allButtons = nullptr;
    engine::GameObject* Characters1 = nullptr;
    engine::GameObject* komunikacija = nullptr;
    // The settings dialog, opened by the sound-settings button and closed by the back key.
    engine::GameObject* settingsDialog = nullptr;
    // The carousel's page-snapping view: the character on a page introduces herself when the
    // strip comes to rest there.
    ScrollSnapRect* strip = nullptr;

    // ---- State
    std::int32_t zvuk = 0;
    std::int32_t sound = 0;
    std::array<float, 4> likoviPozicija{-600, -200, 200, 600};
    float mouseDown = 0.1f;
    float mouseUp = 0;
    bool mouseUpCharacter = false;
    bool canClickOnCharacter = true;
    std::string rez;
    bool startingSlider = true;
    float time = 0;
    bool showAdds = false;
    float timer = 2;
    float timerParticle = 5;
    std::int32_t isButtonsDown = 0;
    std::string btnMusicPath = "Canvas/Buttons/DugmiciDesno/btnMusic";
    std::string btnSoundPath = "Canvas/Buttons/DugmiciDesno/btnSound";
    std::string btnAboutPath = "Canvas/Buttons/DugmiciDesno/btnAbout";

    // ---- Bound to controls, called by the dispatch
    void Character1Click();
    void Character2Click();
    void Character3Click();
    void Character4Click();
    void StartCharacterPositions();
    void StopIntroduceAll();
    void QuitGame();
    // Bound with the dialog's object path as its argument.
    void CloseDialogEvent(engine::GameObject* obj);
    // Closes the more-games panel, when it is open, and shows the home screen again as it was
    // before (the carousel, the right-hand buttons and their colliders): its close button, "<"
    // and the back key all come here.
    void closeMoreGames();
    void btnRateUs(bool close);
    void btnSite();
    void btnFacebook();
    void btnMoreGames();
    void btnPrivacyPolicy();
    void MusicControl();
    void SoundControl();
    // Shows the right-hand switch icons as the preferences stand (after the settings dialog
    // changed them).
    void OsveziPrekidace();

    // ---- Timed routines
    engine::Routine IntroduceDinah();
    engine::Routine IntroduceAria();
    engine::Routine IntroducePhilip();
    engine::Routine IntroduceCharacter4();
    engine::Routine MyLoadLevel(std::string name);
    engine::Routine ButtonsColliderState(bool active);
    engine::Routine AktivirajMoreGameDugme();
    engine::Routine PustiSamoParticle();

    // What a release over `touched`, named `name`, does (the right-hand buttons' table; a name
    // without a row does nothing).
    void actOn(const std::string& name, engine::GameObject* touched);
    // Index 0..3 of the character whose button stands on strip page `page`, or -1.
    int characterOnPage(int page) const;

    void visit(engine::Visitor& v) override;

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    void label(const std::string& text);
    void labelWithClick(const std::string& text);
    void clickSound();
    void buildTaps();
    void DugmiciLevoAnimacija();
    void setBoxColliders(bool enabled, bool activeOnly);
    void openLink(const std::string& url);
    void attentionCountdowns();
    void backKey();
    void settleStrip();
    void press();
    void release();
    void introduceOnPage(int page);
    void chooseCharacter(int index, const char* analyticsLabel);
    bool anyDialogOpen() const;
    engine::Routine ShowBannerLater();

    int introducedCharacter_ = 0; // Dinah introduces herself when the scene opens
    TapDispatch taps_;            // the right-hand buttons by name, built on the first release
};

} // namespace game
