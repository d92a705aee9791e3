#pragma once

// The camera photo shoot: the dressed character over the live picture of one of the device's
// cameras. Opened by making the photo menu and this object active (the play scene's "btnTakePhoto"
// once the camera may be used); left by accepting (the final screen's root becomes active and
// captures the character over the frozen picture) or by Reset (cancel, back key).
//
// Each activation puts the placeholder quad (23 x 32) up and starts StartCamera: the camera at
// position `red_brojKamere` of the platform's device list opens as a camera texture on the
// picture `Slika`; once the feed reports a height of 50 or more (tested every second frame) the
// quad turns by 270 degrees and takes the picture's aspect at a height of 22, mirrored for a
// camera that faces the user. A camera that fails to open is logged and the buttons go on
// working: take or retake tries again.
//
// Buttons (press and release on the same object; "Zatamni" takes no tap):
//   object            live picture                          frozen picture
//   "btnTake"         freeze, "kamera***btnSlikaj"          open the camera again (no label)
//   "btnRetake"       freeze, "kamera***btnRetake"          "kamera***btnRetake", open again
//   "btnDone"         "kamera***btnDone", accept            the same
//   "btnCancelSlike"  stop, click, "kamera***btnCancelSlike", Reset    Reset only
//   "btnFrontKamera"  stop, click, the other camera, "kamera***btnFrontKamera", open again
// The back key's release leaves through Reset ("kamera***escape" while the camera runs). The
// switch button is hidden when the device has one camera or none. The camera chosen stays for
// the next shoot in the same visit of the play scene.

#include "core/TapDispatch.h"
#include "engine/Component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class BoxCollider;
class CameraTexture;
class GameObject;
class QuadRenderer;
} // namespace engine

namespace game {

class Voice;

class SlikanjeSkripta : public engine::Component {
public:
    DRESSUP_COMPONENT(SlikanjeSkripta)

    static constexpr int kMinFeedHeight = 50;
    static constexpr float kPictureHeight = 22;

    engine::GameObject* buttonKomunikacija = nullptr;
    engine::GameObject* Zatamni = nullptr;
    engine::GameObject* SlikaGame = nullptr;  // "SlikaKamera"
    engine::GameObject* SlikaPrava = nullptr; // the quad
    engine::QuadRenderer* Slika = nullptr;    // its material
    engine::GameObject* Dugmici = nullptr;
    engine::GameObject* ZadnjiMeni = nullptr;
    engine::GameObject* SlicicaTake = nullptr;
    engine::GameObject* SlicicaRetake = nullptr;
    engine::GameObject* btnDone = nullptr;
    engine::GameObject* SwitchCameraDugme = nullptr;
    Voice* sounds = nullptr;
    engine::BoxCollider* collider1 = nullptr;
    engine::BoxCollider* collider2 = nullptr;
    engine::BoxCollider* collider3 = nullptr;
    engine::BoxCollider* collider4 = nullptr;
    engine::GameObject* scena1 = nullptr;
    engine::GameObject* scena2 = nullptr;
    engine::GameObject* scena3 = nullptr;
    engine::GameObject* scena4 = nullptr;
    engine::GameObject* maskBackground = nullptr;
    engine::GameObject* menuSlikanje = nullptr;
    std::string deviceName; // as set in the scene; replaced from the device list

    void visit(engine::Visitor& v) override;

    void Reset();

    // Read by tests.
    bool kameraAktivna() const { return KameraAktivna; }
    int brojKamere() const { return red_brojKamere; }
    const std::shared_ptr<engine::CameraTexture>& teksturaKamera() const { return TeksturaKamera; }

protected:
    void onEnable() override;
    void update() override;

private:
    engine::Routine StartCamera();
    engine::Routine ZavshiSlikanje();
    void buildTaps();
    void freeze(const char* label);
    void restart();
    void stopFeed();
    void sendLabel(const std::string& label);
    void click();
    void cameraSound();

    int br = 0;
    engine::GameObject* character = nullptr;
    engine::BoxCollider* mainCollider = nullptr;
    bool KameraAktivna = false;
    std::shared_ptr<engine::CameraTexture> TeksturaKamera;
    bool frontFacing = false; // the open camera faces the user
    int red_brojKamere = 0;
    float myAspect = 0;
    std::string rez;
    TapDispatch taps;
};

} // namespace game
