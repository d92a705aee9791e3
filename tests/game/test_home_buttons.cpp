// The home scene's right-hand buttons, dialogs, back key, links and the attention effect of the
// more-games button, on the real scene.

#include "core/GameSettings.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Drawables.h"
#include "engine/ParticleSystem.h"
#include "engine/Texture.h"
#include "home/GlavnaBiranje.h"
#include "home_fixture.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using hometest::HomeGame;

// Scene paths looked up by g().object. Several tests switch these objects on directly with
// setActive, so a dialog can be open here without its button's own handling having run.
constexpr const char* kQuit = "Canvas/QuitDialog";
constexpr const char* kAbout = "Canvas/AboutDialog";
constexpr const char* kRate = "Canvas/RateDialog";
constexpr const char* kSettings = "Canvas/SettingsDialog";
constexpr const char* kMoreGames = "MoreGames";

// Each helper looks its objects up again through g() on every call, so nothing found before one
// open() is carried over into the next when a test opens the scene repeatedly.
class Buttons : public hometest::HomeSceneTest {
protected:
    // Reads the object's own switch, so a dialog's state does not depend on what its parents are
    // doing.
    bool active(const char* path) { return g().object(path).activeSelf(); }
    // Taps the screen at the place where the object stands, so whatever lies on top takes the
    // touch. Tests that must get past a covering layer or a collider call home().actOn instead,
    // which runs the handler directly.
    void tapButton(const std::string& name) { g().tap(g().screenPointOf(name)); }
    std::vector<engine::BoxCollider*> colliders() {
        return g().object("Canvas/Buttons").getComponentsInChildren<engine::BoxCollider>(false);
    }
    // True only if every collider has the asked state. The two questions are not opposites: with
    // some on and some off, both allCollidersEnabled(true) and allCollidersEnabled(false) give
    // false, and with no colliders at all both give true.
    bool allCollidersEnabled(bool enabled) {
        for (auto* c : colliders())
            if (c->enabled() != enabled)
                return false;
        return true;
    }
};

// ---- Back key --------------------------------------------------------------------------------

TEST_F(Buttons, TheBackKeyWithNothingOpenAsksToQuitAndAgainCloses) {
    open();
    g().back();
    EXPECT_TRUE(active(kQuit));
    // With the question already up, the same key takes it down instead of asking again.
    g().back();
    EXPECT_FALSE(active(kQuit));
}

TEST_F(Buttons, TheBackKeyClosesTheDialogsInTheirOrder) {
    open();
    // All five stand open at once, so each press has to choose which one to close.
    for (const char* d : {kQuit, kAbout, kRate, kSettings, kMoreGames})
        g().object(d).setActive(true);
    const std::vector<const char*> order{kQuit, kAbout, kRate, kSettings, kMoreGames};
    for (std::size_t i = 0; i < order.size(); ++i) {
        g().back();
        // After press i + 1 the first i + 1 entries are closed and the rest are untouched. For i =
        // 1, kQuit and kAbout (k = 0, 1) must be off while kRate, kSettings and kMoreGames (k = 2
        // to 4) stay on, so a press that closes two at once fails too.
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(active(order[k]), k > i) << "after back " << i + 1 << ": " << order[k];
    }
    // The sixth press finds all five closed and falls through to the quit question.
    g().back();
    EXPECT_TRUE(active(kQuit));
}

TEST_F(Buttons, TheBackKeyOnTheAboutDialogShowsTheBannerAndTheButtonsComeBackAfter03s) {
    open();
    tapButton("Canvas/Buttons/btnSettings");
    // The side buttons need time to slide out before the About button among them is tapped.
    g().seconds(0.5);
    tapButton("Canvas/Buttons/DugmiciDesno/btnAbout");
    EXPECT_TRUE(active(kAbout));
    EXPECT_TRUE(allCollidersEnabled(false));
    // Calls made before the back key are counted first, so only the banner shown by the key itself
    // is tested.
    const int shown = g().hostCalls("ShowBanner");
    g().back();
    EXPECT_EQ(g().hostCalls("ShowBanner"), shown + 1);
    // 0.25 s falls short of the 0.3 s delay, and the next 0.1 s makes 0.35 s, just past it.
    // Together the two checks pin the delay from both sides.
    g().seconds(0.25);
    EXPECT_TRUE(allCollidersEnabled(false));
    g().seconds(0.1);
    EXPECT_TRUE(allCollidersEnabled(true));
}

TEST_F(Buttons, TheBackKeyOnTheMoreGamesPanelBringsTheCarouselBack) {
    open();
    tapButton("Canvas/Buttons/btnMoreGames");
    ASSERT_TRUE(active(kMoreGames));
    EXPECT_FALSE(active("Characters"));
    // 9 is neither the panel's own size nor the home screen's 14, so reading 14 afterwards proves
    // that the back key writes the size rather than finding it unchanged.
    engine::Camera::main(g().rt())->orthographicSize = 9;
    g().back();
    EXPECT_FALSE(active(kMoreGames));
    EXPECT_TRUE(active("Characters"));
    EXPECT_FLOAT_EQ(engine::Camera::main(g().rt())->orthographicSize, 14);
}

TEST_F(Buttons, TheBackKeyClosesTheSettingsDialogWithItsClick) {
    open();
    tapButton("Canvas/Buttons/btnSoundSettings");
    ASSERT_TRUE(active(kSettings));
    g().back();
    EXPECT_FALSE(active(kSettings));
    // One press does one thing: having closed the settings it must not go on to ask about
    // quitting.
    EXPECT_FALSE(active(kQuit));
}

// ---- About dialog --------------------------------------------------------------------------

TEST_F(Buttons, WithTheAboutDialogOpenTheSwitchesAndRateDoNothing) {
    open();
    g().object(kAbout).setActive(true);
    // Calling the handler directly leaves colliders and layers out of it, so the refusal has to
    // come from the handler's own look at the open dialog.
    home().actOn("btnMusicON", nullptr);
    home().actOn("btnSoundON", nullptr);
    home().actOn("btnRateMain", nullptr);
    // The fallback of -1 tells a stored 1 from a missing key, which would fail here.
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 1);
    EXPECT_EQ(g().prefs().getInt("sound", -1), 1);
    EXPECT_EQ(g().hostCalls("Rate"), 0);
}

TEST_F(Buttons, ClosingTheAboutDialogByItsButtonAsksForTheInterstitial) {
    open();
    g().object(kAbout).setActive(true);
    g().frame();
    tapButton("Canvas/AboutDialog/btnZatvori");
    EXPECT_FALSE(active(kAbout));
    EXPECT_EQ(g().host().argsOf("Eclipse_Reklame").back(), std::vector<std::string>{"BackToHome"});
    EXPECT_EQ(g().labels().back(), "ScenaBiranjeShop***Cancel");
    EXPECT_FALSE(home().canClickOnCharacter);
}

TEST_F(Buttons, ClosingTheQuitDialogAsksForNoInterstitial) {
    open();
    g().object(kQuit).setActive(true);
    g().frame();
    tapButton("Canvas/QuitDialog/btnNe");
    EXPECT_FALSE(active(kQuit));
    // The count is absolute, not a difference, so opening the scene must not have asked for one
    // either.
    EXPECT_EQ(g().hostCalls("Eclipse_Reklame"), 0);
}

TEST_F(Buttons, AfterTheAboutDialogTheHiddenSwitchIconsCanStillBeTapped) {
    open();
    tapButton("Canvas/Buttons/btnSettings");
    g().seconds(0.5);
    tapButton("Canvas/Buttons/DugmiciDesno/btnAbout");
    g().back();
    // 0.4 s is past the 0.3 s after which the colliders return; a tap made sooner would meet a
    // disabled button.
    g().seconds(0.4);
    tapButton("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicON");
    // Asserted, because the tap on the OFF icon proves something only if the music really went off
    // first.
    ASSERT_EQ(g().prefs().getInt("zvuk", -1), 0);
    tapButton("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicOFF");
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 1);
    EXPECT_TRUE(active("HomeSound"));
}

// ---- Settings slide-out ----------------------------------------------------------------------

TEST_F(Buttons, TheSideButtonsSlideBackOnlyOnceTheyHaveSlidOut) {
    open();
    auto& sound = g().component<engine::Animator>("Canvas/Buttons/DugmiciDesno/btnSound");
    tapButton("Canvas/Buttons/btnSettings");
    // The flag changes with the tap itself, not when the slide has ended.
    EXPECT_EQ(home().isButtonsDown, 1);
    g().seconds(0.1);
    tapButton("Canvas/Buttons/btnSettings"); // still sliding: nothing changes
    EXPECT_EQ(home().isButtonsDown, 1);
    // The ignored tap must not leave a trigger waiting, or the buttons would slide back by
    // themselves once they had arrived.
    EXPECT_FALSE(sound.isTriggerSet("triggerDesno"));
    // 0.5 s after the first tap the slide is over, and only now is a tap accepted as the way back.
    g().seconds(0.4);
    EXPECT_TRUE(sound.isInState("btnSound_levo"));
    EXPECT_NEAR(g().object("Canvas/Buttons/DugmiciDesno/btnSound").localPosition().x, -4.4, 1e-4);
    tapButton("Canvas/Buttons/btnSettings");
    EXPECT_EQ(home().isButtonsDown, 0);
    g().seconds(0.5);
    EXPECT_NEAR(g().object("Canvas/Buttons/DugmiciDesno/btnSound").localPosition().x, 0, 1e-4);
    // Three taps give three labels: the one ignored during the slide is reported as well.
    EXPECT_EQ(g().labels(),
              (std::vector<std::string>{"ScenaBiranje***btnSettings", "ScenaBiranje***btnSettings",
                                        "ScenaBiranje***btnSettings"}));
}

TEST_F(Buttons, TheSettingsButtonDoesNothingOverTheQuitOrRatingDialog) {
    open();
    g().object(kRate).setActive(true);
    home().actOn("btnSettings", &g().object("Canvas/Buttons/btnSettings"));
    // An accepted press would have set this to 1 at once.
    EXPECT_EQ(home().isButtonsDown, 0);
}

TEST_F(Buttons, APressedButtonBounces) {
    open();
    tapButton("Canvas/Buttons/btnShare");
    EXPECT_TRUE(g().component<engine::Animation>("Canvas/Buttons/btnShare").isPlaying("DugmeAnim"));
    // Compared with the current settings instead of a fixed text, so a changed share link does not
    // break the test.
    EXPECT_EQ(g().host().argsOf("Share").back(),
              std::vector<std::string>{game::GameSettings::current().shareLink()});
}

// ---- Switches -----------------------------------------------------------------------------------

TEST_F(Buttons, TheSlidOutSwitchesToggleMusicAndSound) {
    open();
    tapButton("Canvas/Buttons/btnSettings");
    g().seconds(0.5);
    tapButton("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicON");
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 0);
    // The music is an object of the scene: the switch stores 0 and also turns HomeSound off, and
    // back on with the OFF icon.
    EXPECT_FALSE(active("HomeSound"));
    EXPECT_TRUE(active("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicOFF"));
    tapButton("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicOFF");
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 1);
    EXPECT_TRUE(active("HomeSound"));
    tapButton("Canvas/Buttons/DugmiciDesno/btnSound/btnSoundON");
    EXPECT_EQ(g().prefs().getInt("sound", -1), 0);
    EXPECT_TRUE(active("Canvas/Buttons/DugmiciDesno/btnSound/btnSoundOFF"));
}

TEST_F(Buttons, ASwitchValueOtherThanZeroCountsAsOn) {
    // Starts with stored values that are neither 0 nor 1. Both must count as on, so one toggle
    // gives 0; a handler comparing with 1 would take them as off and store 1.
    open({{"sound", 7}, {"zvuk", 5}});
    home().SoundControl();
    home().MusicControl();
    EXPECT_EQ(g().prefs().getInt("sound", -1), 0);
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 0);
}

// ---- More games --------------------------------------------------------------------------------

TEST_F(Buttons, TheMoreGamesPanelOpensAndItsCloseButtonBringsTheCarouselBack) {
    open();
    tapButton("Canvas/Buttons/btnMoreGames");
    EXPECT_TRUE(active(kMoreGames));
    EXPECT_FALSE(active("Characters"));
    // A static flag, so it outlives the scene; the attention effect further down depends on it.
    EXPECT_TRUE(game::GlavnaBiranje::jednomKliknutoMoreGames);
    EXPECT_TRUE(g().logHas("MORE GAMEEESSSS"));
    // The panel's dark layer keeps the buttons behind it from being hit.
    tapButton("Canvas/Buttons/btnShare");
    // The tap landed where the share button stands, yet the host heard nothing.
    EXPECT_EQ(g().hostCalls("Share"), 0);
    const int shown = g().hostCalls("ShowBanner");
    tapButton("MoreGames/btnCloseMoreGames");
    EXPECT_FALSE(active(kMoreGames));
    EXPECT_TRUE(active("Characters"));
    EXPECT_EQ(g().hostCalls("ShowBanner"), shown + 1);
    EXPECT_EQ(g().labels().back(), "ScenaBiranje***btnCloseMoreGames");
}

TEST_F(Buttons, ClosingThePanelThroughTheCloseEventBringsTheCarouselBack) {
    open();
    home().actOn("btnMoreGames", nullptr);
    // The event is handed the object to close. Unlike the panel's own close button it is checked
    // for the interstitial request, the same one the About dialog's button makes.
    home().CloseDialogEvent(&g().object("MoreGames"));
    EXPECT_TRUE(active("Characters"));
    EXPECT_EQ(g().host().argsOf("Eclipse_Reklame").back(), std::vector<std::string>{"BackToHome"});
}

// What the player sees of the carousel and the right-hand buttons: the objects drawn below them,
// each with its picture.
std::set<std::pair<const engine::GameObject*, const engine::Texture*>> homeDrawn(HomeGame& g) {
    // Entries are raw pointers, so two sets can be compared only while the same scene objects and
    // textures live on. Being a set, it ignores drawing order, and an object drawn with two
    // pictures gives two entries.
    std::set<std::pair<const engine::GameObject*, const engine::Texture*>> out;
    const engine::GameObject* characters = &g.object("Characters");
    const engine::GameObject* buttons = &g.object("Canvas/Buttons");
    // Climbs from each drawn object through its parents until it meets one of the two roots.
    // Anything that reaches the top without meeting them, such as the panel's own pictures, is
    // left out.
    for (const engine::Drawable& d : engine::collectDrawables(g.rt()))
        for (const engine::GameObject* o = d.object; o; o = o->parent())
            if (o == characters || o == buttons) {
                out.insert({d.object, d.texture.get()});
                break;
            }
    return out;
}

// Every way out of the panel ("<", its close button, the back key), at every moment after it
// opened (the frame after the tap, before its banners are built, after), puts the home screen
// back as it was: the view, the carousel and the buttons drawn, the banner, the colliders; the
// back key then asks to quit as on a fresh home screen, and the carousel takes taps again.
TEST_F(Buttons, EveryWayOutOfMoreGamesPutsTheHomeScreenBackAsItWas) {
    // Three ways at three moments make nine runs, each on a newly opened scene. The last entry is
    // no scene path but stands for the back key, told apart below.
    for (const char* way : {"MoreGames/DugmeBack", "MoreGames/btnCloseMoreGames", "back"})
        for (double after : {0.0, 0.05, 0.5}) {
            SCOPED_TRACE(std::string(way) + " after " + std::to_string(after) + " s");
            open(); // the home screen at 720 x 1280: the panel sets the camera's size to 8.5
            g().seconds(0.5);
            const auto before = homeDrawn(g());
            // With nothing drawn, the comparison at the end would hold for an empty screen as
            // well.
            ASSERT_FALSE(before.empty());
            tapButton("Canvas/Buttons/btnMoreGames");
            ASSERT_TRUE(active(kMoreGames));
            EXPECT_FLOAT_EQ(engine::Camera::main(g().rt())->orthographicSize, 8.5f);
            g().seconds(after);
            const int shown = g().hostCalls("ShowBanner");
            if (std::string(way) == "back")
                g().back();
            else
                tapButton(way);
            EXPECT_FALSE(active(kMoreGames));
            EXPECT_FLOAT_EQ(engine::Camera::main(g().rt())->orthographicSize, 14);
            EXPECT_TRUE(active("Characters"));
            EXPECT_TRUE(active("Canvas/Buttons"));
            EXPECT_EQ(g().hostCalls("ShowBanner"), shown + 1);
            // The press that closes the panel must not also raise the quit question.
            EXPECT_FALSE(active(kQuit));
            g().seconds(0.4);
            EXPECT_TRUE(allCollidersEnabled(true));
            EXPECT_EQ(homeDrawn(g()), before);
            // The back key, as on a fresh home screen: the quit dialog, and again closes it.
            g().back();
            EXPECT_TRUE(active(kQuit));
            g().back();
            EXPECT_FALSE(active(kQuit));
            // The panel opens again and the settings button slides its buttons out.
            tapButton("Canvas/Buttons/btnMoreGames");
            EXPECT_TRUE(active(kMoreGames));
            tapButton("MoreGames/btnCloseMoreGames");
            // No time is run between the close and this tap, so the settings button has to answer
            // at once.
            tapButton("Canvas/Buttons/btnSettings");
            g().seconds(0.6);
            tapButton("Canvas/Buttons/DugmiciDesno/btnAbout");
            EXPECT_TRUE(active(kAbout));
        }
}

// ---- Attention effect ---------------------------------------------------------------------------

TEST_F(Buttons, UntilMoreGamesIsOpenedTheButtonCallsEveryTenSeconds) {
    open();
    auto& particles = g().component<engine::ParticleSystem>("Canvas/Buttons/btnMoreGames");
    auto& wiggle = g().component<engine::Animation>("Canvas/Buttons/btnMoreGames/holder");
    g().seconds(1.9);
    // At 1.9 s nothing has happened yet; at 2.1 s the particles play, so the effect begins at 2 s.
    EXPECT_FALSE(particles.isPlaying());
    g().seconds(0.2);
    EXPECT_TRUE(particles.isPlaying());
    EXPECT_EQ(wiggle.playCount(), 0);
    g().seconds(3.0);
    // 5.1 s have passed: the wiggle follows the particles by up to 3 s and has run once.
    EXPECT_EQ(wiggle.playCount(), 1);
    g().seconds(2.0);
    // At 7.1 s the particles have stopped. The count of 1 also rules out a stop and restart in
    // between.
    EXPECT_FALSE(particles.isPlaying());
    EXPECT_EQ(particles.playCount(), 1);
    g().seconds(5.0); // 12.1 s
    // The second start falls at 12 s, ten after the first at 2 s.
    EXPECT_EQ(particles.playCount(), 2);
}

TEST_F(Buttons, OnceOpenedOnAnySceneOnlyTheParticlesComeEveryTwentySeconds) {
    game::GlavnaBiranje::jednomKliknutoMoreGames = true; // opened on the play scene, say
    open();
    // The fixture clears the flag when it starts; set it again as another scene would.
    game::GlavnaBiranje::jednomKliknutoMoreGames = true;
    auto& particles = g().component<engine::ParticleSystem>("Canvas/Buttons/btnMoreGames");
    auto& wiggle = g().component<engine::Animation>("Canvas/Buttons/btnMoreGames/holder");
    g().seconds(4.9);
    // Nothing at 4.9 s, playing at 5.1 s: the particle-only countdown first runs out at 5 s.
    EXPECT_EQ(particles.playCount(), 0);
    g().seconds(0.2);
    EXPECT_TRUE(particles.isPlaying());
    g().seconds(5.0);
    EXPECT_FALSE(particles.isPlaying());
    g().seconds(15.0); // 25.1 s
    // The countdown restarts at 20 s when it runs out, so the second start comes at 5 + 20 = 25 s,
    // just before this check at 25.1 s.
    EXPECT_EQ(particles.playCount(), 2);
    EXPECT_EQ(wiggle.playCount(), 0);
}

TEST_F(Buttons, OpeningThePanelDuringTheVisitStopsTheFullEffect) {
    open();
    // The full effect began at 2 s, so it is already under way when the panel opens.
    g().seconds(2.1);
    home().actOn("btnMoreGames", nullptr);
    home().actOn("btnCloseMoreGames", nullptr);
    auto& particles = g().component<engine::ParticleSystem>("Canvas/Buttons/btnMoreGames");
    auto& wiggle = g().component<engine::Animation>("Canvas/Buttons/btnMoreGames/holder");
    g().seconds(10); // 12.1 s
    // The first effect ran its course and no second one came; the particle-only countdown
    // ran out at 5 s (while the first effect still played its particles) and starts again.
    EXPECT_EQ(wiggle.playCount(), 1);
    // Without the visit to the panel a second effect would have begun at 12 s and made this 2.
    EXPECT_EQ(particles.playCount(), 1);
    EXPECT_FALSE(particles.isPlaying());
    // Set to 20 when it ran out at 5 s, the countdown has since run for 12.1 - 5 = 7.1 s and
    // stands near 12.9. The margin of 0.1 allows for whole frames.
    EXPECT_NEAR(home().timerParticle, 20 - 7.1, 0.1);
}

// ---- Links and quitting ----------------------------------------------------------------------

TEST_F(Buttons, TheRateLinksCallTheStoreOpenThePageAndReport) {
    open();
    g().object(kRate).setActive(true);
    g().frame();
    tapButton("Canvas/RateDialog/btnOceni");
    EXPECT_FALSE(active(kRate));
    EXPECT_EQ(g().hostCalls("Rate"), 1);
    EXPECT_EQ(g().links().opened, std::vector<std::string>{game::GlavnaBiranje::linkRateUs});
    EXPECT_EQ(g().labels().back(), "about***linkGoogle+");
}

TEST_F(Buttons, TheRateButtonKeepsTheRatingDialogAsItIs) {
    open();
    home().actOn("btnRateMain", &g().object("Canvas/Buttons/btnRateMain"));
    // The button reports itself first and the link second, and the full list shows that nothing
    // else is sent.
    EXPECT_EQ(g().labels(),
              (std::vector<std::string>{"ScenaBiranje***btnRateMain", "about***linkGoogle+"}));
    EXPECT_EQ(g().links().opened.size(), 1u);
}

TEST_F(Buttons, TheAboutLinks) {
    open();
    g().object(kAbout).setActive(true);
    g().frame();
    // Four taps in a row on one dialog: following a link must leave it open, or the next tap would
    // find no button.
    tapButton("Canvas/AboutDialog/btnSajt");
    tapButton("Canvas/AboutDialog/btnPrivatnost");
    tapButton("Canvas/AboutDialog/btnDrugeIgre");
    tapButton("Canvas/AboutDialog/btnDrustvo");
    // Three pages for four taps, in the order tapped: the fourth button goes through the host
    // instead.
    EXPECT_EQ(g().links().opened,
              (std::vector<std::string>{game::GlavnaBiranje::linkSite, game::GlavnaBiranje::linkPP,
                                        game::GlavnaBiranje::linkMoreGames}));
    EXPECT_EQ(g().hostCalls("OpenFacebook"), 1);
    // Only the first and last taps send a label; the privacy link leaves a log line instead.
    EXPECT_EQ(g().labels(), (std::vector<std::string>{"about***linkSite", "about***linkFacebook"}));
    EXPECT_TRUE(g().logHas("Privacy Policy"));
}

TEST_F(Buttons, QuittingFromTheQuitDialogEndsTheRun) {
    open();
    g().back();
    tapButton("Canvas/QuitDialog/btnDa");
    // Quitting is a request kept by the runtime, so the test can go on to read the label and the
    // log.
    EXPECT_TRUE(g().rt().quitRequested());
    EXPECT_EQ(g().labels().back(), "ScenaBiranje***Quit");
    EXPECT_TRUE(g().logHas("Izlazim iz igre"));
}

TEST_F(Buttons, TheSoundSettingsButtonOpensTheSettingsDialog) {
    open();
    tapButton("Canvas/Buttons/btnSoundSettings");
    EXPECT_TRUE(active(kSettings));
    EXPECT_EQ(g().labels().back(), "ScenaBiranje***btnSoundSettings");
    // The carousel's canvas is read after one more frame with the dialog open, and by then it must
    // no longer take input.
    g().frame();
    EXPECT_FALSE(g().component<engine::Canvas>("Characters").interactable);
}

} // namespace
