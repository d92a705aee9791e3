/*
 * Runs a camera shoot: it opens a device, shows its feed on a picture, and lets the player freeze,
 * retake, switch camera, finish or cancel. `KameraAktivna` tells a live feed from a frozen one and
 * decides what the take, retake, cancel and back actions do. `StartCamera` is the single way to a
 * live feed, for the first start, a retake and a switch alike. The screen closes through
 * `ZavshiSlikanje`, which leads to the last menu, or through `Reset`, which puts the character
 * back.
 */
#include "photo/SlikanjeSkripta.h"

#include "core/ObjectToggles.h"
#include "dressup/ButtonManager.h"
#include "dressup/Voice.h"
#include "engine/Animator.h"
#include "engine/BoxCollider.h"
#include "engine/CameraTexture.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/QuadRenderer.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

#include <array>
#include <exception>

namespace game {

namespace {

void enable(engine::BoxCollider* collider, bool on) {
    if (collider)
        collider->setEnabled(on);
}

} // namespace

void SlikanjeSkripta::visit(engine::Visitor& v) {
    v.field("buttonKomunikacija", buttonKomunikacija);
    v.field("Zatamni", Zatamni);
    v.field("SlikaGame", SlikaGame);
    v.field("SlikaPrava", SlikaPrava);
    v.field("Slika", Slika);
    v.field("Dugmici", Dugmici);
    v.field("ZadnjiMeni", ZadnjiMeni);
    v.field("SlicicaTake", SlicicaTake);
    v.field("SlicicaRetake", SlicicaRetake);
    v.field("btnDone", btnDone);
    v.field("SwitchCameraDugme", SwitchCameraDugme);
    v.field("sounds", sounds);
    v.field("collider1", collider1);
    v.field("collider2", collider2);
    v.field("collider3", collider3);
    v.field("collider4", collider4);
    v.field("scena1", scena1);
    v.field("scena2", scena2);
    v.field("scena3", scena3);
    v.field("scena4", scena4);
    v.field("maskBackground", maskBackground);
    v.field("menuSlikanje", menuSlikanje);
    v.field("deviceName", deviceName);
    v.operation("Reset", [this] { Reset(); });
}

// Picks the character and her collider by index; outside 0 to 3 both keep their earlier values.
// The collider is off during the shoot, so each way of closing has to switch it on again, as
// `Reset` and `ZavshiSlikanje` do.
void SlikanjeSkripta::onEnable() {
    br = ButtonManager::redBrojLika;
    runtime().log().info("*SLIKANJE*" + std::to_string(br));
    const std::array<engine::GameObject*, 4> characters{scena1, scena2, scena3, scena4};
    const std::array<engine::BoxCollider*, 4> colliders{collider1, collider2, collider3, collider4};
    if (br >= 0 && br < 4) {
        character = characters[static_cast<std::size_t>(br)];
        mainCollider = colliders[static_cast<std::size_t>(br)];
    }
    enable(mainCollider, false);
    setActive(SlicicaTake, true);
    setActive(SlicicaRetake, false);
    setActive(btnDone, false);
    setActive(Zatamni, true);
    // A provisional size, used until the feed's real proportions are known; the depth of 1 is read
    // back and kept by `StartCamera`.
    if (SlikaPrava)
        SlikaPrava->setLocalScale({23, 32, 1});
    startRoutine(StartCamera());
}

// Opens the device at `red_brojKamere`, so a caller that wants another camera changes that index
// first. With an empty device list, `deviceName` stays as it was and the open is still tried with
// it.
engine::Routine SlikanjeSkripta::StartCamera() {
    setActive(Zatamni, false);
    setActive(maskBackground, false);
    if (Dugmici)
        Dugmici->setLocalPosition({0, -25, -30});
    engine::Runtime& rt = runtime();
    rt.resources().unloadUnused();
    const std::vector<engine::CameraDevice> devices = engine::CameraTexture::devices(rt);
    try {
        rt.resources().unloadUnused();
        if (!devices.empty()) {
            // The index can be stale or too high for this device: position 1 with a single camera
            // is refused here, before it is used to read the list.
            if (red_brojKamere < 0 || red_brojKamere >= static_cast<int>(devices.size()))
                throw engine::ServiceError("No camera at position " +
                                           std::to_string(red_brojKamere) + " of " +
                                           std::to_string(devices.size()));
            const engine::CameraDevice& device = devices[static_cast<std::size_t>(red_brojKamere)];
            deviceName = device.name;
            frontFacing = device.frontFacing;
        }
        if (devices.size() <= 1)
            setActive(SwitchCameraDugme, false);
        TeksturaKamera = engine::CameraTexture::open(rt, deviceName);
        setActive(SlikaGame, true);
        TeksturaKamera->play();
        // Reached only if opening and playing did not throw. From here a tap on take freezes the
        // picture instead of starting the camera.
        KameraAktivna = true;
        if (Slika)
            Slika->setMainTexture(TeksturaKamera->texture());
    } catch (const std::exception& e) {
        rt.log().error(e.what());
    }
    // The feed reports its real size once its first frame is in; tested every second frame.
    while (!TeksturaKamera || TeksturaKamera->height() < kMinFeedHeight) {
        // A null texture also keeps the routine waiting here, so the division by the height below
        // runs only with an open feed of at least `kMinFeedHeight`.
        co_await engine::nextFrame();
        co_await engine::nextFrame();
    }
    myAspect =
        static_cast<float>(TeksturaKamera->width()) / static_cast<float>(TeksturaKamera->height());
    runtime().log().info("Kamera: " + deviceName + " shown, " +
                         std::to_string(TeksturaKamera->width()) + " x " +
                         std::to_string(TeksturaKamera->height()));
    if (SlikaPrava) {
        SlikaPrava->setLocalEulerAngles({0, 0, 270});
        const float depth = SlikaPrava->localScale().z;
        // The scale keeps the feed's proportions: 640 x 480 gives an aspect of 1.333, so x is
        // 1.333 times `kPictureHeight`. A front camera gets a negative x, which mirrors the
        // picture along the feed's own width.
        const float x = myAspect * (frontFacing ? -kPictureHeight : kPictureHeight);
        SlikaPrava->setLocalScale({x, kPictureHeight, depth});
    }
}

void SlikanjeSkripta::update() {
    engine::Runtime& rt = runtime();
    // Back stops and reports a live feed, but closes the screen in either case. The return matters
    // because `Reset` has just deactivated this object, so no tap should be followed in the same
    // frame.
    if (rt.input().backUp() && gameObject().activeInHierarchy()) {
        if (KameraAktivna) {
            KameraAktivna = false;
            stopFeed();
            sendLabel("kamera***escape");
        }
        Reset();
        return;
    }
    // Built on the first update that gets here; without the test the handlers would be added again
    // in each frame.
    if (taps.empty())
        buildTaps();
    taps.followPress(rt, rez);
}

void SlikanjeSkripta::buildTaps() {
    taps.add("btnTake", [this](engine::GameObject*) {
        if (KameraAktivna)
            freeze("kamera***btnSlikaj");
        else
            restart();
    });
    taps.add("btnRetake", [this](engine::GameObject*) {
        if (KameraAktivna) {
            freeze("kamera***btnRetake");
        } else {
            sendLabel("kamera***btnRetake");
            restart();
        }
    });
    taps.add("btnDone", [this](engine::GameObject*) {
        sendLabel("kamera***btnDone");
        startRoutine(ZavshiSlikanje());
    });
    // Only a live feed is stopped, with a click and a label; over a frozen picture, cancel just
    // closes the screen.
    taps.add("btnCancelSlike", [this](engine::GameObject*) {
        if (KameraAktivna) {
            stopFeed();
            KameraAktivna = false;
            click();
            sendLabel("kamera***btnCancelSlike");
        }
        Reset();
    });
    taps.add("btnFrontKamera", [this](engine::GameObject*) {
        stopFeed();
        click();
        // Flips between positions 0 and 1. It has to come after the old feed is stopped and before
        // `StartCamera`, which reads the new position.
        red_brojKamere = red_brojKamere == 0 ? 1 : 0;
        sendLabel("kamera***btnFrontKamera");
        startRoutine(StartCamera());
    });
}

// Clearing the flag turns the next take or retake into a restart. The texture object is kept,
// since the picture still shows it.
void SlikanjeSkripta::freeze(const char* label) {
    stopFeed();
    KameraAktivna = false;
    setActive(SlicicaTake, false);
    setActive(SlicicaRetake, true);
    setActive(btnDone, true);
    cameraSound();
    sendLabel(label);
}

// Leaves `KameraAktivna` alone: `StartCamera` sets it once the new feed plays, so a failed open
// does not pass for a live one.
void SlikanjeSkripta::restart() {
    setActive(SlicicaTake, true);
    setActive(SlicicaRetake, false);
    setActive(btnDone, false);
    cameraSound();
    startRoutine(StartCamera());
}

// Unlike `Reset`, this leaves the character's position, scale and turn as they are and opens
// `ZadnjiMeni` before closing the shoot's own objects.
engine::Routine SlikanjeSkripta::ZavshiSlikanje() {
    if (KameraAktivna) {
        KameraAktivna = false;
        stopFeed(); // the last frame stays on the picture
    }
    setActive(SlicicaTake, true);
    setActive(SlicicaRetake, false);
    setActive(btnDone, false);
    runtime().log().info("Stopira kameru");
    enable(mainCollider, true);
    setActive(ZadnjiMeni, true);
    engine::GameObject* parent = gameObject().parent();
    gameObject().setActive(false);
    setActive(menuSlikanje, false);
    setActive(parent, false);
    setActive(Zatamni, false);
    // The body needs a co_await or co_return to be a routine at all; the work is already done by
    // this point.
    co_await engine::nextFrame();
}

// Closes the shoot without finishing it. It does not stop the feed, so a caller with a live one
// does that first, as `update` and the cancel tap do. Without a character the screen still closes.
void SlikanjeSkripta::Reset() {
    if (character) {
        // Back where she is dressed (the gallery shoot and the final screen put her there too).
        character->setLocalPosition(ButtonManager::dressUpPos);
        character->setLocalScale({1, 1, 1});
        character->setLocalEulerAngles({0, 0, 0});
    }
    // Her own collider answers touches in the play scene again.
    enable(mainCollider, true);
    setActive(SlicicaTake, true);
    setActive(SlicicaRetake, false);
    setActive(btnDone, false);
    setActive(SlikaGame, false);
    setActive(Zatamni, false);
    // Undoes the shift made by `StartCamera`, which moved the buttons to depth -30 for the shoot.
    if (Dugmici)
        Dugmici->setLocalPosition({0, -25, -3});
    engine::GameObject* parent = gameObject().parent();
    setActive(parent, false);
    gameObject().setActive(false);
    if (character)
        if (auto* animator = character->getComponent<engine::Animator>())
            animator->setEnabled(false);
}

void SlikanjeSkripta::stopFeed() {
    if (TeksturaKamera)
        TeksturaKamera->stop();
}

// The label travels as the argument of a "ButtonClick" message. Without a receiver the tap still
// does its work and only the report is dropped.
void SlikanjeSkripta::sendLabel(const std::string& label) {
    if (buttonKomunikacija)
        buttonKomunikacija->sendMessage("ButtonClick", label, true);
}

void SlikanjeSkripta::click() {
    if (sounds)
        sounds->PlaySoundKlik();
}

void SlikanjeSkripta::cameraSound() {
    if (sounds)
        sounds->PlaySoundKamera();
}

} // namespace game
