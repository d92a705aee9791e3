// The settings dialog and the small audio components: switches with missing, stored and odd
// preference values, the click that follows the old state, the volume knob, the mixer silencer
// and the clip player.

#include "engine/AudioListener.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/Scrollbar.h"
#include "engine/UIRect.h"
#include "home/Sound.h"
#include "home_fixture.h"
#include "ui/SettingMenu.h"
#include "ui/zainter.h"

#include <gtest/gtest.h>

namespace {

using hometest::HomeGame;

// Builds a small scene with just the objects that the dialog and the audio components refer to,
// wired by path. The dialog starts inactive, so a test decides when it opens and what is stored or
// set before that.
std::string settingsScene() {
    std::string yaml = "objects:\n"
                       "  - name: Main Camera\n    position: [0, 0, -10]\n"
                       "    components: [{type: Camera, orthographicSize: 14}]\n"
                       "  - name: Analytics\n    components: [{type: DugmiciKomunikacija}]\n"
                       "  - name: Sound\n    components: [{type: Sound, click: Sound/Click}]\n"
                       "    children:\n"
                       "      - {name: Click, components: [{type: AudioSource, clip: "
                       "Sounds/click, playOnAwake: false}]}\n"
                       "  - name: HomeSound\n    components: [{type: AudioSource, clip: "
                       "Sounds/music_home, loop: true}]\n"
                       "  - name: Voices\n    children:\n";
    // These eight suffixes name the voice sources here, the dialog's prica fields below and the
    // sources read by voices(); the three lists have to stay the same.
    for (const char* v : {"11", "12", "21", "22", "31", "32", "41", "42"})
        yaml += std::string("      - {name: v") + v +
                ", components: [{type: AudioSource, playOnAwake: false}]}\n";
    yaml += "  - name: Knob\n    position: [0, 1, 2]\n"
            "  - name: Bar\n    components: [{type: UIRect, size: [1, 1]}, {type: Scrollbar}]\n"
            "  - name: Dialog\n    active: false\n    components:\n      - type: SettingMenu\n"
            "        buttonKomunikacija: Analytics\n        slider: Knob\n        voice: Sound\n"
            "        homeSound: HomeSound\n        volumeSlider: Bar\n"
            "        musicON: Dialog/mOn\n        musicOFF: Dialog/mOff\n"
            "        soundON: Dialog/sOn\n        soundOFF: Dialog/sOff\n";
    for (const char* v : {"11", "12", "21", "22", "31", "32", "41", "42"})
        yaml += std::string("        prica") + v + ": Voices/v" + v + "\n";
    // The four switch pictures are children of the dialog, as its paths above expect. Gasi starts
    // inactive so that the mixer is not silenced until a test activates it.
    yaml += "    children:\n      - {name: mOn}\n      - {name: mOff}\n      - {name: sOn}\n"
            "      - {name: sOff}\n"
            "  - name: Mixer\n    components: [{type: AudioMixer, mixerName: Master}]\n"
            "  - name: Gasi\n    active: false\n    components: [{type: GasiZvuk, mixer: Mixer}]\n"
            "  - name: Z\n    components: [{type: zainter, Zvuk: Voices/v11, Pesma: "
            "Sounds/settings_aria_1}]\n";
    return yaml;
}

// SetUp only checks that the scene can be used; no game exists until a test calls open() with its
// preferences. Tests then drive the dialog through menu() and read the outcome from the object
// states, the click count and the voice volumes.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override { HOME_SCENE_OR_SKIP(); }
    // Loads the small scene with the given preferences and opens the dialog. One frame runs before
    // the activation and one after it, so the other objects are up before the dialog appears and
    // the dialog has had a frame before the test looks at it.
    HomeGame& open(std::vector<std::pair<std::string, std::variant<int, std::string>>> prefs = {}) {
        auto o = hometest::homeOptions(std::move(prefs));
        o.scenes = {{"S", settingsScene()}};
        game_ = std::make_unique<HomeGame>(o);
        game_->load("S");
        game_->frame();
        game_->object("Dialog").setActive(true);
        game_->frame();
        return *game_;
    }
    HomeGame& g() { return *game_; }
    game::SettingMenu& menu() { return g().component<game::SettingMenu>("Dialog"); }
    // Reads the object's own flag, whatever the state of its parents.
    bool active(const char* path) { return g().object(path).activeSelf(); }
    int clicks() { return g().component<engine::AudioSource>("Sound/Click").playCount(); }
    // The volumes come in the order of the suffixes, so one comparison with a vector of eight
    // checks all the voices.
    std::vector<float> voices() {
        std::vector<float> out;
        for (const char* v : {"11", "12", "21", "22", "31", "32", "41", "42"})
            out.push_back(g().component<engine::AudioSource>(std::string("Voices/v") + v).volume());
        return out;
    }
    std::unique_ptr<HomeGame> game_;
};

// An empty optional means that the key is not stored at all, which is a different case from a
// stored 0.
struct StoredCase {
    const char* name;
    std::optional<int> zvuk, sound;
    bool musicShown, soundShown;
};

class StoredSwitches : public SettingsDialog, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSwitches, ShowAsStoredWhenTheDialogOpens) {
    const auto& c = GetParam();
    std::vector<std::pair<std::string, std::variant<int, std::string>>> prefs;
    // A missing value is left out of the preferences, so the dialog really meets an absent key.
    if (c.zvuk)
        prefs.push_back({"zvuk", *c.zvuk});
    if (c.sound)
        prefs.push_back({"sound", *c.sound});
    open(prefs);
    EXPECT_EQ(active("Dialog/mOn"), c.musicShown);
    EXPECT_EQ(active("Dialog/mOff"), !c.musicShown);
    // The home music is switched as a whole object, together with the music picture.
    EXPECT_EQ(active("HomeSound"), c.musicShown);
    EXPECT_EQ(active("Dialog/sOn"), c.soundShown);
    EXPECT_EQ(active("Dialog/sOff"), !c.soundShown);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredSwitches,
                         ::testing::Values(StoredCase{"Missing", {}, {}, false, false},
                                           StoredCase{"On", 1, 1, true, true},
                                           StoredCase{"Off", 0, 0, false, false},
                                           // Only 1 shows on.
                                           StoredCase{"Odd", 7, 2, false, false}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(SettingsDialog, WithNoMusicStoredTheFirstPressTurnsItOn) {
    open();
    menu().MusicControl();
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 1);
    EXPECT_TRUE(active("Dialog/mOn"));
    EXPECT_TRUE(active("HomeSound"));
    // The object being active is not enough for music; its source has to be enabled as well.
    EXPECT_TRUE(g().component<engine::AudioSource>("HomeSound").enabled());
    menu().MusicControl();
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 0);
    EXPECT_FALSE(active("HomeSound"));
}

// The toggle and the display read an odd value differently: 7 is shown as off when the dialog
// opens, yet a press treats it as on and stores 0.
TEST_F(SettingsDialog, AnOddMusicValueCountsAsOnForTheToggle) {
    open({{"zvuk", 7}});
    menu().MusicControl();
    EXPECT_EQ(g().prefs().getInt("zvuk", -1), 0);
}

TEST_F(SettingsDialog, WithNoSoundStoredTheFirstPressTurnsItOnSilently) {
    open();
    menu().SoundControl();
    EXPECT_EQ(g().prefs().getInt("sound", -1), 1);
    EXPECT_TRUE(active("Dialog/sOn"));
    // Each voice is set to exactly 0.9, not to full volume.
    EXPECT_EQ(voices(), std::vector<float>(8, 0.9f));
    // The click follows the state before the press. Sound was off, so the press that turns it on
    // is silent.
    EXPECT_EQ(clicks(), 0);
}

TEST_F(SettingsDialog, SwitchingSoundOffPlaysTheClickAndMutesTheVoices) {
    open({{"sound", 1}});
    menu().SoundControl();
    // Here sound was on before the press, so the click is still played although the press turns
    // sound off.
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(g().prefs().getInt("sound", -1), 0);
    EXPECT_EQ(voices(), std::vector<float>(8, 0.0f));
    EXPECT_TRUE(active("Dialog/sOff"));
}

TEST_F(SettingsDialog, BothSwitchesReportTheirLabels) {
    open({{"sound", 1}, {"zvuk", 1}});
    menu().MusicControl();
    menu().SoundControl();
    // The whole list is compared, so the order matters and a further report would fail the test.
    EXPECT_EQ(g().labels(),
              (std::vector<std::string>{"settingmenu***dugmeMusic", "settingmenu***dugmeSound"}));
}

TEST_F(SettingsDialog, TheKnobStandsAtTheVolumeAndFollowsTheSlider) {
    open();
    // The knob is placed when the dialog opens, so the volume is changed while it is closed and
    // the dialog then opened again.
    g().object("Dialog").setActive(false);
    engine::AudioListener::setMasterVolume(g().rt(), 0.5f);
    g().object("Dialog").setActive(true);
    g().frame();
    // The knob's x is the volume plus 1.8: 0.5 gives 2.3, and 0.25 further down gives 2.05. Its
    // height stays as the scene set it.
    EXPECT_FLOAT_EQ(g().object("Knob").position().x, 2.3f);
    EXPECT_FLOAT_EQ(g().object("Knob").position().y, 1);
    EXPECT_FLOAT_EQ(g().component<engine::Scrollbar>("Bar").value(), 0.5f);
    // No frame runs after this, so the volume and the knob have to follow within the call itself.
    g().component<engine::Scrollbar>("Bar").setValue(0.25f);
    EXPECT_FLOAT_EQ(engine::AudioListener::masterVolume(g().rt()), 0.25f);
    EXPECT_FLOAT_EQ(g().object("Knob").position().x, 2.05f);
    EXPECT_TRUE(g().logHas("Volume:0.25"));
}

TEST_F(SettingsDialog, ClosingPlaysTheClickAndHidesTheDialog) {
    open({{"sound", 1}});
    menu().CloseDialog();
    EXPECT_FALSE(active("Dialog"));
    EXPECT_EQ(clicks(), 1);
}

TEST_F(SettingsDialog, TheMixerSilencerMutesTheMixerForTheRun) {
    open();
    g().object("Gasi").setActive(true);
    g().frame();
    auto& mixer = g().component<engine::AudioMixer>("Mixer");
    // The value is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(mixer.getFloat("MasterVolume").has_value());
    EXPECT_FLOAT_EQ(*mixer.getFloat("MasterVolume"), -80);
}

TEST_F(SettingsDialog, TheClipPlayerPlaysItsClipFromTheStart) {
    open();
    // The source v11 has no clip in the scene, so what it plays must come from Z's own Pesma
    // field.
    g().component<game::zainter>("Z").ZaKlike();
    auto& v = g().component<engine::AudioSource>("Voices/v11");
    EXPECT_TRUE(v.isPlaying());
    EXPECT_EQ(v.lastPlayedClip(), "settings_aria_1");
    // No frame has run since the start, so the position is still exactly zero.
    EXPECT_EQ(v.time(), 0);
}

// ---- In the home scene -----------------------------------------------------------------------

TEST_F(SettingsDialog, OnTheHomeSceneTheRightHandSwitchesFollowTheDialog) {
    // This test builds its own game from the real home scene. The fixture's game_ stays empty
    // here, so g() and the helpers that use it must not be called.
    HomeGame home(hometest::homeOptions());
    home.load("ScenaMain");
    home.frame();
    home.object("Canvas/SettingsDialog").setActive(true);
    home.frame();
    auto& dialog = home.component<game::SettingMenu>("Canvas/SettingsDialog");
    // One press each leads to off, so the home options start with both switched on.
    dialog.MusicControl();
    dialog.SoundControl();
    EXPECT_TRUE(home.object("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicOFF").activeSelf());
    EXPECT_FALSE(home.object("Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicON").activeSelf());
    EXPECT_TRUE(home.object("Canvas/Buttons/DugmiciDesno/btnSound/btnSoundOFF").activeSelf());
    EXPECT_FALSE(home.object("HomeSound").activeSelf());
}

TEST_F(SettingsDialog, SoundSwitchedOnAfterAQuietStartLetsTheFourthCharacterBeHeard) {
    HomeGame home(hometest::homeOptions({{"sound", 0}}));
    home.load("ScenaMain");
    home.frame();
    // The path lacks the number, which is added below: "Button1" to "Button4".
    const std::string button = "Characters/Holder/ScrollRect/Holder/Button";
    // Silenced at the scene's start.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ(home.component<engine::AudioSource>(button + std::to_string(i)).volume(), 0)
            << i;
    home.object("Canvas/SettingsDialog").setActive(true);
    home.frame();
    // Turning sound on has to lift the volume of the characters' own sources again; otherwise the
    // introduction would play but stay at zero.
    home.component<game::SettingMenu>("Canvas/SettingsDialog").SoundControl();
    home.component<game::Sound>("Sound").PlayIntroduceCharacter4();
    auto& fourth = home.component<engine::AudioSource>(button + "4");
    EXPECT_TRUE(fourth.isPlaying());
    // Playing alone would not prove that it can be heard, so the volume is checked too.
    EXPECT_GT(fourth.volume(), 0.5f);
}

// The settings' knob travels one unit (x 1.8 to 2.8); the player sees and uses a track almost
// three times as long (66 dp on a 720 x 1280 phone at 320 dpi): a tap puts its knob where the
// finger lands, in a drag the knob follows the finger.
TEST_F(SettingsDialog, OnTheHomeSceneTheVolumeFollowsADragOverALongTrackAndATapOnTheTrack) {
    HomeGame home(hometest::homeOptions());
    home.load("ScenaMain");
    home.frame();
    home.object("Canvas/SettingsDialog").setActive(true);
    home.frame();
    const auto ends =
        home.component<engine::UIRect>("Canvas/SettingsDialog/StazaSlika").worldCorners();
    const float from = ends[0].x, length = ends[2].x - ends[0].x;
    ASSERT_GT(length, 2.5f) << "the track is long enough for a finger";
    // Turns a share of the track into a world x: 0 is the left end, 1 the right end, and values
    // outside that range lie beside the track.
    const auto on = [&](float share) { return from + share * length; };
    const auto at = [&](float x) { return home.screenPointOfWorld({x, -2.15f, 0}); };
    const auto volume = [&] { return engine::AudioListener::masterVolume(home.rt()); };
    // Two knobs are followed: this one moves over the short one-unit range, while seen() below
    // reads the picture on the long track.
    const auto knob = [&] { return home.object("Canvas/SettingsDialog/Rucica").position().x; };
    const auto seen = [&] { return home.object("Canvas/SettingsDialog/RucicaSlika").position().x; };
    struct Step {
        const char* what;
        float from, to; // the finger, as shares of the track (below 0: left of it); equal: a tap
        float volume;
    };
    // The steps build on each other, as each starts from the volume the last one left. A tap sets
    // the volume to its place, limited to 0 to 1. A drag adds the distance moved, wherever it
    // began: from 0.75, moving from 0.1 to -0.05 takes off 0.15 and gives 0.6. The next drag adds
    // 2.05 and stops at 1.
    const Step steps[] = {
        {"tap the middle of the track", 0.5f, 0.5f, 0.5f},
        {"tap left of the track", -0.08f, -0.08f, 0.0f},
        {"tap the right end", 1.0f, 1.0f, 1.0f},
        {"tap a quarter along", 0.25f, 0.25f, 0.25f},
        {"drag the knob half the track to the right", 0.25f, 0.75f, 0.75f},
        {"drag a little to the left, from anywhere on the control", 0.1f, -0.05f, 0.6f},
        {"drag far past the end", -0.05f, 2.0f, 1.0f},
        {"drag far to the left", 1.1f, -1.5f, 0.0f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.from == s.to)
            home.tap(at(on(s.from)));
        else
            home.drag(at(on(s.from)), at(on(s.to)), 10);
        home.frame();
        // The volume may miss the finger's place slightly, but both knobs are held closely to the
        // volume actually reached.
        EXPECT_NEAR(volume(), s.volume, 0.03f);
        EXPECT_NEAR(knob(), volume() + 1.8f, 1e-4f) << "the settings' knob stands at volume + 1.8";
        EXPECT_NEAR(seen(), on(volume()), 1e-3f) << "the knob the player sees stands on the track";
    }
    EXPECT_TRUE(home.logHas("Volume:0.5"));
}

} // namespace
