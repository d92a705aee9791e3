#pragma once

// The final screen, on the play scene's object "ZadnjiEkran". Each time that root becomes active
// (the save and finish buttons, or an accepted camera or gallery photo) it clears the play
// buttons out of the picture, takes the next free photo number, captures the screen into the
// photo file, lays the watermark band over it, writes the result back over the same file, and
// shows it inside the frame with its row of buttons. Reset() (restart, home, the back key) puts
// the play scene back; with the more-games panel open, the back key closes the panel alone.
//
// A photo is kept whole or not at all: left before its picture is shown (the back key during the
// capture), or when its file cannot be written (a full or read-only disk), the capture is given
// up, its file removed and its number given back, the photo shoots' picture goes, and the play
// scene comes back as it was; a failed write (or a photo folder that cannot be made) also shows
// the notice `porukaNemaMesta`.
//
// Photo n is the file  persistent data folder + "/Velvetine Games" + "/Photo0" + n + ".png",
// joined as text (the folder name starts with the separator): Photo01.png, Photo012.png. The
// preference "brojka" keeps the number of the last photo (raised, never set back); the next
// capture takes the first number above it whose file does not exist and that no other copy of
// the game on the same folder has claimed (engine::FileClaim), so two copies never share one.
//
// The capture is written by the renderer after the frame is drawn and the screen polls for its
// file every second frame. The watermark is then laid over the frame the renderer kept in memory
// (the file is read back only when it kept none), in 8-bit pixels, and the result is encoded
// once and written under a temporary name that is renamed over the capture: whoever looks finds
// the raw capture or the final picture, never half a file. The shown picture is the very image
// written.
//
// Objects below the root: "Dialog" (its first child, the picture surface, a QuadRenderer; also
// `dialog`), "Zatamni", "ram" (the frame), "Loading" (the indicator, its ring `loadingImage`)
// and "BtnHolder" (the buttons and their labels), and "Obavestenje", the notice that tells how a
// save, a wallpaper or a share ended (shown by Komunikacija on the host's answer).
//
// Buttons (press and release on the same object; "Zatamni" and nothing are ignored):
//   btnShareFBZE      click; "Share" with the share link to Komunikacija
//   btnWallpaper      "zadnjiekran***Wallpaper"; click; "Wallpaper" with the photo to Komunikacija
//   btnSaveToGallery  "zadnjiekran***btnSaveToGallery"; click; "SaveImageToGallery" likewise
//   btnRestartZE      "zadnjiekran***btnRestartZE"; click; Reset
//   btnHomeZE         the same as btnRestartZE, label included
//   MoreGamesZE       more games opened: the flag, the button's sparkle stopped, HideBanner,
//                     "zadnjiekran***btnMoreGameZE", the panel over the picture (no click)
//   btnRateZE         "zadnjiekran***btnRateZE"; click; the rating page opened
//   btnShareZE        "Share" with the share link to Komunikacija; "zadnjiekran***btnShareZE";
//                     click

#include "core/TapDispatch.h"
#include "engine/Component.h"
#include "engine/FileClaim.h"
#include "engine/Image.h"
#include "engine/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Component;
class GameObject;
class Texture;
} // namespace engine

namespace game {

class Voice;

class ZadnjiEkran : public engine::Component {
public:
    DRESSUP_COMPONENT(ZadnjiEkran)

    static constexpr const char* kFolderName = "/Velvetine Games";

    // ---- Set in the scene ---------------------------------------------------------------------
    engine::GameObject* buttonKomunikacija = nullptr; // the analytics sender
    std::vector<engine::GameObject*> characters;      // by character index 0..3
    engine::GameObject* Glavna = nullptr;             // the play scene's main content
    engine::GameObject* Komunikacija = nullptr;       // the host messenger
    engine::GameObject* Dugmici = nullptr;            // the play buttons
    engine::GameObject* BtnHolder = nullptr;
    Voice* sounds = nullptr;
    engine::GameObject* Zatamni = nullptr;
    engine::GameObject* zatamniGlavni = nullptr;
    engine::GameObject* ram = nullptr;
    engine::GameObject* loading = nullptr;
    engine::GameObject* loadingImage = nullptr;
    engine::GameObject* moreGames = nullptr;
    engine::GameObject* dialog = nullptr;
    engine::GameObject* moreGamesDugmeZadnji = nullptr;
    std::shared_ptr<engine::Texture> watermark;
    // The play scene's notice (Obavestenje) that shows "Not enough space to save the photo", the
    // language file's text kNoSpaceText.
    engine::GameObject* porukaNemaMesta = nullptr;
    static constexpr int kNoSpaceText = 45;

    // ---- State --------------------------------------------------------------------------------
    engine::GameObject* mainCharacter = nullptr;
    std::vector<engine::Component*> anim; // the character's animation components
    engine::GameObject* KameraSlika = nullptr;
    std::string putanja;                         // the capture file
    std::string masterPath;                      // the final picture (the same file)
    std::optional<engine::FileClaim> photoClaim; // the number's, until its file is there
    std::string rez;                             // the object pressed, "" for none
    std::int32_t brojka = 0;
    float timer = 2;
    float timerParticleZE = 5;
    std::string folderName = kFolderName;

    // ---- Operations ---------------------------------------------------------------------------
    void Reset();
    // Closes the more-games panel opened from this screen and shows the framed photo again (its
    // close button and "<", through the play scene's controller, and the back key; the message
    // "CloseMoreGames").
    void closeMoreGames();
    // The full path of photo n, and of the folder the photos live in.
    std::string photoPath(std::int64_t n) const;
    std::string photoFolder() const;

    // The picture height factor for a screen aspect (width / height), when one of the aspect
    // windows holds it.
    static std::optional<double> pictureHeightFactor(float aspect);

    // Watermarks the capture at `masterPath` for a screen `screenWidth` wide: resizes the
    // watermark to that width (once), lays the band over the capture and writes the result over
    // the file. Returns the final picture (empty when it could not be made; the reason is
    // logged).
    engine::Image Watermark(int screenWidth);
    void Skaliranje(int screenWidth);
    void ShowPicture();

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
    void onEnable() override;
    void update() override;

private:
    engine::Routine SacekajMalo();
    engine::Routine Slikaj();
    engine::Routine AktivirajMoreGameDugmeZadnji();
    engine::Routine PustiSamoParticleZadnji();

    // The photo under way is given up: its capture and file removed, its number given back.
    void DropPhoto();
    // The photo could not be written: back to dressing, with the notice.
    void NotSaved(const std::string& why);
    engine::Routine NoFolder(std::string why);
    void buildTaps();
    void sendLabel(const std::string& label);
    void clickSound();
    void playParticles(bool play);
    // The capture's pixels: the frame the renderer kept, else the file decoded.
    engine::Image capturePixels();

    TapDispatch taps_;
    bool capturing_ = false;          // a number is taken and its photo not yet shown
    std::int32_t previousNumber_ = 0; // the stored number before it
    std::string notWritten_;          // why the finished photo could not be written
};

} // namespace game
