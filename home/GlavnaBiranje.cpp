/*
 * Runs the home screen: a strip of four characters to choose from, the music and sound switches,
 * the dialogs, the links and the start of a game. awake fills in missing settings and sets the
 * switches, then start places the character buttons by language, has the first character speak and
 * listens for the strip's page arrivals. From then on update polls the input every frame, and a
 * release is handed to the tap table, whose actions come back into methods here.
 * canClickOnCharacter ties the two together: a tap taken by a button is kept from the characters
 * behind it. Choosing a character stores its index in ButtonManager and loads the next scene a
 * second later. visit publishes the fields and operations by name.
 */
#include "home/GlavnaBiranje.h"

#include "core/AudioSwitches.h"
#include "core/BackgroundAspect.h"
#include "core/GameSettings.h"
#include "core/ObjectToggles.h"
#include "core/PrefKeys.h"
#include "dressup/ButtonManager.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scrollbar.h"
#include "engine/Services.h"
#include "home/ScrollSnapRect.h"
#include "home/Sound.h"
#include "host/Adtools_3.h"
#include "host/DugmiciKomunikacija.h"
#include "host/HostActivity.h"
#include "moregames/PodesiMoreGamesWWW.h"
#include "ui/SettingMenu.h"

#include <cmath>

namespace game {

// Picks the attention effect in attentionCountdowns: the full one while false, particles alone
// once true. Being static, it keeps its value when the component is created anew.
bool GlavnaBiranje::jednomKliknutoMoreGames = false;
std::string GlavnaBiranje::linkRateUs;
std::string GlavnaBiranje::linkMoreGames;
std::string GlavnaBiranje::linkSite;
std::string GlavnaBiranje::linkFB;
std::string GlavnaBiranje::linkPP;

// The addresses are static, so they outlast the component. Until this has run they are empty
// strings, and openLink would pass them on as they are.
void GlavnaBiranje::takeLinks(const GameSettings& settings) {
    linkRateUs = settings.storePage();
    linkMoreGames = settings.developerPage();
    linkSite = settings.site();
    linkFB = settings.socialPage();
    linkPP = settings.privacyPage();
}

// ---- Life ---------------------------------------------------------------------------------------

void GlavnaBiranje::awake() {
    // A missing switch setting is written as 1, so on a first run other readers find a stored "on"
    // whatever fallback they use.
    auto& prefs = runtime().prefs();
    if (!prefs.hasKey(prefkey::kSound))
        prefs.setInt(prefkey::kSound, 1);
    sound = prefs.getInt(prefkey::kSound, 1);
    if (sound == 1) {
        showSwitch(soundON, soundOFF, true);
    } else {
        showSwitch(soundON, soundOFF, false);
        for (auto* talk : {prica1, prica2, prica3, prica4})
            if (talk)
                talk->setVolume(0);
    }
    if (!prefs.hasKey(prefkey::kMusic))
        prefs.setInt(prefkey::kMusic, 1);
    // The key exists by now, so the fallback of 0 does not decide a first run: that reads the 1
    // just written.
    zvuk = prefs.getInt(prefkey::kMusic, 0);
    if (zvuk == 1) {
        showSwitch(musicON, musicOFF, true);
        setActive(homeSound, true);
        // The object and its source are switched on separately, because an active object may still
        // carry a disabled source.
        if (homeSound)
            if (auto* music = homeSound->getComponent<engine::AudioSource>())
                music->setEnabled(true);
    } else {
        showSwitch(musicON, musicOFF, false);
        setActive(homeSound, false);
    }
}

void GlavnaBiranje::onEnable() {
    if (auto* background = runtime().find("Background"))
        applyBackgroundAspect(*background, kNarrowScaleHome);
    // The banner is asked for on every enabling, one second later, and the rest of the set-up does
    // not wait for it.
    startRoutine(ShowBannerLater());
}

engine::Routine GlavnaBiranje::ShowBannerLater() {
    co_await engine::waitSeconds(1);
    Adtools_3::ShowBanner(runtime());
}

void GlavnaBiranje::start() {
    // Relies on zvuk as awake read it, so awake has to come first.
    if (zvuk == 1) {
        setActive(homeSound, true);
        if (homeSound)
            if (auto* music = homeSound->getComponent<engine::AudioSource>())
                music->setEnabled(true);
    } else {
        setActive(homeSound, false);
    }
    // Lets lateUpdate start counting; the count decides when IntroduceDinah may open the rate
    // dialog.
    startingSlider = true;
    showAdds = true;

    // The strip has laid its pages out when it was created; the order by language goes over it.
    StartCharacterPositions();
    // Character 0 counts as introduced because its routine starts on the next line. Without this,
    // an arrival on its page could start the same line again.
    introducedCharacter_ = 0;
    startRoutine(IntroduceDinah());
    // The listener keeps a bare pointer to this component, so the strip must not report arrivals
    // once the component is gone.
    if (strip)
        strip->addArrivalListener([this](int page) {
            runtime().log().debug("Strip at page " + std::to_string(page));
            introduceOnPage(page);
        });
}

void GlavnaBiranje::lateUpdate() {
    // Counted from 0, time reaches 1 after about 1.5 seconds. The last step normally lands a
    // little past 1, as in 0.995 + 0.011 = 1.006, and that is what lets the "time > 1" test in
    // IntroduceDinah succeed.
    if (startingSlider && time < 1)
        time += runtime().time().deltaTime() / 1.5f;
}

void GlavnaBiranje::update() {
    // A dialog over the carousel takes the taps: the characters behind it cannot be chosen.
    if (Characters1)
        if (auto* canvas = Characters1->getComponent<engine::Canvas>())
            canvas->interactable = !anyDialogOpen();
    attentionCountdowns();
    backKey();
    // Settling comes before press and release, so it works with the touches of earlier frames: a
    // release starts it on the next frame, and a press ends it from the next frame on.
    settleStrip();
    press();
    release();
}

// The same five dialogs are handled one by one in backKey. A new dialog has to be added to both,
// or it would either leave the characters open to taps or not close on the back key.
bool GlavnaBiranje::anyDialogOpen() const {
    return isActive(quitDialog) || isActive(aboutDialog) || isActive(rateDialog) ||
           isActive(moreGames) || isActive(settingsDialog);
}

// ---- Touches ------------------------------------------------------------------------------------

void GlavnaBiranje::settleStrip() {
    // Runs from a release until the strip stands on a page. A movement of 3 units or less counts
    // as a tap and moves nothing: pressed at 100 and released at 103 stays put, released at 104
    // settles.
    if (!mouseUpCharacter || std::abs(mouseUp - mouseDown) <= 3)
        return;
    auto* barObject = runtime().find(kScrollbarPath);
    auto* bar = barObject ? barObject->getComponent<engine::Scrollbar>() : nullptr;
    if (!bar) {
        // With no bar there is nothing to move, so the flag is dropped and the lookup is not
        // repeated every frame.
        mouseUpCharacter = false;
        return;
    }
    // The pages of the four-page strip stand at 0, 1/3, 2/3 and 1 on the bar; the windows
    // around them are those of the original design (0.3..0.36, 0.63..0.69, ...).
    constexpr float kSecondPage = 1.0f / 3.0f;
    constexpr float kThirdPage = 2.0f / 3.0f;
    const float v = bar->value();
    // The share of the remaining distance covered in one frame. At 60 frames a second it is about
    // 0.167, so a bar at 0.35 goes to about 0.347 on its way to 1/3; the steps shrink as the page
    // gets near.
    const float rate = 10 * runtime().time().deltaTime();
    // Values between the windows, such as 0.15 or 0.5, match no branch. The bar is then left alone
    // and the flag stays set, so settling takes hold once the value enters a window.
    if (v > 0.3f && v < 0.36f)
        bar->setValue(engine::lerp(v, kSecondPage, rate));
    else if (v <= 0.03f)
        bar->setValue(engine::lerp(v, 0.0f, rate));
    else if (v >= 0.63f && v < 0.69f)
        bar->setValue(engine::lerp(v, kThirdPage, rate));
    else if (v >= 0.97f)
        bar->setValue(engine::lerp(v, 1.0f, rate));
    // Ends the approach, which by itself would keep creeping closer. These tests use v as read
    // before the step above, and their setValue replaces that step: at 0.335 the bar is put on
    // exactly 1/3 and settling stops.
    if (v < 0.01f) {
        mouseUpCharacter = false;
        bar->setValue(0);
    } else if (v > 0.32f && v < 0.34f) {
        mouseUpCharacter = false;
        bar->setValue(kSecondPage);
    } else if (v > 0.65f && v < 0.67f) {
        mouseUpCharacter = false;
        bar->setValue(kThirdPage);
    } else if (v > 0.99f) {
        mouseUpCharacter = false;
        bar->setValue(1);
    }
}

void GlavnaBiranje::press() {
    auto& in = runtime().input();
    if (!in.pointerDown())
        return;
    // A new touch ends the settling, so the strip is not pulled away under the finger.
    mouseUpCharacter = false;
    mouseDown = in.pointerPosition().x;
}

void GlavnaBiranje::release() {
    auto& in = runtime().input();
    if (!in.pointerUp())
        return;
    // Must be set before the taps are run: the callback below clears it when a button takes the
    // tap. In the other order every release would leave the characters open to choice.
    canClickOnCharacter = true;
    mouseUpCharacter = true;
    mouseUp = in.pointerPosition().x;
    if (taps_.empty())
        buildTaps();
    // Any button that takes the tap keeps it from the characters behind it.
    taps_.release(runtime(), in.pointerPosition(), rez,
                  [this](engine::GameObject&) { canClickOnCharacter = false; });
}

// ---- Right-hand buttons (their table is in GlavnaBiranjeTaps.cpp) -------------------------------

void GlavnaBiranje::actOn(const std::string& name, engine::GameObject* touched) {
    // An action can be asked for by name before the first release has built the table.
    if (taps_.empty())
        buildTaps();
    taps_.run(name, touched);
}

void GlavnaBiranje::DugmiciLevoAnimacija() {
    auto animatorAt = [this](const std::string& path) -> engine::Animator* {
        auto* o = runtime().find(path);
        return o ? o->getComponent<engine::Animator>() : nullptr;
    };
    auto* music = animatorAt(btnMusicPath);
    auto* soundButton = animatorAt(btnSoundPath);
    auto* about = animatorAt(btnAboutPath);
    const auto trigger = [&](const char* name) {
        for (auto* a : {soundButton, music, about})
            if (a)
                a->setTrigger(name);
    };
    // Slides the buttons out on the first call and back on a later one. isButtonsDown changes as
    // soon as the trigger is sent, not when the animation ends.
    if (isButtonsDown == 0) {
        trigger("trigger");
        isButtonsDown = 1;
        return;
    }
    // The way back starts only once at least one of the three animators has reached its slid-out
    // state, so a tap during the slide out changes nothing. The about button is tested for the
    // music button's state name. A missing button counts as not slid out.
    const bool slidOut = (soundButton && soundButton->isInState("btnSound_levo")) ||
                         (music && music->isInState("btnMusic_levo")) ||
                         (about && about->isInState("btnMusic_levo"));
    if (slidOut) {
        trigger("triggerDesno");
        isButtonsDown = 0;
    }
}

void GlavnaBiranje::setBoxColliders(bool enabled, bool activeOnly) {
    if (!allButtons)
        return;
    // getComponentsInChildren takes the opposite flag, hence the negation.
    for (auto* collider : allButtons->getComponentsInChildren<engine::BoxCollider>(!activeOnly))
        collider->setEnabled(enabled);
}

engine::Routine GlavnaBiranje::ButtonsColliderState(bool active) {
    // The colliders are looked up after the wait, so the change reaches the buttons as they stand
    // 0.3 seconds later, not as they stood at the call.
    co_await engine::waitSeconds(0.3);
    setBoxColliders(active, true);
}

// ---- Switches -----------------------------------------------------------------------------------

void GlavnaBiranje::MusicControl() {
    // flip returns the new state, so the switch picture and the music object both follow what was
    // stored.
    const bool now = audioswitch::flip(runtime().prefs(), prefkey::kMusic);
    showSwitch(musicON, musicOFF, now);
    setActive(homeSound, now);
}

void GlavnaBiranje::SoundControl() {
    showSwitch(soundON, soundOFF, audioswitch::flip(runtime().prefs(), prefkey::kSound));
}

// Redraws both switches from the stored settings, for when these were changed elsewhere. It
// changes no setting and leaves homeSound as it is.
void GlavnaBiranje::OsveziPrekidace() {
    const auto& prefs = runtime().prefs();
    showSwitch(musicON, musicOFF, audioswitch::isOn(prefs, prefkey::kMusic));
    showSwitch(soundON, soundOFF, audioswitch::isOn(prefs, prefkey::kSound));
}

// ---- Back key and dialogs -----------------------------------------------------------------------

void GlavnaBiranje::backKey() {
    if (!runtime().input().backDown())
        return;
    // Lifts a block left by an earlier button tap or dialog close, which would otherwise last
    // until the next release.
    canClickOnCharacter = true;
    // One press closes one dialog, the first found open in this order. With none open it brings up
    // the quit dialog, so a second press takes that away again and does not leave the game.
    if (isActive(quitDialog)) {
        setActive(quitDialog, false);
    } else if (isActive(aboutDialog)) {
        setActive(aboutDialog, false);
        Adtools_3::ShowBanner(runtime());
        startRoutine(ButtonsColliderState(true));
    } else if (isActive(rateDialog)) {
        setActive(rateDialog, false);
    } else if (isActive(settingsDialog)) {
        // A settings dialog with a SettingMenu is closed through it, so that the menu's own
        // closing steps run; hiding the object is the fallback.
        if (auto* menu = settingsDialog->getComponent<SettingMenu>())
            menu->CloseDialog();
        else
            setActive(settingsDialog, false);
    } else if (isActive(moreGames)) {
        closeMoreGames();
    } else {
        setActive(quitDialog, true);
    }
}

void GlavnaBiranje::CloseDialogEvent(engine::GameObject* obj) {
    if (!obj)
        return;
    // The close path is chosen by identity with moreGames, while the interstitial below is chosen
    // by the object's name.
    const bool panel = obj == moreGames;
    if (obj->name() == "AboutDialog" || obj->name() == "MoreGames") {
        if (!panel)
            Adtools_3::ShowBanner(runtime()); // the panel's close shows it
        Adtools_3::showInterstitial(runtime(), "BackToHome");
    }
    labelWithClick("ScenaBiranjeShop***Cancel");
    if (panel) {
        // closeMoreGames brings the colliders back itself, so the routine is started here only for
        // the other dialogs.
        closeMoreGames();
    } else {
        startRoutine(ButtonsColliderState(true));
        obj->setActive(false);
    }
    // The touch that closed the dialog must not also choose a character behind it. The next
    // release sets the flag again.
    canClickOnCharacter = false;
}

void GlavnaBiranje::closeMoreGames() {
    // When the panel reports that it did not close, the buttons and characters stay as they are.
    if (!PodesiMoreGamesWWW::close(moreGames))
        return;
    // The objects are made active before the routine starts, because it asks for active colliders
    // only.
    setActive(allButtons, true);
    setActive(Characters1, true);
    startRoutine(ButtonsColliderState(true));
}

void GlavnaBiranje::QuitGame() {
    // The label goes out first, while the game is still running to report it.
    labelWithClick("ScenaBiranje***Quit");
    runtime().resources().unloadUnused();
    runtime().log().info("Izlazim iz igre");
    runtime().quit();
}

// ---- Links --------------------------------------------------------------------------------------

void GlavnaBiranje::openLink(const std::string& url) {
    // Not every platform supplies a link opener; without one the address is just logged.
    if (auto& links = runtime().platform().links)
        links->open(url);
    else
        runtime().log().info("No link opener: " + url);
}

void GlavnaBiranje::btnRateUs(bool close) {
    Adtools_3::Rate(runtime());
    openLink(linkRateUs);
    // The flag concerns the dialog alone: the rating call, the link and the label happen either
    // way.
    if (close)
        setActive(rateDialog, false);
    label("about***linkGoogle+");
}

void GlavnaBiranje::btnSite() {
    openLink(linkSite);
    label("about***linkSite");
}

void GlavnaBiranje::btnFacebook() {
    // Goes through the native host and not through openLink. Without a host nothing opens, but the
    // tap is still reported.
    HostActivity host(runtime());
    if (host.present())
        host.call(hostmethod::kOpenFacebook);
    label("about***linkFacebook");
}

void GlavnaBiranje::btnMoreGames() {
    openLink(linkMoreGames);
}

void GlavnaBiranje::btnPrivacyPolicy() {
    runtime().log().info("Privacy Policy");
    openLink(linkPP);
}

// ---- Analytics and sounds -----------------------------------------------------------------------

void GlavnaBiranje::label(const std::string& text) {
    // Sent as a message by name, so the compiler will not notice if the receiver's operation is
    // renamed. Without buttonsFlurry nothing is reported.
    if (buttonsFlurry)
        buttonsFlurry->gameObject().sendMessage("ButtonClick", text, true);
}

void GlavnaBiranje::clickSound() {
    if (soundHome)
        soundHome->PlayClickSound();
}

void GlavnaBiranje::labelWithClick(const std::string& text) {
    label(text);
    clickSound();
}

// ---- Attention effect -------------------------------------------------------------------------

void GlavnaBiranje::attentionCountdowns() {
    // Both timers run down all the time, though the flag lets just one of them act. The idle one
    // may fall far below 0, so when the flag changes, the other effect can start at once. Each
    // effect lasts about 5 seconds, well within its period of 10 or 20, so one run ends before the
    // next begins.
    const float dt = runtime().time().deltaTime();
    timer -= dt;
    timerParticle -= dt;
    if (timer < 0 && !jednomKliknutoMoreGames) {
        startRoutine(AktivirajMoreGameDugme());
        timer = 10;
    } else if (timerParticle < 0 && jednomKliknutoMoreGames) {
        startRoutine(PustiSamoParticle());
        timerParticle = 20;
    }
}

engine::Routine GlavnaBiranje::AktivirajMoreGameDugme() {
    // Particles play for 5 seconds in all, and the button's holder is animated from the third
    // second on.
    auto* particles =
        moreGamesDugme ? moreGamesDugme->getComponent<engine::ParticleSystem>() : nullptr;
    if (particles)
        particles->play();
    co_await engine::waitSeconds(3);
    if (auto* holder = moreGamesDugme ? moreGamesDugme->find("holder") : nullptr)
        if (auto* anim = holder->getComponent<engine::Animation>())
            anim->play();
    co_await engine::waitSeconds(2);
    // The particle system may have been destroyed during the waits, so the pointer found at the
    // start is checked again before use.
    if (particles && !particles->isDestroyed())
        particles->stop();
}

// The quieter effect: the same 5 seconds of particles, without the holder's animation.
engine::Routine GlavnaBiranje::PustiSamoParticle() {
    auto* particles =
        moreGamesDugme ? moreGamesDugme->getComponent<engine::ParticleSystem>() : nullptr;
    if (particles)
        particles->play();
    co_await engine::waitSeconds(5);
    if (particles && !particles->isDestroyed())
        particles->stop();
}

// ---- Characters ---------------------------------------------------------------------------------

void GlavnaBiranje::StartCharacterPositions() {
    const std::string jezik = runtime().prefs().getString(prefkey::kLanguage, "local_en");
    static constexpr std::string_view kFirst = "local_en, local_bl, local_cz, local_de, local_el, "
                                               "local_fr, local_hr, local_hu, local_nl, local_pl, "
                                               "local_ru, local_sr, local_sw";
    static constexpr std::string_view kSecond =
        "local_ar, local_es, local_it, local_pt, local_ro, local_tr";
    static constexpr std::string_view kThird =
        "local_in, local_ko, local_ms, local_th, local_vi, local_zh";
    // slot[i] is the place in likoviPozicija that button i + 1 gets. A language found in none of
    // the lists keeps this order, the same as that of the first list.
    std::array<int, 4> slot{0, 1, 2, 3};
    // The lists are searched as plain text, so a code has to appear in one of them letter for
    // letter.
    if (kFirst.find(jezik) != std::string_view::npos)
        slot = {0, 1, 2, 3};
    else if (kSecond.find(jezik) != std::string_view::npos)
        slot = {2, 1, 0, 3};
    else if (kThird.find(jezik) != std::string_view::npos)
        slot = {2, 1, 3, 0};
    // With local_es the slots are 2, 1, 0, 3, so buttons 1 and 3 trade places. With local_ko they
    // are 2, 1, 3, 0, which puts button 4 in the first place and button 1 in the third.
    for (int i = 0; i < 4; ++i)
        if (auto* button = runtime().find(std::string(kButtonPath) + std::to_string(i + 1)))
            button->setLocalPosition({likoviPozicija[static_cast<std::size_t>(slot[i])], 0, 0});
}

// A page number does not tell the character, because StartCharacterPositions moves the buttons
// about. The button standing at the page's place is looked for instead. Returns 0 to 3, or -1 when
// there is no such page or button.
int GlavnaBiranje::characterOnPage(int page) const {
    if (!strip || page < 0 || page >= static_cast<int>(strip->pagePositions().size()))
        return -1;
    // The strip's content moves against the pages, so the sign is turned: a page position of -800
    // means a button at x = 800. The comparison allows half a unit for rounding.
    const float x = -strip->pagePositions()[static_cast<std::size_t>(page)].x;
    for (int i = 0; i < 4; ++i)
        if (auto* button = runtime().find(std::string(kButtonPath) + std::to_string(i + 1)))
            if (std::abs(button->localPosition().x - x) < 0.5f)
                return i;
    return -1;
}

void GlavnaBiranje::introduceOnPage(int page) {
    // Coming to rest again on the page of the character who spoke last does not restart the line.
    const int character = characterOnPage(page);
    if (character < 0 || character == introducedCharacter_)
        return;
    introducedCharacter_ = character;
    // One voice at a time: the line of the character who left the page stops.
    for (int i = 0; i < 4; ++i)
        if (i != character && soundHome)
            if (auto* source = soundHome->characterSource(i + 1))
                source->stop();
    // Negative values were turned away above, so the default case is character 3.
    switch (character) {
    case 0:
        startRoutine(IntroduceDinah());
        break;
    case 1:
        startRoutine(IntroduceAria());
        break;
    case 2:
        startRoutine(IntroducePhilip());
        break;
    default:
        startRoutine(IntroduceCharacter4());
        break;
    }
}

engine::Routine GlavnaBiranje::IntroduceDinah() {
    // The setting is read once, before the voice starts, so a switch flipped while she talks does
    // not change this run.
    const std::int32_t s = runtime().prefs().getInt(prefkey::kSound, 1);
    if (soundHome)
        soundHome->PlayIntroduceDinah();
    const std::string path = std::string(kButtonPath) + "1";
    auto* button = runtime().find(path);
    if (!button) {
        co_await engine::nextFrame();
    } else if (s == 1) {
        auto* source = button->getComponent<engine::AudioSource>();
        const float length = source && source->clip ? source->clip->length() : 0.0f;
        // The wait ends half a second before the clip does: 3.5 seconds for a clip of 4. The
        // length comes from the clip on the button itself.
        co_await engine::waitSeconds(length - 0.5f);
    }
    // Looked up anew, since the button may have gone during the wait.
    if (!runtime().find(path))
        co_await engine::nextFrame();
    else if (s == 1)
        runtime().log().info("*** ZAVRSIO PRICANJE ***");
    // With sound off there is no wait for the voice, so the run begun by start gets here while
    // time is still near 0 and skips the request. showAdds then stays true, and a later
    // introduction of this character can still make it.
    if (time > 1) {
        co_await engine::waitSeconds(0.2);
        if (showAdds) {
            auto& prefs = runtime().prefs();
            // A stored count of exactly 3 opens the dialog. Storing 4 keeps it from opening again
            // at the next check.
            if (prefs.getInt(prefkey::kStartCount, 0) == 3) {
                runtime().log().info("RATE US");
                prefs.setInt(prefkey::kStartCount, 4);
                setActive(rateDialog, true);
            }
        }
        // Cleared even when the count did not match, so the check is made once after each start.
        showAdds = false;
    }
}

namespace {
// Shared by characters 2 to 4, whose introductions have no rate request. It holds self by
// reference across the waits, so the routine must not outlive the component. A number other than 2
// or 3 plays the fourth voice.
engine::Routine introduce(GlavnaBiranje& self, Sound* sound, int number) {
    const std::int32_t s = self.runtime().prefs().getInt(prefkey::kSound, 1);
    if (sound) {
        if (number == 2)
            sound->PlayIntroduceAria();
        else if (number == 3)
            sound->PlayIntroducePhilip();
        else
            sound->PlayIntroduceCharacter4();
    }
    const std::string path = std::string(GlavnaBiranje::kButtonPath) + std::to_string(number);
    auto* button = self.runtime().find(path);
    if (!button) {
        co_await engine::nextFrame();
    } else if (s == 1) {
        auto* source = button->getComponent<engine::AudioSource>();
        const float length = source && source->clip ? source->clip->length() : 0.0f;
        co_await engine::waitSeconds(length - 0.5f);
    }
    if (self.runtime().find(path) && s == 1)
        co_await engine::nextFrame();
}
} // namespace

// This and the next two are no coroutines themselves: they hand back the routine made by
// introduce, for the caller to start.
engine::Routine GlavnaBiranje::IntroduceAria() {
    return introduce(*this, soundHome, 2);
}
engine::Routine GlavnaBiranje::IntroducePhilip() {
    return introduce(*this, soundHome, 3);
}
engine::Routine GlavnaBiranje::IntroduceCharacter4() {
    return introduce(*this, soundHome, 4);
}

// Silences all four, whereas introduceOnPage spares the one about to speak.
void GlavnaBiranje::StopIntroduceAll() {
    if (!soundHome)
        return;
    soundHome->StopIntroduceCharacter1();
    soundHome->StopIntroduceCharacter2();
    soundHome->StopIntroduceCharacter3();
    soundHome->StopIntroduceCharacter4();
}

void GlavnaBiranje::chooseCharacter(int index, const char* analyticsLabel) {
    // The choice answers at once: its press and its click, a second before the scene changes.
    if (auto* button = runtime().find(std::string(kButtonPath) + std::to_string(index + 1)))
        if (auto* anim = button->getComponent<engine::Animation>()) {
            anim->setSpeed("DugmeAnim", 1);
            anim->play("DugmeAnim");
        }
    clickSound();
    StopIntroduceAll();
    label(analyticsLabel);
    // The index counts from 0 while the button names count from 1. It is stored before the scene
    // change is started, so it is in place when the next scene loads.
    ButtonManager::redBrojLika = index;
    Adtools_3::ShowBanner(runtime());
    startRoutine(MyLoadLevel("Loading"));
}

void GlavnaBiranje::Character1Click() {
    chooseCharacter(0, "ScenaBiranje***Character1");
    runtime().log().info("Character1Click");
}

void GlavnaBiranje::Character2Click() {
    // A tap that a button took, or that closed a dialog, has left the flag false, and the choice
    // is dropped.
    if (canClickOnCharacter)
        chooseCharacter(1, "ScenaBiranje***Character2");
}

void GlavnaBiranje::Character3Click() {
    if (canClickOnCharacter)
        chooseCharacter(2, "ScenaBiranje***Character3");
}

void GlavnaBiranje::Character4Click() {
    if (canClickOnCharacter)
        chooseCharacter(3, "ScenaBiranje***Character3");
}

// The name is taken by value because the coroutine still needs it after the wait. A reference
// would point to the caller's temporary string, gone by then.
engine::Routine GlavnaBiranje::MyLoadLevel(std::string name) {
    // Two scenes are named here: loadingScene is set to ScenaPlay at once, while the scene loaded
    // a second later is the one passed in.
    loadingScene = "ScenaPlay";
    co_await engine::waitSeconds(1);
    runtime().scenes().loadScene(name);
}

// ---- Declarations -------------------------------------------------------------------------------

void GlavnaBiranje::visit(engine::Visitor& v) {
    // The quoted names are what fields and operations are reached by from outside, so they must
    // stay the same when a member is renamed.
    v.field("soundHome", soundHome);
    v.field("buttonsFlurry", buttonsFlurry);
    v.field("homeSound", homeSound);
    v.field("prica1", prica1);
    v.field("prica2", prica2);
    v.field("prica3", prica3);
    v.field("prica4", prica4);
    v.field("musicON", musicON);
    v.field("musicOFF", musicOFF);
    v.field("soundON", soundON);
    v.field("soundOFF", soundOFF);
    v.field("rateDialog", rateDialog);
    v.field("quitDialog", quitDialog);
    v.field("aboutDialog", aboutDialog);
    v.field("moreGames", moreGames);
    v.field("moreGamesDugme", moreGamesDugme);
    v.field("allButtons", allButtons);
    v.field("Characters1", Characters1);
    v.field("komunikacija", komunikacija);
    v.field("settingsDialog", settingsDialog);
    v.field("strip", strip);
    v.field("timer", timer);
    v.field("timerParticle", timerParticle);
    v.field("btnMusicPath", btnMusicPath);
    v.field("btnSoundPath", btnSoundPath);
    v.field("btnAboutPath", btnAboutPath);
    v.operation("Character1Click", [this] { Character1Click(); });
    v.operation("Character2Click", [this] { Character2Click(); });
    v.operation("Character3Click", [this] { Character3Click(); });
    v.operation("Character4Click", [this] { Character4Click(); });
    v.operation("StartCharacterPositions", [this] { StartCharacterPositions(); });
    v.operation("StopIntroduceAll", [this] { StopIntroduceAll(); });
    v.operation("QuitGame", [this] { QuitGame(); });
    v.operation("CloseDialogEvent", [this](engine::GameObject* obj) { CloseDialogEvent(obj); });
    v.operation("btnRateUs", [this](const std::string& close) {
        // "1" and "0" are decided here, and other text such as "true" is left to parseBool.
        btnRateUs(close == "1" || (close != "0" && Adtools_3::parseBool(close)));
    });
    v.operation("btnSite", [this] { btnSite(); });
    v.operation("btnFacebook", [this] { btnFacebook(); });
    v.operation("btnMoreGames", [this] { btnMoreGames(); });
    v.operation("btnPrivacyPolicy", [this] { btnPrivacyPolicy(); });
    v.operation("MusicControl", [this] { MusicControl(); });
    v.operation("SoundControl", [this] { SoundControl(); });
    v.operation("OsveziPrekidace", [this] { OsveziPrekidace(); });
    // Introductions are passed to startRoutine, as a bare call would just make a Routine and drop
    // it.
    v.operation("IntroduceDinah", [this] { startRoutine(IntroduceDinah()); });
    v.operation("IntroduceAria", [this] { startRoutine(IntroduceAria()); });
    v.operation("IntroducePhilip", [this] { startRoutine(IntroducePhilip()); });
    v.operation("IntroduceCharacter4", [this] { startRoutine(IntroduceCharacter4()); });
}

} // namespace game
