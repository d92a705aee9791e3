/*
 * Puts a picture chosen on the device behind the dressed character, from the request to the host
 * through to accepting or leaving. Enabling the component runs Open, which sets the screen up and
 * asks for a picture; the path comes back in SlikaPutanja_novo, which starts Ucitavam to read,
 * decode and show the file. The quad's renderer is given the texture while picture_ watches it
 * weakly, so fitPicture can tell whether the quad still shows this shoot's picture. Open also
 * picks the character and collider that Leave and Zavrshi restore, so it has to run before them.
 * Both exits switch off this object and its parent.
 */
#include "photo/UcitajSliku.h"

#include "core/ObjectToggles.h"
#include "dressup/ButtonManager.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/CoverFit.h"
#include "engine/FileAddress.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/QuadRenderer.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "engine/Texture.h"
#include "host/Adtools_3.h"

#include <array>
#include <exception>
#include <string>
#include <utility>

namespace game {

namespace {

// A null collider is skipped, so an index that matched no character does no harm here.
void enable(engine::BoxCollider* collider, bool on) {
    if (collider)
        collider->setEnabled(on);
}

// Shared by Open and "btnSlikaj", so a first request and a repeated one report the same label.
constexpr const char* kPickLabel = "ucitajslikumenu***UcitajSliku";

} // namespace

// The messenger hands the path on under the operation's string, so that string has to stay as it
// is even if the method is renamed.
void UcitajSliku::visit(engine::Visitor& v) {
    v.field("buttonKomunikacija", buttonKomunikacija);
    v.field("Komunikacija", Komunikacija);
    v.field("Glavna", Glavna);
    v.field("Zatamni", Zatamni);
    v.field("ZadnjiMeni", ZadnjiMeni);
    v.field("SlicicaTake", SlicicaTake);
    v.field("SlicicaRetake", SlicicaRetake);
    v.field("btnDone", btnDone);
    v.field("SwitchCameraDugme", SwitchCameraDugme);
    v.field("SlikaGame", SlikaGame);
    v.field("SlikaPrava", SlikaPrava);
    v.field("Slika", Slika);
    v.field("Dugmici", Dugmici);
    v.field("scena1", scena1);
    v.field("scena2", scena2);
    v.field("scena3", scena3);
    v.field("scena4", scena4);
    v.field("character1", character1);
    v.field("character2", character2);
    v.field("character3", character3);
    v.field("character4", character4);
    v.field("maskBackground", maskBackground);
    v.operation("SlikaPutanja_novo", [this](const std::string& path) { SlikaPutanja_novo(path); });
}

std::string UcitajSliku::address(const std::string& path) {
    return engine::fileAddress(path);
}

void UcitajSliku::onEnable() {
    Open();
}

void UcitajSliku::Open() {
    // The names run crosswise: scena1..4 are the character objects and character1..4 their
    // colliders. Both arrays are read with one index, so their orders must match.
    const std::array<engine::GameObject*, 4> characters{scena1, scena2, scena3, scena4};
    const std::array<engine::BoxCollider*, 4> colliders{character1, character2, character3,
                                                        character4};
    const int index = ButtonManager::redBrojLika;
    // An index outside 0..3 keeps the earlier choice, which is null on a first opening.
    if (index >= 0 && index < 4) {
        mainCharacter = characters[static_cast<std::size_t>(index)];
        mainCharacterCollider = colliders[static_cast<std::size_t>(index)];
    }
    setActive(Zatamni, true);
    setActive(SlicicaTake, false);
    setActive(SlicicaRetake, true);
    setActive(SwitchCameraDugme, false);
    // Off for the length of the shoot; Leave and Zavrshi turn it on again.
    enable(mainCharacterCollider, false);
    setActive(maskBackground, false);
    setActive(btnDone, true);
    if (Dugmici)
        Dugmici->setLocalPosition({0, 0, -30});
    // Sizes the quad before the host answers: for the earlier picture if the quad still shows it,
    // else to 23 x 32.
    fitPicture();
    // A picture loaded before stays up until the next one comes.
    if (Komunikacija)
        Komunikacija->sendMessage("UcitajSliku", {}, true);
    sendLabel(kPickLabel);
}

void UcitajSliku::SlikaPutanja_novo(const std::string& path) {
    if (!gameObject().activeInHierarchy()) {
        // The player left the shoot before the host answered: nothing to show it on.
        runtime().log().info("Slika putanja: the gallery shoot is closed, " + path + " is dropped");
        return;
    }
    startRoutine(Ucitavam(path));
    runtime().log().info("Slika putanja unity");
}

// The path is taken by value because the coroutine goes on after the caller's string may be gone.
// Each failure returns before the quad is touched, so whatever it showed stays up.
engine::Routine UcitajSliku::Ucitavam(std::string path) {
    engine::Runtime& rt = runtime();
    rt.log().info("path: " + path);
    auto texture = std::make_shared<engine::Texture>(4, 4);
    texture->setName(path);
    const std::string url = address(path);
    const auto& web = rt.platform().web;
    const auto& codec = rt.platform().images;
    if (!web || !codec) {
        rt.log().error("Slika: cannot read " + url + ": this platform has no " +
                       (web ? "picture decoder" : "file reader"));
        co_return;
    }
    std::shared_ptr<engine::WebRequest> request = web->get(url);
    // The lambda refers to a local of this coroutine, which stays alive across the wait.
    co_await engine::waitUntil([&request] { return request->isDone(); });
    const std::string error = request->error();
    if (!error.empty()) {
        rt.log().error("Slika: cannot read " + url + ": " + error);
        co_return;
    }
    if (!texture->loadImage(request->bytes(), *codec)) {
        rt.log().error("Slika: " + url + " shows no picture: " + texture->error());
        co_return;
    }
    // The picture is decoded, so the hold on the file's bytes is given up.
    request.reset();
    // The camera shoot turns the quad by 270 degrees; a picked picture has to stand upright.
    if (SlikaPrava)
        SlikaPrava->setLocalEulerAngles({0, 0, 0});
    setActive(SlikaGame, true);
    rt.log().info("Slika: " + url + " shown, " + std::to_string(texture->width()) + " x " +
                  std::to_string(texture->height()));
    // Set before the texture is moved into the renderer. fitPicture comes last because it compares
    // picture_ with the texture on the quad.
    picture_ = texture;
    if (Slika)
        Slika->setMainTexture(std::move(texture));
    fitPicture();
}

void UcitajSliku::fitPicture() {
    if (!SlikaPrava)
        return;
    const std::shared_ptr<engine::Texture> picture = picture_.lock();
    engine::Camera* camera = engine::Camera::main(runtime());
    // The picture may be gone, or another texture may have replaced it on the quad; its
    // proportions then say nothing about what is shown.
    if (!picture || !Slika || Slika->mainTexture != picture || !camera) {
        SlikaPrava->setLocalScale({kQuadWidth, kQuadHeight, 1});
        return;
    }
    // For example, a 2000 x 1000 picture over a view 18 wide and 32 high becomes 64 x 32: the
    // height fills the view and the sides are cut.
    const engine::Vec2 size =
        engine::coverSize(static_cast<float>(picture->width()),
                          static_cast<float>(picture->height()), camera->worldView().size());
    SlikaPrava->setLocalScale({size.x, size.y, 1});
}

void UcitajSliku::update() {
    engine::Runtime& rt = runtime();
    // Handled before the taps, and the update ends here because Leave has switched the object off.
    if (rt.input().backUp() && gameObject().activeInHierarchy()) {
        rt.log().info("Ucitavanje ekran reset 1");
        Leave(false);
        return;
    }
    if (taps.empty())
        buildTaps();
    taps.followPress(rt, rez);
}

void UcitajSliku::buildTaps() {
    taps.add("btnSlikaj", [this](engine::GameObject*) {
        if (Komunikacija)
            Komunikacija->sendMessage("UcitajSliku", {}, true);
        sendLabel(kPickLabel);
    });
    taps.add("btnDone", [this](engine::GameObject*) {
        Adtools_3::showInterstitial(runtime(), "Done 2");
        sendLabel("ucitajslikumenu***btnDone");
        // The label goes out first, since Zavrshi deactivates this object.
        startRoutine(Zavrshi());
    });
    taps.add("btnRetake", [this](engine::GameObject*) {
        runtime().log().info("Ucitaj ponovo");
        Open();
    });
    taps.add("btnCancelSlike", [this](engine::GameObject*) { Leave(true); });
}

// Both ways out restore the same state; cancel decides just whether the label is sent.
void UcitajSliku::Leave(bool cancel) {
    if (mainCharacter) {
        // Back where she is dressed, at her own size (a pinch may have left her larger).
        mainCharacter->setLocalPosition(ButtonManager::dressUpPos);
        mainCharacter->setLocalScale({1, 1, 1});
        mainCharacter->setLocalEulerAngles({0, 0, 0});
    }
    if (cancel)
        sendLabel("ucitajslikumenu***btnCancelSlike");
    setActive(SwitchCameraDugme, true);
    enable(mainCharacterCollider, true);
    setActive(Zatamni, false);
    setActive(SlikaGame, false);
    setActive(Glavna, true);
    setActive(maskBackground, true);
    if (Dugmici)
        Dugmici->setLocalPosition({0, -25, -3});
    engine::GameObject* parent = gameObject().parent();
    // This object is switched off as well as its parent, so activating the parent alone does not
    // begin another shoot.
    gameObject().setActive(false);
    setActive(parent, false);
}

// Unlike Leave, this keeps SlikaGame active and the character where she is, because the final
// screen captures them together.
engine::Routine UcitajSliku::Zavrshi() {
    setActive(SlicicaTake, true);
    setActive(SlicicaRetake, false);
    setActive(SwitchCameraDugme, true);
    enable(mainCharacterCollider, true);
    setActive(ZadnjiMeni, true);
    engine::GameObject* parent = gameObject().parent();
    gameObject().setActive(false);
    setActive(parent, false);
    runtime().resources().unloadUnused();
    co_await engine::nextFrame();
}

void UcitajSliku::sendLabel(const std::string& label) {
    if (buttonKomunikacija)
        buttonKomunikacija->sendMessage("ButtonClick", label, true);
}

} // namespace game
