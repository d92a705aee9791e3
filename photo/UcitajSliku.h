#pragma once

// The gallery photo shoot: the dressed character over a picture the player picks. Opened by
// making the photo menu and this object active (the play scene's "btnLoadPhoto" once the gallery
// may be read): it asks the host's picker through the messenger ("UcitajSliku" -> "pickImage");
// the host answers "PutanjaSlike" with the file's path, which the messenger hands on here as
// "SlikaPutanja_novo". The file is read through its "file://" address (engine::fileAddress: the
// path percent-encoded, so "#", "?" and "%" in a name reach that file), decoded into a texture (a
// JPEG turned upright by its Exif orientation) and shown in its own proportions covering the main
// camera's whole view, centred, what falls outside cut (engine/CoverFit.h). Until a picture is
// in, the quad is 23 x 32. A path that names no readable picture, a file over the decode limits
// or one that is no picture shows nothing; the reason goes to the log.
//
// Buttons (press and release on the same object; "Zatamni" takes no tap; no sounds):
//   "btnSlikaj"       pick again ("ucitajslikumenu***UcitajSliku")
//   "btnRetake"       the whole opening again (picker, label, collider off)
//   "btnDone"         interstitial "Done 2", "ucitajslikumenu***btnDone", accept: the final
//                     screen's root becomes active over the picked picture
//   "btnCancelSlike"  leave, "ucitajslikumenu***btnCancelSlike"
// The back key's release leaves the same way without a label.

#include "core/TapDispatch.h"
#include "engine/Component.h"

#include <memory>
#include <string>

namespace engine {
class BoxCollider;
class GameObject;
class QuadRenderer;
class Texture;
} // namespace engine

namespace game {

class UcitajSliku : public engine::Component {
public:
    DRESSUP_COMPONENT(UcitajSliku)

    engine::GameObject* buttonKomunikacija = nullptr;
    engine::GameObject* Komunikacija = nullptr;
    engine::GameObject* Glavna = nullptr;
    engine::GameObject* Zatamni = nullptr;
    engine::GameObject* ZadnjiMeni = nullptr;
    engine::GameObject* SlicicaTake = nullptr;
    engine::GameObject* SlicicaRetake = nullptr;
    engine::GameObject* btnDone = nullptr;
    engine::GameObject* SwitchCameraDugme = nullptr;
    engine::GameObject* SlikaGame = nullptr;  // "SlikaKamera"
    engine::GameObject* SlikaPrava = nullptr; // the quad
    engine::QuadRenderer* Slika = nullptr;    // its material
    engine::GameObject* Dugmici = nullptr;
    engine::GameObject* scena1 = nullptr;
    engine::GameObject* scena2 = nullptr;
    engine::GameObject* scena3 = nullptr;
    engine::GameObject* scena4 = nullptr;
    engine::BoxCollider* character1 = nullptr;
    engine::BoxCollider* character2 = nullptr;
    engine::BoxCollider* character3 = nullptr;
    engine::BoxCollider* character4 = nullptr;
    engine::GameObject* maskBackground = nullptr;

    void visit(engine::Visitor& v) override;

    // The host's answer: the picked picture's file path.
    void SlikaPutanja_novo(const std::string& path);

    // The address a path is read from.
    static std::string address(const std::string& path);

    // The quad's size while it shows no picture of this shoot.
    static constexpr float kQuadWidth = 23;
    static constexpr float kQuadHeight = 32;

protected:
    void onEnable() override;
    void update() override;

private:
    void Open();
    engine::Routine Ucitavam(std::string path);
    engine::Routine Zavrshi();
    void Leave(bool cancel);
    void buildTaps();
    void sendLabel(const std::string& label);
    // The quad covering the view in the proportions of the picture it shows (the shoot's own
    // picture), else 23 x 32.
    void fitPicture();

    engine::GameObject* mainCharacter = nullptr;
    engine::BoxCollider* mainCharacterCollider = nullptr;
    std::string rez;
    std::weak_ptr<engine::Texture> picture_; // the picture this shoot put on the quad
    TapDispatch taps;
};

} // namespace game
