// The play scene's press animations, side panel and slide-out buttons, the play buttons'
// colliders while a dialog is up, closing a dialog, the music and sound switches, the links and
// the attention effects of the more-games button.

#include "core/AudioSwitches.h"
#include "core/ObjectToggles.h"
#include "core/PrefKeys.h"
#include "core/TapDispatch.h"
#include "dressup/ButtonManager.h"
#include "dressup/Voice.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "home/GlavnaBiranje.h"
#include "host/Adtools_3.h"
#include "host/HostActivity.h"

namespace game {

namespace {

// Null stands for both a missing object and an object without an Animator, so callers need one
// test before they set a trigger.
engine::Animator* animatorAt(engine::Runtime& runtime, std::string_view path) {
    engine::GameObject* o = runtime.find(path);
    return o ? o->getComponent<engine::Animator>() : nullptr;
}

} // namespace

// ---- Press animations
// ------------------------------------------------------------------------------

void ButtonManager::AnimateButton(engine::GameObject* btn) {
    if (!btn)
        return;
    // This runs for every button that is not null. A name containing "elem" in lower case gets the
    // slower "DugmeAnim" clip on top, so both parts apply to an element button.
    TapDispatch::AnimateButton(btn);
    if (btn->name().find("elem") != std::string::npos)
        if (auto* anim = btn->getComponent<engine::Animation>()) {
            // The speed is set before play, so the press runs at three quarters of the clip's
            // normal pace from its first frame.
            anim->setSpeed("DugmeAnim", 0.75f);
            anim->play("DugmeAnim");
        }
}

void ButtonManager::AnimateButtonManji(engine::GameObject* btn) {
    // The name test is a substring match, so "btn" may stand anywhere in the name. A button
    // without it gets no animation from here.
    if (!btn || btn->name().find("btn") == std::string::npos)
        return;
    if (auto* anim = btn->getComponent<engine::Animation>()) {
        anim->setSpeed("Dugme", 1);
        anim->play("Dugme");
    }
}

// ---- Side panel and slide-out buttons
// ------------------------------------------------------------------

void ButtonManager::DugmiciDesnoAnimacija() {
    engine::Animator* panel = animatorAt(runtime(), kSidePanel);
    // Any value but 0 counts as shown. The flag changes even when the panel has no Animator, so it
    // records what was last requested and not what is on screen.
    if (buttonsDole != 0) {
        if (panel)
            panel->setTrigger("hide");
        buttonsDole = 0;
    } else {
        if (panel)
            panel->setTrigger("show");
        buttonsDole = 1;
    }
}

void ButtonManager::DugmiciDesnoReset() {
    // Unlike the toggle above, this can only close. A second call finds 0 and returns, so no extra
    // "hide" trigger is sent.
    if (buttonsDole != 1)
        return;
    if (engine::Animator* panel = animatorAt(runtime(), kSidePanel))
        panel->setTrigger("hide");
    buttonsDole = 0;
}

void ButtonManager::DugmiciLevoAnimacija() {
    // The trigger is picked from the state before the flip below. The first call sees 0, sends
    // "trigger" and leaves 1; the next sees 1, sends "triggerDesno" and leaves 0. All three
    // buttons get the same trigger, so they stay in step.
    const char* trigger = isButtonsDown != 0 ? "triggerDesno" : "trigger";
    for (std::string_view path : {kMusicButton, kSoundButton, kAboutButton})
        if (engine::Animator* a = animatorAt(runtime(), path))
            a->setTrigger(trigger);
    isButtonsDown = isButtonsDown == 0 ? 1 : 0;
}

// ---- Dialogs
// ---------------------------------------------------------------------------------------

void ButtonManager::setColliders(bool enabled) {
    // Only colliders under the left column are switched here. The column is looked up on every
    // call, and nothing happens if it is not found.
    engine::GameObject* column = runtime().find(kLeftColumn);
    if (!column)
        return;
    for (auto* collider : column->getComponentsInChildren<engine::BoxCollider>(true))
        collider->setEnabled(enabled);
}

engine::Routine ButtonManager::ButtonsColliderState(bool active) {
    // The value is applied 0.3 seconds after the call, so the later of two calls decides the
    // result. With false at 0 s and true at 0.1 s, the colliders go off at about 0.3 s and on
    // again at about 0.4 s.
    co_await engine::waitSeconds(0.3);
    setColliders(active);
}

void ButtonManager::CloseDialogEvent(engine::GameObject* obj) {
    if (!obj)
        return;
    // The label and click come before the branches, so every dialog closed through here reports
    // the same "Cancel" label.
    sendLabel("ScenaBiranjeShop***Cancel");
    clickSound();
    // The more-games panel is recognised by pointer and leaves early, because closeMoreGames also
    // restores the screen it was opened over. The steps below are for the other dialogs.
    if (obj == moreGamesDialog) {
        closeMoreGames(); // the banner too
        return;
    }
    if (obj->name() == "AboutDialog" || obj->name() == "MoreGames")
        Adtools_3::ShowBanner(runtime());
    // The routine is started on this component and not on the dialog, which is deactivated on the
    // next line.
    startRoutine(ButtonsColliderState(true));
    obj->setActive(false);
}

// ---- Switches
// --------------------------------------------------------------------------------------

void ButtonManager::MusicControl() {
    auto& prefs = runtime().prefs();
    // Read before the flip, so the log shows the old value.
    const std::int32_t stored = prefs.getInt(prefkey::kMusic, 0);
    runtime().log().debug("#zvukTmp" + std::to_string(stored));
    music = audioswitch::flip(prefs, prefkey::kMusic);
    showSwitch(musicON, musicOFF, music);
    if (music) {
        // Switching on activates the object and also enables its AudioSource. Switching off only
        // deactivates the object.
        setActive(backMusic, true);
        if (backMusic)
            if (auto* source = backMusic->getComponent<engine::AudioSource>())
                source->setEnabled(true);
    } else {
        setActive(backMusic, false);
    }
}

void ButtonManager::SoundControl() {
    sound = audioswitch::flip(runtime().prefs(), prefkey::kSound);
    showSwitch(soundON, soundOFF, sound);
}

// ---- Links
// -----------------------------------------------------------------------------------------

void ButtonManager::openLink(const std::string& url) {
    auto& links = runtime().platform().links;
    // Without a link opener this returns normally, so callers carry on as if the page had opened.
    // Only a refused open throws, and each caller catches that itself.
    if (!links) {
        runtime().log().info("No link opener: " + url);
        return;
    }
    if (!links->open(url))
        throw std::runtime_error("could not open " + url);
}

void ButtonManager::btnSite() {
    try {
        openLink(GlavnaBiranje::linkSite);
    } catch (const std::exception& e) {
        runtime().log().error(std::string("Greska prilikom otvaranja sajta: ") + e.what());
        // Leaving here skips the label, so a refused open is not reported as a visit to the site.
        return;
    }
    sendLabel("about***linkSite");
}

// The other links send their label whatever the open request gave.
void ButtonManager::btnPrivacyPolicy() {
    try {
        openLink(GlavnaBiranje::linkPP);
    } catch (const std::exception& e) {
        runtime().log().warning(e.what());
    }
    sendLabel("about***linkPrivacyPolicy");
}

void ButtonManager::btnFacebook() {
    HostActivity host(runtime());
    // The host is called only when present, but the label is sent either way.
    if (host.present())
        host.call(hostmethod::kOpenFacebook);
    sendLabel("about***linkFacebook");
}

void ButtonManager::btnGooglePlay() {
    try {
        openLink(linkGooglePlay);
    } catch (const std::exception& e) {
        runtime().log().warning(e.what());
    }
    sendLabel("about***linkGooglePlay");
}

void ButtonManager::btnRateUs() {
    try {
        openLink(linkRateUs);
    } catch (const std::exception& e) {
        runtime().log().warning(e.what());
    }
    sendLabel("ScenaPlay***btnRateUs");
}

// ---- Attention effects
// -----------------------------------------------------------------------------

void ButtonManager::attentionTimers() {
    const float dt = runtime().time().deltaTime();
    // Both timers run down on every call, whichever effect is in use. If the more-games button is
    // first used after 30 seconds, timerParticle2 is already near -25 and the particle effect
    // starts on the next call, then about every 20 seconds.
    timer -= dt;
    timerParticle2 -= dt;
    if (timer < 0 && !GlavnaBiranje::jednomKliknutoMoreGames) {
        startRoutine(AktivirajMoreGameDugme());
        // Set to a fixed 10 and not added to, so any overshoot is dropped. The effect lasts about
        // 5 seconds and has ended before this timer starts it again.
        timer = 10;
    } else if (timerParticle2 < 0 && GlavnaBiranje::jednomKliknutoMoreGames) {
        startRoutine(PustiSamoParticle());
        timerParticle2 = 20;
    }
}

engine::Routine ButtonManager::AktivirajMoreGameDugme() {
    auto* particles =
        moreGamesDugme2 ? moreGamesDugme2->getComponent<engine::ParticleSystem>() : nullptr;
    if (particles)
        particles->play();
    // The particles play from 0 to 5 seconds and the holder's animation starts at 3. The waits
    // pass even when the particles or the holder are missing.
    co_await engine::waitSeconds(3);
    if (engine::GameObject* holder = moreGamesDugme2 ? moreGamesDugme2->find("holder") : nullptr)
        if (auto* anim = holder->getComponent<engine::Animation>())
            anim->play();
    co_await engine::waitSeconds(2);
    if (particles)
        particles->stop();
}

engine::Routine ButtonManager::PustiSamoParticle() {
    auto* particles =
        moreGamesDugme2 ? moreGamesDugme2->getComponent<engine::ParticleSystem>() : nullptr;
    if (particles)
        particles->play();
    // The particles run for the same 5 seconds as in the full effect, but the holder is not
    // animated.
    co_await engine::waitSeconds(5);
    if (particles)
        particles->stop();
}

} // namespace game
