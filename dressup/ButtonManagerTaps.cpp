// The play scene's collider buttons: the touch test, the dispatch table, the permission flows
// of the photo shoots, the back key and the way home.

#include "core/GameSettings.h"
#include "core/ObjectToggles.h"
#include "dressup/ButtonManager.h"
#include "dressup/MenjajTeksturu.h"
#include "dressup/PromeniPozadinu.h"
#include "dressup/Voice.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "home/GlavnaBiranje.h"
#include "host/Adtools_3.h"
#include "host/HostActivity.h"
#include "moregames/PodesiMoreGamesWWW.h"

#include <algorithm>
#include <array>

namespace game {

namespace {

// Where the play buttons rest, and where they wait while the photo chooser is open.
constexpr engine::Vec3 kButtonsHome{0, -25, -3};
// btnKamera moves the buttons here without deactivating them, so their active state does not
// change. The chooser's close button and the back key bring them home again; openShoot() leaves
// them here.
constexpr engine::Vec3 kButtonsAway{0, 40, 0};

// Recentres the main camera on each axis that is not kept and leaves z alone. From (3, 5, -10),
// closing the about dialog with its button keeps x and gives (3, 0, -10), while closing the
// more-games dialog gives (0, 0, -10). Without a main camera nothing happens.
void placeCamera(engine::Runtime& runtime, bool keepX, bool keepY, bool resetSize) {
    engine::Camera* camera = engine::Camera::main(runtime);
    if (!camera)
        return;
    engine::GameObject& o = camera->gameObject();
    const engine::Vec3 p = o.localPosition();
    o.setLocalPosition({keepX ? p.x : 0.0f, keepY ? p.y : 0.0f, p.z});
    if (resetSize)
        camera->orthographicSize = ButtonManager::kCameraSize;
}

// Depth-first search that tests the root before its children and finishes one child's subtree
// before the next, so with duplicate names the first in that order wins. A null root gives null,
// which lets touchedByName() pass roots that are not set.
engine::GameObject* findNamed(engine::GameObject* root, const std::string& name) {
    if (!root)
        return nullptr;
    if (root->name() == name)
        return root;
    for (engine::GameObject* child : root->children())
        if (engine::GameObject* found = findNamed(child, name))
            return found;
    return nullptr;
}

} // namespace

std::string ButtonManager::RaycastFunct(engine::Vec3 tach) {
    return TapDispatch::RaycastFunct(runtime(), tach);
}

// The flag is stored even when permissionGranted() then ignores the answer, so a grant that
// arrives too late to open the shoot is still recorded.
void ButtonManager::GivePremissionToCameraFromAS() {
    hasCameraPremission = true;
    permissionGranted(PhotoSource::Camera);
}

void ButtonManager::GivePremissionRWToCameraFromAS() {
    HasReadWritePremission = true;
    permissionGranted(PhotoSource::Gallery);
}

void ButtonManager::permissionGranted(PhotoSource source) {
    // The touch that asked is answered: the shoot opens, unless the player has left the chooser
    // or asked for the other source since.
    if (waitingFor_ != source || !isActive(MenuChoose))
        return;
    // Cleared before the shoot opens: a ShowWaiting() routine still in its pause then finds no
    // matching source and leaves the waiting notice off, and a repeated answer opens nothing.
    waitingFor_ = PhotoSource::None;
    openShoot(source);
}

// Only one source is awaited at a time. Asking for the gallery while the camera answer is pending
// replaces the camera, and a camera grant that comes afterwards opens nothing.
void ButtonManager::awaitPermission(PhotoSource source) {
    waitingFor_ = source;
    // A host that grants at once answers before this shows; one that asks the player leaves
    // the chooser saying that it waits.
    startRoutine(ShowWaiting(source));
}

engine::Routine ButtonManager::ShowWaiting(PhotoSource source) {
    co_await engine::waitSeconds(kWaitingShownAfter);
    // Both conditions are tested after the pause because either may have changed during it: the
    // answer may have come, the other source may have been asked for, or the chooser may have
    // closed.
    if (waitingFor_ == source && isActive(MenuChoose))
        setActive(cekanjeDozvole, true);
}

// Both ways into a shoot end here: a touch that finds the permission granted, and a grant that
// arrives later. The click and the report are made here, so the touch handlers must not make them
// as well.
void ButtonManager::openShoot(PhotoSource source) {
    const bool camera = source == PhotoSource::Camera;
    setActive(cekanjeDozvole, false);
    // The shoot goes active before the chooser closes, so choosingOrShooting() does not turn false
    // in between.
    setActive(menuSlikanje, true);
    setActive(camera ? slikanje : ucitajSliku, true);
    setActive(MenuChoose, false);
    clickSound();
    sendLabel(camera ? "Scenaplay***btnTakePhoto" : "Scenaplay***btnLoadPhoto");
}

// Guards the rows that must not act under the chooser or a shoot, such as btnSave and btnKamera.
// The final screen is left out here; photoScreenUp() adds it for the category panel.
bool ButtonManager::choosingOrShooting() const {
    return isActive(MenuChoose) || isActive(menuSlikanje);
}

bool ButtonManager::photoScreenUp() const {
    return choosingOrShooting() || isActive(ZadnjiEkran);
}

void ButtonManager::lateUpdate() {
    // After every update and routine of the frame, before it is drawn: whichever way a photo
    // screen opened or closed this frame, the panel follows.
    const bool shown = !photoScreenUp();
    // Compared first, so the panel is switched only in a frame where its state really has to
    // change.
    if (buttonsCategories && buttonsCategories->activeSelf() != shown)
        buttonsCategories->setActive(shown);
    // A permission answer is awaited only while the chooser that asked is up.
    if (!isActive(MenuChoose)) {
        // From here on a late grant only sets its flag; the shoot does not open over whatever
        // replaced the chooser.
        waitingFor_ = PhotoSource::None;
        if (isActive(cekanjeDozvole))
            cekanjeDozvole->setActive(false);
    }
}

// The table is built on first use, here or in ButtonClickEvent(), whichever comes first. Both test
// for an empty table because a second buildTaps() would add the rows again.
std::size_t ButtonManager::dispatchRows() {
    if (taps_.empty())
        buildTaps();
    return taps_.size();
}

void ButtonManager::ButtonClickEvent(const std::string& name, bool firstClick,
                                     engine::GameObject* touched) {
    (void)firstClick;
    if (taps_.empty())
        buildTaps();
    // A caller that knows only the name may pass null for the object; the handler then gets the
    // first object of that name, or null when none is found.
    taps_.run(name, touched ? touched : touchedByName(name));
}

// The order of the roots decides between equal names: an object below dugmiciSvi is taken before
// one below a dialog, and the character comes last.
engine::GameObject* ButtonManager::touchedByName(const std::string& name) const {
    // The first object of the name below the play buttons, the dialogs and the character.
    for (engine::GameObject* root : {dugmiciSvi, MenuChoose, menuSlikanje, moreGamesDialog,
                                     aboutDialog, ZadnjiEkran, vilaPlay})
        if (engine::GameObject* found = findNamed(root, name))
            return found;
    return nullptr;
}

void ButtonManager::showButtonsAgain() {
    // Read before the activation below, which would make the answer false every time. Buttons that
    // were already showing keep their flags, since their animators did not start over.
    const bool wasHidden = dugmiciSvi && !dugmiciSvi->activeSelf();
    setActive(dugmiciSvi, true);
    // Shown again, the side panel and the slide-out buttons start from their resting states
    // (their animators start over): the flags follow, so the next touch slides them out.
    if (wasHidden) {
        buttonsDole = 0;
        isButtonsDown = 0;
    }
}

// ---- The frame's back key and touch
// ----------------------------------------------------------------

bool ButtonManager::backKey() {
    // The result is false only when the key went down over a shoot or the final screen, where
    // nothing is handled here. It is true both when there was no key press and when the press was
    // dealt with.
    if (!runtime().input().backDown())
        return true;
    if (isActive(menuSlikanje) || isActive(ZadnjiEkran))
        return false;
    // At most one thing closes per press, in this order: chooser, more-games dialog, about dialog.
    // Only with none of them open does the key lead home.
    if (isActive(MenuChoose)) {
        if (dugmiciSvi)
            dugmiciSvi->setLocalPosition(kButtonsHome);
        setActive(MenuChoose, false);
    } else if (isActive(moreGamesDialog)) {
        closeMoreGames();
    } else if (isActive(aboutDialog)) {
        startRoutine(ButtonsColliderState(true));
        Adtools_3::ShowBanner(runtime());
        setActive(aboutDialog, false);
    } else {
        startRoutine(PovratakNaGlavnu());
    }
    return true;
}

void ButtonManager::closeMoreGames() {
    // The back key does not get this far with the final screen up, because backKey() returns
    // earlier; this branch serves the touches on btnCloseMoreGames and DugmeBack.
    if (isActive(ZadnjiEkran)) {
        // Opened over the final screen: that screen comes back as it was.
        ZadnjiEkran->sendMessage("CloseMoreGames");
        return;
    }
    // When the dialog reports that it did not close, nothing is restored, so the play buttons stay
    // hidden and their colliders stay off behind it.
    if (!PodesiMoreGamesWWW::close(moreGamesDialog))
        return;
    placeCamera(runtime(), false, false, false);
    // From here the steps undo what btnMoreGames switched off. showButtonsAgain() is used instead
    // of a plain activation because the buttons were deactivated and their slide-out flags have to
    // start again from 0.
    showButtonsAgain();
    setActive(allButtons, true);
    setActive(elementiSvi, true);
    setActive(buttonsCategories, true);
    startRoutine(ButtonsColliderState(true));
}

// The scene changes one second after the call, so a handler that starts this routine can still
// finish its own work, as btnHome does with its report.
engine::Routine ButtonManager::PovratakNaGlavnu() {
    runtime().resources().unloadUnused();
    co_await engine::waitSeconds(1);
    DugmiciDesnoReset();
    runtime().scenes().loadScene("Loading");
}

// ---- Permissions
// -----------------------------------------------------------------------------------

namespace {

// Asks the host whether `flag` holds; when it does not, requests it (a failing request is
// logged and leaves the flag false). A failing query ends the touch's handling (it throws).
ButtonManager::Permission permissionFlow(engine::Runtime& runtime, bool& flag,
                                         std::string_view query, std::string_view request,
                                         const char* what) {
    HostActivity host(runtime);
    // A present host is asked on each touch, and its answer replaces the stored flag in both
    // directions. Without a host the stored flag decides, so a grant recorded earlier still
    // counts.
    if (host.present())
        flag = host.callFlag(query);
    runtime.log().info(std::string(what) + ": " + (flag ? "true" : "false"));
    if (flag)
        return ButtonManager::Permission::Granted;
    // NotAsked tells the caller that no answer will come, so it must not start waiting. Asked is
    // returned only once the request call has gone through without throwing.
    if (!host.present())
        return ButtonManager::Permission::NotAsked;
    try {
        host.call(request);
    } catch (const std::exception& e) {
        runtime.log().error(std::string(request) + " failed: " + e.what());
        flag = false;
        return ButtonManager::Permission::NotAsked;
    }
    return ButtonManager::Permission::Asked;
}

} // namespace

// The flag goes in by reference, so the host's answer lands in the same member that
// GivePremissionToCameraFromAS() sets.
ButtonManager::Permission ButtonManager::cameraPermission() {
    return permissionFlow(runtime(), hasCameraPremission, hostmethod::kHasCamera,
                          hostmethod::kRequestCamera, "hasCameraPremission");
}

ButtonManager::Permission ButtonManager::galleryPermission() {
    return permissionFlow(runtime(), HasReadWritePremission, hostmethod::kHasReadWrite,
                          hostmethod::kRequestReadWrite, "HasReadWritePremission");
}

// ---- The table
// -------------------------------------------------------------------------------------

void ButtonManager::buildTaps() {
    using engine::GameObject;
    // The handlers outlive this function, so they capture this local by copy; a reference to it
    // would dangle once the table is built.
    auto label = [this](const std::string& text) { sendLabel(text); };

    taps_.add("btnMenu", [this, label](GameObject* touched) {
        AnimateButton(touched);
        DugmiciDesnoAnimacija();
        clickSound();
        label("Scenaplay***btnMenu");
    });
    taps_.add("btnHome", [this, label](GameObject* touched) {
        AnimateButtonManji(touched);
        clickSound();
        startRoutine(PovratakNaGlavnu());
        label("Scenaplay***btnHome");
    });
    // Besides the photo screens, the slide-out state blocks this row: it acts only while
    // buttonsDole is 1, and showButtonsAgain() puts that back to 0.
    taps_.add("btnPozadina", [this, label](GameObject* touched) {
        if (choosingOrShooting() || buttonsDole != 1)
            return;
        AnimateButton(touched);
        if (menjajPozadinu)
            menjajPozadinu->Promeni(false);
        clickSound();
        label("Scenaplay***btnPozadina");
    });
    taps_.add("btnSave", [this, label](GameObject* touched) {
        if (choosingOrShooting())
            return;
        AnimateButton(touched);
        Adtools_3::showInterstitial(runtime(), "Save!");
        // Only the final screen is switched on here; lateUpdate() sees it and hides the category
        // panel in the same frame.
        setActive(ZadnjiEkran, true);
        clickSound();
        label("Scenaplay***btnSave");
        Adtools_3::ShowBanner(runtime());
    });
    taps_.add("btnKamera", [this, label](GameObject* touched) {
        if (choosingOrShooting())
            return;
        AnimateButtonManji(touched);
        setActive(MenuChoose, true);
        if (dugmiciSvi)
            dugmiciSvi->setLocalPosition(kButtonsAway);
        clickSound();
        label("Scenaplay***btnKamera");
    });
    taps_.add("btnCloseMenuChoose", [this, label](GameObject* touched) {
        AnimateButton(touched);
        setActive(MenuChoose, false);
        clickSound();
        label("Scenaplay***dugmeCloseMenuChoose");
        if (dugmiciSvi)
            dugmiciSvi->setLocalPosition(kButtonsHome);
    });
    taps_.add("btnTakePhoto", [this](GameObject* touched) {
        // Three outcomes: Granted goes on to the shoot, Asked leaves the chooser open and waits
        // for the grant, and NotAsked leaves it open with nothing pending, so the player can touch
        // again.
        if (const Permission p = cameraPermission(); p != Permission::Granted) {
            if (p == Permission::Asked)
                awaitPermission(PhotoSource::Camera);
            return;
        }
        AnimateButton(touched);
        openShoot(PhotoSource::Camera);
    });
    taps_.add("btnLoadPhoto", [this](GameObject* touched) {
        if (const Permission p = galleryPermission(); p != Permission::Granted) {
            if (p == Permission::Asked)
                awaitPermission(PhotoSource::Gallery);
            return;
        }
        AnimateButton(touched);
        openShoot(PhotoSource::Gallery);
    });
    // Touching the character only reports it; the fourth reports as the third.
    taps_.add("Character1", [label](GameObject*) { label("Scenaplay***Character1"); });
    taps_.add("Character2", [label](GameObject*) { label("Scenaplay***Character2"); });
    taps_.add({"Character3", "Character4"},
              [label](GameObject*) { label("Scenaplay***Character3"); });
    taps_.add("btnRate", [this, label](GameObject* touched) {
        clickSound();
        btnRateUs();
        AnimateButtonManji(touched);
        label("Scenaplay***btnRate");
    });
    taps_.add("btnShareGame", [this, label](GameObject* touched) {
        clickSound();
        AnimateButtonManji(touched);
        if (komunikacija)
            komunikacija->sendMessage("Share", linkShare, true);
        label("Scenaplay***btnShareGame");
    });
    taps_.add("btnSettings", [this](GameObject* touched) {
        AnimateButtonManji(touched);
        clickSound();
        DugmiciLevoAnimacija();
    });
    taps_.add("btnShuffle", [this](GameObject* touched) {
        AnimateButtonManji(touched);
        if (voice)
            voice->PlaySoundKlikShuffle();
        startRoutine(Shuffle());
    });
    taps_.add({"btnCloseMoreGames", "DugmeBack"}, [this](GameObject* touched) {
        AnimateButton(touched);
        clickSound();
        closeMoreGames();
    });
    // Each handler holds its own copy of n, so btnPoz3 sets background 3 whatever the loop did
    // later. SetBackground() throws for a picture that does not exist, in which case the report
    // after it is not sent.
    for (int n = 1; n <= 6; ++n)
        taps_.add("btnPoz" + std::to_string(n), [this, label, n](GameObject* touched) {
            AnimateButton(touched);
            clickSound();
            if (menjajPozadinu)
                menjajPozadinu->SetBackground(n);
            label("ScenaBiranje***btnPoz" + std::to_string(n));
        });
    // The ON and OFF rows do the same thing, one toggle through MusicControl(), and both animate
    // the object found as kMusicButton instead of the one touched. The handler keeps the name as a
    // bare pointer, so pass only string literals.
    auto musicSwitch = [this, label](const char* name, bool labelled) {
        taps_.add(name, [this, label, name, labelled](GameObject*) {
            AnimateButton(runtime().find(kMusicButton));
            clickSound();
            MusicControl();
            if (labelled)
                label(std::string("ScenaBiranje***") + name);
        });
    };
    musicSwitch("btnMusicON", true);
    musicSwitch("btnMusicOFF", false);
    auto soundSwitch = [this, label](const char* name, bool labelled) {
        taps_.add(name, [this, label, name, labelled](GameObject*) {
            AnimateButton(runtime().find(kSoundButton));
            clickSound();
            SoundControl();
            if (labelled)
                label(std::string("ScenaBiranje***") + name);
        });
    };
    soundSwitch("btnSoundON", true);
    soundSwitch("btnSoundOFF", false);
    taps_.add("btnMoreGames", [this, label](GameObject* touched) {
        AnimateButton(touched);
        if (moreGamesDugme2)
            if (auto* particles = moreGamesDugme2->getComponent<engine::ParticleSystem>())
                particles->stop();
        clickSound();
        // A static member, so it is set without needing an object of that class in the play scene.
        GlavnaBiranje::jednomKliknutoMoreGames = true;
        label("ScenaBiranje***btnMoreGame");
        startRoutine(ButtonsColliderState(false));
        Adtools_3::HideBanner(runtime());
        setActive(dugmiciSvi, false);
        setActive(allButtons, false);
        setActive(elementiSvi, false);
        setActive(moreGamesDialog, true);
    });
    taps_.add("btnAbout", [this, label](GameObject* touched) {
        clickSound();
        label("ScenaBiranje***btnAbout");
        AnimateButton(touched);
        startRoutine(ButtonsColliderState(false));
        Adtools_3::HideBanner(runtime());
        setActive(aboutDialog, true);
    });
    taps_.add("btnCloseAbout", [this](GameObject* touched) {
        AnimateButton(touched);
        Adtools_3::ShowBanner(runtime());
        clickSound();
        placeCamera(runtime(), true, false, false);
        setActive(aboutDialog, false);
        // The left column's colliders went off when the dialog opened; they come back as after
        // every other way of closing a dialog.
        startRoutine(ButtonsColliderState(true));
    });
    taps_.add("btnFinish", [this, label](GameObject* touched) {
        Adtools_3::ShowBanner(runtime());
        if (choosingOrShooting())
            return;
        AnimateButton(touched);
        clickSound();
        // Reports under the same label as btnSave, so the two buttons cannot be told apart by the
        // label alone.
        label("Scenaplay***btnSave");
        Adtools_3::showInterstitial(runtime(), "GameOver_A");
        setActive(ZadnjiEkran, true);
    });
}

// ---- Shuffle
// ---------------------------------------------------------------------------------------

engine::Routine ButtonManager::Shuffle() {
    if (efekti)
        efekti->play();
    const int categories = categoryButtonCount();
    const int elements = elementButtonCount();
    // A negative count is raised to 0 before the conversion, since -1 as a size would ask for an
    // enormous vector.
    std::vector<int> drawn(static_cast<std::size_t>(std::max(categories, 0)), 0);
    for (int c = 0; c + 1 < categories; ++c)
        drawn[static_cast<std::size_t>(c)] =
            elements > 1 ? runtime().random().range(1, elements) : 1;
    // Shirts, skirts, trousers, hair ornaments, eyes and lips stay as they are.
    static constexpr std::array<int, 6> kSkipped{1, 2, 3, 8, 10, 12};
    // The numbers were all drawn before the first pause, so the loop only reads them. With 14
    // categories c runs from 0 to 12, and the skipped ones leave 0, 4, 5, 6, 7, 9 and 11: seven
    // steps of 0.1 s.
    for (int c = 0; c + 1 < categories; ++c) {
        if (std::find(kSkipped.begin(), kSkipped.end(), c) != kSkipped.end())
            continue;
        // The wardrobe is fetched anew in each round, because the routine was suspended in between
        // and a pointer kept from before the pause might no longer hold.
        if (MenjajTeksturu* w = wardrobe())
            w->PromeniOdecu(redBrojLika, c, drawn[static_cast<std::size_t>(c)], true);
        co_await engine::waitSeconds(0.1);
    }
    if (menjajPozadinu)
        menjajPozadinu->Promeni(true);
    co_await engine::waitSeconds(0.1);
}

} // namespace game
