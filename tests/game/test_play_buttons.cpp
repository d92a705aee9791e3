// The play scene's collider buttons on the real scene, touched as a player touches them: the
// dispatch table's rows (labels, interstitials, banner order, guards), the permission flows of
// the photo shoots, the back key, the way home and the dialogs' colliders.

#include "core/GameSettings.h"
#include "dressup/ButtonManager.h"
#include "dressup/MenjajTeksturu.h"
#include "dressup/PromeniPozadinu.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/BackgroundWork.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "game_run.h"
#include "home/GlavnaBiranje.h"
#include "play_fixture.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>

namespace {

using game::ButtonManager;
using Lines = std::vector<std::string>;

// The paths end in a slash so that a child's name can be appended directly; code that needs the
// parent itself cuts the slash off or spells the path out.
const std::string kLeft = "MainScena/Buttons/DugmiciDesno/";
const std::string kRight = "MainScena/Buttons/btnDesno/";
const std::string kPanel = "MainScena/Buttons/btnDesno/ostliHolder/";

// Stores both switches as 1, since a missing key reads as off. The character index counts from 0,
// so 3 is the one touched as Scena4/Character4.
playtest::PlayOptions withSound(int character = 0) {
    playtest::PlayOptions o;
    o.prefs = {{"sound", 1}, {"zvuk", 1}};
    o.character = character;
    return o;
}

class PlayButtons : public ::testing::Test {
public:
    void SetUp() override { REQUIRE_BUILT_CONTENT(); }
    void open(playtest::PlayOptions o = withSound()) {
        game.emplace(std::move(o));
        g().load("ScenaPlay");
        g().seconds(1.5); // the opening scroll has run
    }
    playtest::PlayGame& g() { return *game; }
    ButtonManager& bm() { return g().component<ButtonManager>("ButtonManager"); }
    bool active(const std::string& path) { return g().object(path).activeSelf(); }
    // The side panel slid in, or the music, sound and about buttons slid out.
    void sidePanel() {
        g().tapObject(kRight + "btnMenu");
        g().seconds(0.4);
        EXPECT_TRUE(g().component<engine::Animator>(kRight + "ostliHolder").isInState("show"))
            << "one touch slides the side panel in";
    }
    void slideOut() {
        g().tapObject(kLeft + "btnSettings");
        g().seconds(0.4);
    }
    std::size_t labelCount() { return g().labels().size(); }
    Lines labelsSince(std::size_t n) {
        const auto all = g().labels();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
    }
    // The last `n` labels, or all of them when fewer were sent (the comparison then shows it).
    Lines lastLabels(std::size_t n) {
        const std::size_t all = labelCount();
        return labelsSince(all > n ? all - n : 0);
    }
    // Host calls since call number `from` other than analytics, banners and interstitials, as
    // "Method arg arg".
    Lines sentSince(std::size_t from) {
        Lines out;
        for (std::size_t i = from; i < g().host().calls.size(); ++i) {
            const auto& c = g().host().calls[i];
            if (c.method == "callFlurry" || c.method == "ShowBanner" || c.method == "HideBanner" ||
                c.method == "Eclipse_Reklame")
                continue;
            std::string line = c.method;
            for (const auto& a : c.args)
                if (const auto* text = std::get_if<std::string>(&a))
                    line += " " + *text;
            out.push_back(line);
        }
        return out;
    }
    // How often each audio source of the scene has started a clip.
    std::map<const engine::AudioSource*, int> soundStarts() {
        std::map<const engine::AudioSource*, int> out;
        for (engine::GameObject* root : g().rt().scenes().activeScene()->roots())
            for (const auto* source : root->getComponentsInChildren<engine::AudioSource>(true))
                out[source] = source->playCount();
        return out;
    }
    // The sounds started since `before`, by their files below Resources ("Sounds/click").
    Lines soundsSince(const std::map<const engine::AudioSource*, int>& before) {
        Lines out;
        for (const auto& [source, starts] : soundStarts()) {
            const auto at = before.find(source);
            if (starts > (at == before.end() ? 0 : at->second) && source->clip) {
                const std::filesystem::path file = source->clip->file();
                out.push_back(file.parent_path().filename().string() + "/" + file.stem().string());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The picture file the background shows, below Resources ("Pozadine/3/pozadina.png").
    std::string backgroundPicture() {
        const auto& sprite = g().component<engine::SpriteRenderer>("MainScena/Background").sprite;
        if (!sprite || !sprite->texture())
            return "";
        const std::string file = sprite->texture()->file().generic_string();
        const auto at = file.rfind("/Resources/");
        return at == std::string::npos ? file : file.substr(at + 11);
    }
    // Host calls about ads since call number `from`.
    Lines adsSince(std::size_t from) {
        Lines out;
        for (std::size_t i = from; i < g().host().calls.size(); ++i) {
            const auto& c = g().host().calls[i];
            if (c.method == "ShowBanner" || c.method == "HideBanner")
                out.push_back(c.method);
            else if (c.method == "Eclipse_Reklame")
                out.push_back(std::get<std::string>(c.args.at(0)));
        }
        return out;
    }
    int enabledColliders(const std::string& path) {
        int n = 0;
        for (auto* c : g().object(path).getComponentsInChildren<engine::BoxCollider>(true))
            n += c->enabled();
        return n;
    }
    std::optional<playtest::PlayGame> game;
};

// ---- The dispatch table
// ----------------------------------------------------------------------------

TEST_F(PlayButtons, EveryRowAnswersATouchWithItsLabelsAdsAndScreens) {
    struct Row {
        const char* what;
        std::function<void(PlayButtons&)> before;
        std::string touch;
        Lines labels;
        Lines ads; // banner calls and interstitial placements, in order
        std::vector<std::pair<std::string, bool>> activeAfter;
        Lines sounds = {};           // the sounds the touch starts
        Lines sent = {};             // the other host calls
        std::string background = {}; // the picture the background shows after, "" unchecked
        std::vector<std::pair<std::string, engine::Vec3>> places = {};
    };
    auto none = [](PlayButtons&) {};
    auto panel = [](PlayButtons& t) { t.sidePanel(); };
    // On background 3 (the default shows at start), the side panel shown or not.
    auto onBackground3 = [](PlayButtons& t) {
        t.g().component<game::PromeniPozadinu>("MainScena/Background").SetBackground(3);
    };
    auto panelOnBackground3 = [](PlayButtons& t) {
        t.sidePanel();
        t.g().component<game::PromeniPozadinu>("MainScena/Background").SetBackground(3);
    };
    // The music switched off, its source switched off as well (as a silenced scene keeps it).
    auto musicOff = [](PlayButtons& t) {
        t.slideOut();
        t.g().tapObject(kLeft + "btnMusic/btnMusicON");
        t.g().component<engine::AudioSource>("BackMusic").setEnabled(false);
    };
    const std::string share = game::GameSettings::current().shareLink();
    const std::string click = "Sounds/click";
    const engine::Vec3 buttonsHome{0, -25, -3}, buttonsAway{0, 40, 0};
    auto chooser = [](PlayButtons& t) { t.g().tapObject(kLeft + "btnKamera"); };
    auto slide = [](PlayButtons& t) { t.slideOut(); };
    const Row rows[] = {
        {"menu", none, kRight + "btnMenu", {"Scenaplay***btnMenu"}, {}, {}, {click}},
        {"background reset, panel hidden",
         onBackground3,
         kPanel + "btnPozadina",
         {},
         {},
         {},
         {},
         {},
         "Pozadine/3/pozadina.png"},
        {"background reset, panel shown",
         panelOnBackground3,
         kPanel + "btnPozadina",
         {"Scenaplay***btnPozadina"},
         {},
         {},
         {click},
         {},
         "Pozadine/0/pozadina.png"},
        {"save",
         none,
         kLeft + "btnSave",
         {"Scenaplay***btnSave"},
         {"Save!", "ShowBanner"},
         {{"ZadnjiEkran", true}},
         {"Sounds/camera_shutter", click}}, // the final screen's shutter at once
        {"finish",
         none,
         kRight + "btnFinish",
         {"Scenaplay***btnSave"},
         {"ShowBanner", "GameOver_A"},
         {{"ZadnjiEkran", true}},
         {"Sounds/camera_shutter", click}}, // the final screen's shutter at once
        {"camera opens the chooser",
         none,
         kLeft + "btnKamera",
         {"Scenaplay***btnKamera"},
         {},
         {{"MenuChoose", true}, {"Canvas/Panel", false}},
         {click},
         {},
         "",
         {{"MainScena/Buttons", buttonsAway}}},
        {"taking a photo before the camera is allowed only asks for it",
         chooser,
         "MenuChoose/btnTakePhoto",
         {},
         {},
         {{"MenuChoose", true}, {"MenuSlikanje", false}},
         {},
         {"HasCameraaPremission", "RequestCameraPremission"}},
        {"closing the chooser",
         chooser,
         "MenuChoose/btnCloseMenuChoose",
         {"Scenaplay***dugmeCloseMenuChoose"},
         {},
         {{"MenuChoose", false}, {"Canvas/Panel", true}},
         {click},
         {},
         "",
         {{"MainScena/Buttons", buttonsHome}}},
        {"the character", none, "Scena1/Character1", {"Scenaplay***Character1"}, {}, {}},
        {"background 3",
         panel,
         kPanel + "btnPoz3",
         {"ScenaBiranje***btnPoz3"},
         {},
         {},
         {click},
         {},
         "Pozadine/3/pozadina.png"},
        {"background 6",
         panel,
         kPanel + "btnPoz6",
         {"ScenaBiranje***btnPoz6"},
         {},
         {},
         {click},
         {},
         "Pozadine/6/pozadina.png"},
        {"rate",
         panel,
         kPanel + "btnRate",
         {"ScenaPlay***btnRateUs", "Scenaplay***btnRate"},
         {},
         {},
         {click}},
        {"share",
         panel,
         kPanel + "btnShareGame",
         {"Scenaplay***btnShareGame"},
         {},
         {},
         {click},
         {"Share " + share}},
        {"settings", none, kLeft + "btnSettings", {}, {}, {}, {click}},
        {"music off",
         slide,
         kLeft + "btnMusic/btnMusicON",
         {"ScenaBiranje***btnMusicON"},
         {},
         {{kLeft + "btnMusic/btnMusicOFF", true}, {"BackMusic", false}},
         {click}},
        {"music on again, its source switched back on",
         musicOff,
         kLeft + "btnMusic/btnMusicOFF",
         {},
         {},
         {{kLeft + "btnMusic/btnMusicON", true}, {"BackMusic", true}},
         {"Sounds/click", "Sounds/music_play"}},
        {"sound off",
         slide,
         kLeft + "btnSound/btnSoundON",
         {"ScenaBiranje***btnSoundON"},
         {},
         {{kLeft + "btnSound/btnSoundOFF", true}},
         {click}},
        {"about",
         slide,
         kLeft + "btnAbout",
         {"ScenaBiranje***btnAbout"},
         {"HideBanner"},
         {{"AboutDialog", true}},
         {click}},
        {"more games",
         none,
         kRight + "btnMoreGames",
         {"ScenaBiranje***btnMoreGame"},
         {"HideBanner"},
         {{"MoreGames", true},
          {"MainScena/Buttons", false},
          {"Canvas/Panel/ScrollViewElementi", false}},
         {click}},
        {"shuffle", none, kRight + "btnShuffle", {}, {}, {}, {"Sounds/shuffle"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        open();
        row.before(*this);
        const std::size_t labels = labelCount();
        const std::size_t calls = g().host().calls.size();
        const auto sounds = soundStarts();
        g().tapObject(row.touch);
        EXPECT_EQ(labelsSince(labels), row.labels);
        EXPECT_EQ(adsSince(calls), row.ads);
        for (const auto& [path, on] : row.activeAfter)
            EXPECT_EQ(active(path), on) << path;
        EXPECT_EQ(soundsSince(sounds), row.sounds);
        EXPECT_EQ(sentSince(calls), row.sent);
        if (!row.background.empty()) {
            EXPECT_EQ(backgroundPicture(), row.background);
        }
        for (const auto& [path, place] : row.places)
            EXPECT_EQ(g().object(path).localPosition(), place) << path;
    }
}

TEST_F(PlayButtons, TheFourthCharacterReportsAsTheThird) {
    open(withSound(3));
    g().tapObject("Scena4/Character4");
    EXPECT_EQ(lastLabels(1), Lines{"Scenaplay***Character3"});
}

TEST_F(PlayButtons, TheOffFacesOfTheSwitchesToggleWithoutALabel) {
    open();
    slideOut();
    // Both switches start on through withSound(), so they are turned off first to bring up their
    // OFF faces. The ON faces do send labels, which is why the count is taken after these two
    // touches.
    g().tapObject(kLeft + "btnMusic/btnMusicON");
    g().tapObject(kLeft + "btnSound/btnSoundON");
    const std::size_t labels = labelCount();
    g().tapObject(kLeft + "btnMusic/btnMusicOFF");
    g().tapObject(kLeft + "btnSound/btnSoundOFF");
    EXPECT_EQ(labelsSince(labels), Lines{});
    // Each key has gone from 1 to 0 and back to 1, which shows that the touches worked although
    // they sent no label.
    EXPECT_EQ(g().prefs().getInt("zvuk"), 1);
    EXPECT_EQ(g().prefs().getInt("sound"), 1);
    EXPECT_TRUE(active("BackMusic"));
    EXPECT_TRUE(active(kLeft + "btnMusic/btnMusicON"));
}

TEST_F(PlayButtons, ATouchThatADialogsDarkLayerTakesDoesNothing) {
    open();
    slideOut();
    g().tapObject(kLeft + "btnAbout");
    const std::size_t labels = labelCount();
    // The save button lies behind the dialog's darkening layer.
    g().tapObject(kLeft + "btnSave");
    EXPECT_EQ(labelsSince(labels), Lines{});
    // `rez` holds the name of what the touch hit. Checking it shows that the dark layer took the
    // touch; without it, a touch that missed everything would pass as well.
    EXPECT_EQ(bm().rez, "Zatamni");
    EXPECT_FALSE(active("ZadnjiEkran"));
}

TEST_F(PlayButtons, ATouchPressesTheButtonAndClicksAtOnce) {
    open();
    g().tapObject(kRight + "btnMenu");
    // Checked straight after the touch with no further time run. The two sides use different
    // clips: "DugmeAnim" for the menu button on the right, "Dugme" for the home button on the
    // left.
    EXPECT_TRUE(g().component<engine::Animation>(kRight + "btnMenu").isPlaying("DugmeAnim"));
    g().tapObject(kLeft + "btnHome");
    EXPECT_TRUE(g().component<engine::Animation>(kLeft + "btnHome").isPlaying("Dugme"));
    EXPECT_TRUE(g().component<engine::AudioSource>("Voice/klik").isPlaying());
}

// ---- Permissions
// -----------------------------------------------------------------------------------

struct PermissionCase {
    const char* what;
    const char* button; // below MenuChoose
    const char* shoot;  // below MenuSlikanje
    std::set<std::string> deny, failing;
    bool withHost;
    bool opens;       // on the first touch, once the host's answer is in
    bool waits;       // the chooser says it waits for the host
    // Compared in order, and skipped when the game runs without a host.
    Lines firstCalls; // the permission calls of the first touch
};

// PlayButtons already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Permissions : public PlayButtons, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(Permissions, AFirstTouchAsksAndTheShootOpensAsSoonAsTheHostGrants) {
    const auto& c = GetParam();
    auto o = withSound();
    o.deny = c.deny;
    o.failing = c.failing;
    o.withHost = c.withHost;
    open(o);
    g().tapObject(kLeft + "btnKamera");
    const std::size_t calls = c.withHost ? g().host().calls.size() : 0;
    const std::size_t labels = labelCount();
    g().tapObject(std::string("MenuChoose/") + c.button);
    if (c.withHost) {
        Lines permission;
        for (const auto& m : g().methodsSince(calls))
            if (m.find("Premission") != std::string::npos)
                permission.push_back(m);
        EXPECT_EQ(permission, c.firstCalls);
    }
    g().frame(); // the host's answer arrives between frames
    EXPECT_EQ(active(std::string("MenuSlikanje/") + c.shoot), c.opens);
    EXPECT_EQ(active("MenuChoose"), !c.opens);
    const std::string label = std::string("Scenaplay***") + c.button;
    const Lines sent = labelsSince(labels);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), label), c.opens ? 1 : 0);
    // A host that asks the player: the chooser says it waits, but not for a host that answers
    // at once.
    EXPECT_FALSE(active("MenuChoose/Cekanje"));
    g().seconds(0.4);
    EXPECT_EQ(active("MenuChoose/Cekanje"), c.waits);
    // The camera and gallery flags never touch each other.
    if (std::string(c.button) == "btnTakePhoto")
        EXPECT_FALSE(ButtonManager::HasReadWritePremission);
    else
        EXPECT_FALSE(ButtonManager::hasCameraPremission);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, Permissions,
    ::testing::Values(
        PermissionCase{"CameraGrantedByCallback",
                       "btnTakePhoto",
                       "Slikanje",
                       {},
                       {},
                       true,
                       true,
                       false,
                       Lines{"HasCameraaPremission", "RequestCameraPremission"}},
        PermissionCase{"CameraRefused",
                       "btnTakePhoto",
                       "Slikanje",
                       {"camera"},
                       {},
                       true,
                       false,
                       true,
                       Lines{"HasCameraaPremission", "RequestCameraPremission"}},
        PermissionCase{"CameraRequestFails",
                       "btnTakePhoto",
                       "Slikanje",
                       {},
                       {"RequestCameraPremission"},
                       true,
                       false,
                       false,
                       Lines{"HasCameraaPremission", "RequestCameraPremission"}},
        PermissionCase{"CameraQueryFails",
                       "btnTakePhoto",
                       "Slikanje",
                       {},
                       {"HasCameraaPremission"},
                       true,
                       false,
                       false,
                       Lines{"HasCameraaPremission"}},
        PermissionCase{
            "CameraWithoutHost", "btnTakePhoto", "Slikanje", {}, {}, false, false, false, Lines{}},
        PermissionCase{"GalleryGrantedByCallback",
                       "btnLoadPhoto",
                       "UcitajSliku",
                       {},
                       {},
                       true,
                       true,
                       false,
                       Lines{"HasReadWritePremission", "RequestReadWritePremission"}},
        PermissionCase{"GalleryRefused",
                       "btnLoadPhoto",
                       "UcitajSliku",
                       {"storage"},
                       {},
                       true,
                       false,
                       true,
                       Lines{"HasReadWritePremission", "RequestReadWritePremission"}},
        PermissionCase{"GalleryRequestFails",
                       "btnLoadPhoto",
                       "UcitajSliku",
                       {},
                       {"RequestReadWritePremission"},
                       true,
                       false,
                       false,
                       Lines{"HasReadWritePremission", "RequestReadWritePremission"}}),
    [](const auto& param) { return std::string(param.param.what); });

// A host that asks the player grants later: the shoot the waiting chooser asked for opens then,
// the other source or a closed chooser opens nothing, and the waiting line goes with the chooser.
TEST_F(PlayButtons, ALateGrantOpensTheShootTheWaitingChooserAskedFor) {
    struct Case {
        const char* what;
        std::function<void(PlayButtons&)> meanwhile;
        const char* callback;
        bool opens;
        bool stillWaits; // the chooser still says it waits
    };
    const Case cases[] = {
        {"camera granted", [](PlayButtons&) {}, "GivePremissionToCameraFromAS", true, false},
        {"the gallery granted instead", [](PlayButtons&) {}, "GivePremissionRWToCameraFromAS",
         false, true},
        {"chooser closed first",
         [](PlayButtons& t) { t.g().tapObject("MenuChoose/btnCloseMenuChoose"); },
         "GivePremissionToCameraFromAS", false, false},
        {"chooser left by the back key, then opened again",
         [](PlayButtons& t) {
             t.g().back();
             t.g().tapObject(kLeft + "btnKamera");
             EXPECT_FALSE(t.active("MenuChoose/Cekanje"));
         },
         "GivePremissionToCameraFromAS", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = withSound();
        o.deny = {"camera", "storage"}; // the host answers nothing: it is asking the player
        open(o);
        g().tapObject(kLeft + "btnKamera");
        g().tapObject("MenuChoose/btnTakePhoto");
        g().seconds(0.5);
        ASSERT_TRUE(active("MenuChoose/Cekanje"));
        c.meanwhile(*this);
        g().rt().postMessage("ButtonManager", c.callback);
        g().frame();
        EXPECT_EQ(active("MenuSlikanje/Slikanje"), c.opens);
        EXPECT_FALSE(active("MenuSlikanje/UcitajSliku"));
        EXPECT_EQ(active("MenuChoose/Cekanje") && active("MenuChoose"), c.stillWaits);
        if (c.opens) {
            EXPECT_EQ(g().labels().back(), "Scenaplay***btnTakePhoto");
        }
    }
}

TEST_F(PlayButtons, AFailingPermissionRequestIsLoggedAndClearsTheFlag) {
    auto o = withSound();
    o.failing = {"RequestCameraPremission"};
    open(o);
    g().tapObject(kLeft + "btnKamera");
    g().tapObject("MenuChoose/btnTakePhoto");
    // The failed call ends in the same state as a refusal: the flag is false, and the player is
    // still at the chooser and can try again.
    EXPECT_TRUE(g().logHas("hasCameraPremission: false"));
    EXPECT_FALSE(ButtonManager::hasCameraPremission);
    EXPECT_TRUE(active("MenuChoose"));
}

// ---- Back key and the way home
// -------------------------------------------------------------------------

TEST_F(PlayButtons, TheBackKeyClosesTheFirstOpenScreenInItsOrder) {
    struct Case {
        const char* what;
        std::function<void(PlayButtons&)> openIt;
        std::vector<std::pair<std::string, bool>> activeAfter;
        Lines ads;
    };
    const Case cases[] = {
        {"chooser",
         [](PlayButtons& t) { t.g().tapObject(kLeft + "btnKamera"); },
         {{"MenuChoose", false}, {"Canvas/Panel", true}},
         {}},
        {"more games",
         [](PlayButtons& t) { t.g().tapObject(kRight + "btnMoreGames"); },
         {{"MoreGames", false},
          {"MainScena/Buttons", true},
          {"Canvas/Panel/ScrollViewElementi", true}},
         {"ShowBanner"}},
        {"about",
         [](PlayButtons& t) {
             t.slideOut();
             t.g().tapObject(kLeft + "btnAbout");
         },
         {{"AboutDialog", false}},
         {"ShowBanner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        c.openIt(*this);
        // Taken once the screen is open, so the HideBanner from opening more games or about isn't
        // counted, just the ShowBanner that closing brings.
        const std::size_t calls = g().host().calls.size();
        g().back();
        for (const auto& [path, on] : c.activeAfter)
            EXPECT_EQ(active(path), on) << path;
        EXPECT_EQ(adsSince(calls), c.ads);
        // The row of buttons must be back at its resting place, not merely active.
        EXPECT_EQ(g().object("MainScena/Buttons").localPosition(), (engine::Vec3{0, -25, -3}));
        // Leaving the scene takes one second after the back key. Still being in ScenaPlay after
        // two shows that the key was used up by closing the screen and didn't also start the way
        // home.
        g().seconds(2);
        EXPECT_EQ(g().scene(), "ScenaPlay");
    }
}

TEST_F(PlayButtons, WithTheFinalScreenOrAShootUpTheBackKeyIsTheirsAndNoTouchIsTested) {
    for (const char* screen : {"ZadnjiEkran", "MenuSlikanje"}) {
        SCOPED_TRACE(screen);
        open();
        // Switched on directly, without the button that normally leads there, so no label or ad
        // from opening it gets in the way.
        g().object(screen).setActive(true);
        const std::size_t labels = labelCount();
        // The back key and a release on the menu button in the same frame.
        g().press(g().screenPointOf(kRight + "btnMenu"));
        // The back key goes down between the press and the release, and a single frame then
        // handles what is queued, so both inputs compete in the same update.
        g().rt().input().pressBack();
        g().releaseAt(g().screenPointOf(kRight + "btnMenu"));
        g().rt().input().releaseBack();
        g().frame();
        EXPECT_EQ(labelsSince(labels), Lines{});
        // The final screen answers the release itself (its Reset); the shoots' menu, with no
        // shoot open in it, stays.
        EXPECT_EQ(active(screen), std::string(screen) != "ZadnjiEkran");
        // Longer than the one second that leaving takes, so a way home started by mistake would
        // show up as a different scene.
        g().seconds(1.5);
        EXPECT_EQ(g().scene(), "ScenaPlay");
    }
}

TEST_F(PlayButtons, HomeAndTheBackKeyLeaveThroughLoadingAfterOneSecond) {
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "home button" : "back key");
        open();
        game::GlavnaBiranje::loadingScene = "ScenaMain";
        // Sets buttonsDole to 1, so that the check for 0 after leaving has something to prove. The
        // counter is static and would otherwise carry over into the next scene.
        sidePanel();
        if (byButton)
            g().tapObject(kLeft + "btnHome");
        else
            g().back();
        // The two waits bracket the delay: at 0.9 s the play scene is still there, at 1.1 s
        // Loading has replaced it.
        g().seconds(0.9);
        EXPECT_EQ(g().scene(), "ScenaPlay");
        g().seconds(0.2);
        EXPECT_EQ(g().scene(), "Loading");
        EXPECT_EQ(ButtonManager::buttonsDole, 0);
        g().seconds(2.1);
        EXPECT_EQ(g().scene(), "ScenaMain");
    }
}

// The side panel's flag outlives the scene; the scene clears it as it starts, so a visit that
// began with the panel left out still slides it in at the first touch.
TEST_F(PlayButtons, EveryVisitStartsWithTheSidePanelIn) {
    open();
    sidePanel();
    ASSERT_EQ(ButtonManager::buttonsDole, 1);
    g().load("ScenaPlay");
    g().seconds(1.5);
    EXPECT_EQ(ButtonManager::buttonsDole, 0);
    sidePanel();
    EXPECT_EQ(ButtonManager::buttonsDole, 1);
}

// Every way out of more games ("<", its close button, the back key, the close event a scene or
// the host may send), at every moment after it opened (the frame after the tap, with the button
// still bouncing and no banner built yet, and later), puts the dressing screen back: the camera at
// rest with its size, the play buttons at rest (one touch slides the side panel in again), the
// element panel, the category row and the girl drawn, the banner; and she can be dressed again.
TEST_F(PlayButtons, EveryWayOutOfMoreGamesPutsTheDressingScreenBack) {
    for (const char* way :
         {"MoreGames/DugmeBack", "MoreGames/btnCloseMoreGames", "back", "close event"})
        for (double after : {0.0, 0.05, 0.5}) {
            SCOPED_TRACE(std::string(way) + " after " + std::to_string(after) + " s");
            open();
            sidePanel();
            g().tapObject(kRight + "btnMoreGames");
            ASSERT_TRUE(active("MoreGames"));
            EXPECT_FALSE(active("MainScena/Buttons"));
            EXPECT_FLOAT_EQ(engine::Camera::main(g().rt())->orthographicSize, 8.5f);
            g().seconds(after);
            auto& camera = g().object("Main Camera");
            camera.setLocalPosition({3, 4, -10});
            const std::size_t calls = g().host().calls.size();
            if (std::string(way) == "back")
                g().back();
            else if (std::string(way) == "close event")
                g().object("ButtonManager")
                    .sendMessage("CloseDialogEvent", std::string("MoreGames"));
            else
                g().tapObject(way);
            EXPECT_FALSE(active("MoreGames"));
            EXPECT_EQ(camera.localPosition(), (engine::Vec3{0, 0, -10}));
            EXPECT_FLOAT_EQ(engine::Camera::main(g().rt())->orthographicSize, 14);
            EXPECT_EQ(adsSince(calls), Lines{"ShowBanner"});
            for (const char* shown : {"MainScena/Buttons", "MainScena/Buttons/btnDesno",
                                      "Canvas/Panel", "Canvas/Panel/ScrollViewElementi", "Scena1"})
                EXPECT_TRUE(g().object(shown).activeInHierarchy()) << shown;
            EXPECT_EQ(g().object("MainScena/Buttons").localPosition(), (engine::Vec3{0, -25, -3}));
            // The buttons come back at rest, the side panel hidden: one touch slides it in again.
            EXPECT_EQ(ButtonManager::buttonsDole, 0);
            g().seconds(0.4);
            sidePanel();
            EXPECT_EQ(ButtonManager::buttonsDole, 1);
            EXPECT_TRUE(g().component<engine::Animator>(kRight + "ostliHolder").isInState("show"));
            // Dressing goes on: the third dress, drawn on her.
            g().tapObject("Canvas/Panel/Scroll View/CategoryHolder/Button1");
            g().tapObject("Canvas/Panel/ScrollViewElementi/Elementi/Button2");
            EXPECT_EQ(g().labels().back(), "Scenaplay***elem03");
            const auto& dress =
                *g().component<game::MenjajTeksturu>("Scena1/Character1").deloviHolder.at(0);
            EXPECT_EQ(dress.sprite, g().sprite("Odeca/Character1/Haljine/3"));
            bool drawn = false;
            for (const engine::Drawable& d : engine::collectDrawables(g().rt()))
                drawn = drawn ||
                        (d.object == &dress.gameObject() && d.texture == dress.sprite->texture());
            EXPECT_TRUE(drawn);
            g().seconds(2);
            EXPECT_EQ(g().scene(), "ScenaPlay");
        }
}

TEST_F(PlayButtons, ClosingMoreGamesOverTheFinalScreenBringsItsDialogBack) {
    open();
    g().object("ZadnjiEkran").setActive(true);
    g().object("ZadnjiEkran/Dialog").setActive(false);
    // The events are called directly because, with the final screen up, the play scene tests no
    // touches on its buttons.
    bm().ButtonClickEvent("btnMoreGames", false);
    bm().ButtonClickEvent("btnCloseMoreGames", false);
    EXPECT_TRUE(active("ZadnjiEkran/Dialog"));
}

// ---- Dialogs and the left column's colliders
// ----------------------------------------------------------

TEST_F(PlayButtons, DialogsSwitchTheLeftColumnsCollidersAThirdOfASecondLater) {
    // Three ways to close the same dialog, which must agree on the banner and on when the
    // colliders return.
    struct Case {
        const char* what;
        std::function<void(PlayButtons&)> close;
        Lines ads;
    };
    const Case cases[] = {
        {"close button",
         [](PlayButtons& t) { t.g().tapObject("AboutDialog/btnCloseAbout"); },
         {"ShowBanner"}},
        {"back key", [](PlayButtons& t) { t.g().back(); }, {"ShowBanner"}},
        {"close event",
         [](PlayButtons& t) { t.bm().CloseDialogEvent(&t.g().object("AboutDialog")); },
         {"ShowBanner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        // The reference count, read from the column at rest before anything opens. The trailing
        // slash is cut off because the path must name the column itself.
        const int all = enabledColliders(kLeft.substr(0, kLeft.size() - 1));
        slideOut();
        g().tapObject(kLeft + "btnAbout");
        EXPECT_EQ(enabledColliders("MainScena/Buttons/DugmiciDesno"), all);
        // Just past a third of a second. The check before it finds the colliders still on right
        // after the touch, this one finds them all off, so the switch is delayed and not
        // immediate.
        g().seconds(0.35);
        EXPECT_EQ(enabledColliders("MainScena/Buttons/DugmiciDesno"), 0);
        const std::size_t calls = g().host().calls.size();
        c.close(*this);
        EXPECT_FALSE(active("AboutDialog"));
        EXPECT_EQ(adsSince(calls), c.ads);
        // Again a bracket around the third of a second: at 0.25 s the colliders are still off, at
        // 0.35 s all are back.
        g().seconds(0.25);
        EXPECT_EQ(enabledColliders("MainScena/Buttons/DugmiciDesno"), 0);
        g().seconds(0.1);
        EXPECT_EQ(enabledColliders("MainScena/Buttons/DugmiciDesno"), all);
    }
}

TEST_F(PlayButtons, TheCloseEventBringsTheBannerBackOnlyForAboutAndMoreGames) {
    open();
    for (const char* dialog : {"AboutDialog", "MoreGames", "MenuChoose"}) {
        SCOPED_TRACE(dialog);
        g().object(dialog).setActive(true);
        const std::size_t calls = g().host().calls.size();
        const std::size_t labels = labelCount();
        // Bound in a scene with the dialog's path, as a message carries it.
        g().object("ButtonManager").sendMessage("CloseDialogEvent", std::string(dialog));
        EXPECT_FALSE(active(dialog));
        EXPECT_EQ(adsSince(calls),
                  std::string(dialog) == "MenuChoose" ? Lines{} : Lines{"ShowBanner"});
        // The label is the same for the three dialogs, whether or not the banner returns.
        EXPECT_EQ(labelsSince(labels), Lines{"ScenaBiranjeShop***Cancel"});
    }
}

// ---- Press animations, switches and links
// ------------------------------------------------------------------------

TEST_F(PlayButtons, PressAnimationsGoByTheObjectsName) {
    open();
    struct Case {
        const char* name;
        bool manji;
        const char* clip; // "" when nothing plays
        float speed;
    };
    const Case cases[] = {
        {"btnX", false, "DugmeAnim", 1},      {"btnelemX", false, "DugmeAnim", 0.75f},
        {"elemX", false, "DugmeAnim", 0.75f}, {"PlainX", false, "", 0},
        {"btnX", true, "Dugme", 1},           {"PlainX", true, "", 0}};
    // Object and component are looked up once, before the loop renames the object; the path no
    // longer matches after the first rename.
    auto& o = g().object(kLeft + "btnSave");
    auto& anim = g().component<engine::Animation>(kLeft + "btnSave");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.manji ? " small" : ""));
        // Without this the clip from the previous case could still be running and satisfy the
        // check, or spoil a case where nothing should play.
        anim.stop();
        o.setName(c.name);
        c.manji ? bm().AnimateButtonManji(&o) : bm().AnimateButton(&o);
        if (*c.clip) {
            EXPECT_TRUE(anim.isPlaying(c.clip));
            EXPECT_FLOAT_EQ(anim.state(c.clip)->speed, c.speed);
        } else {
            EXPECT_FALSE(anim.isPlaying());
        }
    }
}

TEST_F(PlayButtons, TheSwitchesReadAMissingKeyAsOff) {
    struct Case {
        const char* what;
        bool music;
        std::optional<int> stored;
        int after;
    };
    // Switching goes by whether the stored value is 0: a missing key counts as 0 and becomes 1,
    // while 1 and also 2 become 0.
    const Case cases[] = {{"music never stored", true, {}, 1},
                          {"music 2", true, 2, 0},
                          {"sound never stored", false, {}, 1},
                          {"sound 1", false, 1, 0},
                          {"sound 0", false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        playtest::PlayOptions o;
        // Leaves the key out altogether when the case has no value, which is different from
        // storing 0.
        if (c.stored)
            o.prefs = {{c.music ? "zvuk" : "sound", *c.stored}};
        open(o);
        c.music ? bm().MusicControl() : bm().SoundControl();
        EXPECT_EQ(g().prefs().getInt(c.music ? "zvuk" : "sound"), c.after);
        EXPECT_EQ(c.music ? bm().music : bm().sound, c.after == 1);
        if (c.music) {
            EXPECT_EQ(active("BackMusic"), c.after == 1);
            // The log shows the value read before the switch, so a missing key appears as
            // "#zvukTmp0" and a stored 2 as "#zvukTmp2".
            EXPECT_TRUE(g().logHas("#zvukTmp" + std::to_string(c.stored.value_or(0))));
        }
    }
}

TEST_F(PlayButtons, TheLinksOpenTheirPagesAndLabelThemAndAFailedSiteSendsNoLabel) {
    open();
    bm().btnSite();
    bm().btnPrivacyPolicy();
    bm().btnGooglePlay();
    bm().btnFacebook();
    bm().btnRateUs();
    EXPECT_EQ(g().links().opened, (Lines{game::GlavnaBiranje::linkSite, game::GlavnaBiranje::linkPP,
                                         bm().linkGooglePlay, bm().linkRateUs}));
    EXPECT_EQ(lastLabels(5),
              (Lines{"about***linkSite", "about***linkPrivacyPolicy", "about***linkGooglePlay",
                     "about***linkFacebook", "ScenaPlay***btnRateUs"}));
    EXPECT_EQ(g().hostCalls("OpenFacebook"), 1);

    auto o = withSound();
    o.refuseLinks = true;
    open(o);
    const std::size_t labels = labelCount();
    bm().btnSite();
    bm().btnPrivacyPolicy();
    EXPECT_TRUE(g().logHas("Greska prilikom otvaranja sajta"));
    EXPECT_EQ(labelsSince(labels), Lines{"about***linkPrivacyPolicy"});
}

TEST_F(PlayButtons, TheAboutDialogsLinkButtonsOpenTheirPages) {
    open();
    slideOut();
    g().tapObject(kLeft + "btnAbout");
    for (const char* b : {"btnSajt", "btnPrivatnost", "btnDrugeIgre", "btnDrustvo"})
        g().tapObject(std::string("AboutDialog/Linkovi/") + b);
    EXPECT_EQ(g().links().opened, (Lines{game::GlavnaBiranje::linkSite, game::GlavnaBiranje::linkPP,
                                         bm().linkGooglePlay}));
    EXPECT_EQ(g().hostCalls("OpenFacebook"), 1);
    EXPECT_EQ(lastLabels(4), (Lines{"about***linkSite", "about***linkPrivacyPolicy",
                                    "about***linkGooglePlay", "about***linkFacebook"}));
    EXPECT_TRUE(active("AboutDialog"));
}

TEST_F(PlayButtons, TheMoreGamesButtonSparklesUntilOpenedThenOnlyEveryTwentySeconds) {
    open(); // 1.5 s in
    auto& particles = g().component<engine::ParticleSystem>(kRight + "btnMoreGames");
    auto& holder = g().component<engine::Animation>(kRight + "btnMoreGames/holder");
    g().seconds(0.6);
    EXPECT_TRUE(particles.isPlaying()); // the full effect at 2 s
    const int plays = particles.playCount();
    // The button itself moves 3 s into the effect.
    g().seconds(2.8);
    EXPECT_FALSE(holder.isPlaying());
    g().seconds(0.2);
    EXPECT_TRUE(holder.isPlaying());
    g().seconds(7);
    EXPECT_EQ(particles.playCount(), plays + 1); // and 10 s later
    g().tapObject(kRight + "btnMoreGames");
    EXPECT_FALSE(particles.isPlaying());
    g().back();
    // The particle countdown ran out at 5 s: it went off as the panel opened (the button was
    // hidden then) and comes again 20 s later, particles only.
    const int opened = particles.playCount();
    g().seconds(19);
    EXPECT_EQ(particles.playCount(), opened);
    g().seconds(1.5);
    EXPECT_EQ(particles.playCount(), opened + 1);
    g().seconds(4);
    EXPECT_TRUE(particles.isPlaying());
    EXPECT_FALSE(holder.isPlaying());
}

// ---- A whole session, as the player has it
// ------------------------------------------------------------------------

TEST(PlaySession, ThePlayersRoundTripThroughEveryScreenAndHomeTwice) {
    // Plays the script in a separate headless run and judges it by the files left behind: the host
    // calls and the screenshots.
    REQUIRE_BUILT_CONTENT();
    const auto dir = gametest::freshFolder("dressup-play-session");
    const auto run = gametest::runHeadless(
        dir, std::filesystem::path(DRESSUP_SOURCE_DIR) / "tests/scripts/play_session.txt",
        {"--seed", "1", "--start-scene", "ScenaPlay", "--pref-int", "sound=1", "--pref-int",
         "zvuk=1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The labels of the session's steps, in their order.
    const Lines steps{"Scenaplay***btnMenu",        "ScenaBiranje***btnPoz2",
                      "ScenaBiranje***btnMusicON",  "ScenaBiranje***btnAbout",
                      "ScenaBiranje***btnMoreGame", "Scenaplay***btnHome",
                      "ScenaBiranje***Character1"};
    const auto labels = gametest::labelsIn(dir / "calls.jsonl");
    auto at = labels.begin();
    // Each search starts where the last one ended, so other labels may lie between the steps but
    // their order must hold. No step occurs twice in the list, so one label can't answer for two.
    // Once a step is missing, the iterator stays at the end and the later ones fail too.
    for (const auto& step : steps) {
        at = std::find(at, labels.end(), step);
        EXPECT_NE(at, labels.end()) << step;
    }
    // About and more games hide the banner; the back key brings it back each time.
    const auto methods = gametest::methodsIn(dir / "calls.jsonl");
    Lines banner;
    for (const auto& m : methods)
        if (m == "HideBanner" || m == "ShowBanner")
            banner.push_back(m);
    // Writes the banner calls as letters, H for hide and S for show, so that "HSHS" asks for two
    // hide and show pairs directly after one another, with no banner call between them.
    const std::string sequence = [&] {
        std::string s;
        for (const auto& b : banner)
            s += b == "HideBanner" ? 'H' : 'S';
        return s;
    }();
    EXPECT_NE(sequence.find("HSHS"), std::string::npos) << sequence;
    // The files are numbered from "0-start.png" to "10-play-again.png". The upper bound must stay
    // in step with the name list, whose index isn't checked.
    for (int i = 0; i <= 10; ++i)
        EXPECT_TRUE(std::filesystem::exists(
            dir / "play-session" /
            (std::to_string(i) + "-" +
             std::vector<std::string>{"start", "side-panel", "shuffling", "shuffled", "background",
                                      "music-off", "about", "more-games", "closed", "home",
                                      "play-again"}[static_cast<std::size_t>(i)] +
             ".png")))
            << i;
    // The checks above are EXPECTs, so the folder is removed even when one of them has failed.
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// The play scene drawn at 720x1280: the side panel opened from the menu button, and after
// `framesBeforeTap` frames (and the workers done, when there are any) a tap on background `n`; the
// frame once the change shows. With `ahead` false the panel's backgrounds are let go as soon as it
// opens, so the tap decodes its picture in its own frame, as before decoding ahead. `wasAhead` says
// whether the picture tapped was being decoded ahead (or done) when the tap came.
engine::Image changedThroughThePanel(int n, int framesBeforeTap, bool ahead, bool& wasAhead) {
    playtest::PlayOptions o = withSound();
    o.withRenderer = true;
    playtest::PlayGame g(o);
    g.load("ScenaPlay");
    g.seconds(1.5);
    g.tapObject(kRight + "btnMenu");
    g.frame(); // the button manager has seen the panel open
    auto& changer = g.component<game::PromeniPozadinu>("MainScena/Background");
    if (!ahead)
        changer.decodeAhead(false);
    g.frames(framesBeforeTap);
    if (framesBeforeTap > 0) // and the workers are done
        while (g.rt().background().pending() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto pictures = g.rt().resources().loadAllSprites("Pozadine/" + std::to_string(n));
    const auto picture = pictures.empty() ? nullptr : pictures.front();
    wasAhead = picture && picture->texture() &&
               (picture->texture()->decodingAhead() || picture->texture()->isDecoded());
    g.tapObject(kPanel + "btnPoz" + std::to_string(n));
    EXPECT_EQ(g.component<engine::SpriteRenderer>("MainScena/Background").sprite, picture);
    g.frames(30); // the panel at rest
    engine::Image frame = g.renderer()->frame();
    // Closed, the panel's other backgrounds go with their decoded pixels.
    std::weak_ptr<engine::Texture> otherTexture;
    {
        const auto other =
            g.rt().resources().loadAllSprites("Pozadine/" + std::to_string(n % 6 + 1));
        if (!other.empty() && other.front()->texture()) {
            otherTexture = other.front()->texture();
            EXPECT_EQ(other.front()->texture()->decodingAhead(), ahead);
        }
    }
    g.tapObject(kRight + "btnMenu");
    g.frames(2);
    EXPECT_TRUE(otherTexture.expired());
    return frame;
}

} // namespace

// A background chosen in the side panel looks exactly as it did when its picture was decoded in
// the frame of the tap: decoded ahead on a worker while the panel slides in, or tapped at once
// (before the worker can be done, the picture decoded on the spot), and again a moment later.
TEST(SidePanelBackgrounds, ChangedThroughThePanelLookAsDecodedOnTheSpot) {
    REQUIRE_BUILT_CONTENT();
    for (const auto& [n, wait] : std::vector<std::pair<int, int>>{{6, 0}, {3, 60}}) {
        SCOPED_TRACE("background " + std::to_string(n) + " after " + std::to_string(wait) +
                     " frames");
        bool ahead = false, onTheSpot = true;
        const engine::Image oldWay = changedThroughThePanel(n, wait, false, onTheSpot);
        EXPECT_FALSE(onTheSpot);
        const engine::Image decodedAhead = changedThroughThePanel(n, wait, true, ahead);
        EXPECT_TRUE(ahead);
        ASSERT_EQ(decodedAhead.width, 720);
        ASSERT_EQ(decodedAhead.height, 1280);
        EXPECT_TRUE(decodedAhead.rgba == oldWay.rgba);
    }
}
