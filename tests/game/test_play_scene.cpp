// The real play scene file: the objects the play scene's behaviour names by path, the bindings
// of its interface buttons, the scene root's banner requests and switches, its labels, and a
// layout whose buttons, rows and character stay on screen, clear of the banner and of each other
// at every portrait aspect from 0.46 to 0.75.

#include "dressup/ButtonManager.h"
#include "dressup/Glavna.h"
#include "dressup/MenjajTeksturu.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"
#include "game_run.h"
#include "moregames/MGSlider.h"
#include "play_fixture.h"
#include "ui/ZalepiGore.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using game::ButtonManager;

// Builds a new game in the caller's optional, loads the play scene and runs one frame. The
// returned reference points into the optional, so a second call on the same optional ends the
// first game and leaves every reference, component or object taken from it dangling; tests that
// start several games look their objects up again after each call.
playtest::PlayGame& started(std::optional<playtest::PlayGame>& g, playtest::PlayOptions o = {}) {
    g.emplace(std::move(o));
    g->load("ScenaPlay");
    // The checks see the scene after this frame, not straight after loading; the first banner
    // request is already counted by then.
    g->frame();
    return *g;
}

TEST(PlayScene, HoldsEveryObjectItsBehaviourNamesByPath) {
    REQUIRE_BUILT_CONTENT();
    std::optional<playtest::PlayGame> g;
    started(g);
    // These are full paths from a scene root, so moving or renaming any parent breaks the lookup
    // just as renaming the object itself does.
    std::vector<std::string> paths = {"MainScena/Background",
                                      "MainScena/Buttons/DugmiciDesno/btnMusic",
                                      "MainScena/Buttons/DugmiciDesno/btnSound",
                                      "MainScena/Buttons/DugmiciDesno/btnAbout",
                                      "MainScena/Buttons/btnDesno/ostliHolder",
                                      "MainScena/Buttons/btnDesno/btnMoreGames/holder",
                                      "Canvas/Panel/Scroll View/Scrollbar",
                                      "GlavnaSkripta",
                                      "ButtonManager",
                                      "ZadnjiEkran/Dialog",
                                      "ZadnjiEkran/Zatamni",
                                      "ZadnjiEkran/ram",
                                      "ZadnjiEkran/Loading/Krug",
                                      "ZadnjiEkran/BtnHolder/MoreGamesZE/holder",
                                      "MenuChoose/Zatamni",
                                      "MenuSlikanje/Slikanje",
                                      "MenuSlikanje/UcitajSliku",
                                      "SlikaKamera/SlikaPrava",
                                      "MoreGames/MG_Container",
                                      "MoreGames/1",
                                      "AboutDialog/Zatamni",
                                      "Adtools",
                                      "Komunikacija"};
    // The category buttons count from 1 to 15, while the element buttons below count from 0 to 11
    // and repeat their number in the child's name, as in Button3/Image3.
    for (int i = 1; i <= 15; ++i)
        paths.push_back("Canvas/Panel/Scroll View/CategoryHolder/Button" + std::to_string(i) +
                        "/Face");
    for (int a = 0; a < 12; ++a)
        paths.push_back("Canvas/Panel/ScrollViewElementi/Elementi/Button" + std::to_string(a) +
                        "/Image" + std::to_string(a));
    // A non-fatal check for each path, so one run reports all the missing objects together.
    for (const auto& p : paths)
        EXPECT_NE(g->rt().find(p), nullptr) << p;
    // Every dispatched button exists somewhere in the scene, with its collider and its face.
    for (const char* name :
         {"btnMenu",           "btnHome",      "btnPozadina",  "btnSave",      "btnKamera",
          "btnRate",           "btnShareGame", "btnSettings",  "btnShuffle",   "btnMoreGames",
          "btnAbout",          "btnFinish",    "btnPoz1",      "btnPoz2",      "btnPoz3",
          "btnPoz4",           "btnPoz5",      "btnPoz6",      "btnMusicON",   "btnMusicOFF",
          "btnSoundON",        "btnSoundOFF",  "btnTakePhoto", "btnLoadPhoto", "btnCloseMenuChoose",
          "btnCloseMoreGames", "btnCloseAbout"}) {
        // The buttons sit under different parents, so each is sought by bare name under one scene
        // root after another. The loop ends at the first root that holds the name; a second object
        // of the same name further on is not looked at.
        engine::GameObject* found = nullptr;
        for (std::size_t r = 0; r < g->rt().scenes().activeScene()->rootCount() && !found; ++r)
            found = g->rt().scenes().activeScene()->root(r)->findInChildren(name);
        // Fatal, because the next two lines go through the pointer; the names after a missing one
        // are then not checked in that run.
        ASSERT_NE(found, nullptr) << name;
        EXPECT_NE(found->getComponent<engine::BoxCollider>(), nullptr) << name;
        EXPECT_NE(found->getComponentInChildren<engine::SpriteRenderer>(true), nullptr) << name;
    }
    // Dialogs, chooser, shoots and the final screen wait inactive.
    for (const char* p : {"ZadnjiEkran", "MenuChoose", "MenuSlikanje", "MoreGames", "AboutDialog",
                          "MainScena/Zatamni"})
        EXPECT_FALSE(g->object(p).activeSelf()) << p;
}

TEST(PlayScene, EveryCharacterHasFourteenSlotsADefaultHairAndAWardrobe) {
    REQUIRE_BUILT_CONTENT();
    std::optional<playtest::PlayGame> g;
    started(g);
    auto& bm = g->component<ButtonManager>("ButtonManager");
    // Fatal, since the loop indexes this list up to 3.
    ASSERT_EQ(bm.dressUpTeksture.size(), 4u);
    for (int k = 1; k <= 4; ++k) {
        // Names count from 1 and the list from 0: for k = 3 the wardrobe on Scena3/Character3 must
        // be the very component at dressUpTeksture[2], compared by address.
        const std::string root = "Scena" + std::to_string(k) + "/Character" + std::to_string(k);
        auto& w = g->component<game::MenjajTeksturu>(root);
        EXPECT_EQ(bm.dressUpTeksture[static_cast<std::size_t>(k - 1)], &w);
        ASSERT_EQ(w.deloviHolder.size(), 14u) << root;
        EXPECT_EQ(w.dressUpElementi.size(), 12u) << root;
        // A set drops repeats, so it reaches 14 only if no two slots share a sorting order. Two
        // slots both at 5, say, would leave 13.
        std::set<int> orders;
        for (auto* slot : w.deloviHolder) {
            ASSERT_NE(slot, nullptr);
            // Before anything is put on, every slot shows the wardrobe's own prazna sprite, not a
            // null one.
            EXPECT_EQ(slot->sprite, w.prazna);
            orders.insert(slot->sortingOrder);
        }
        EXPECT_EQ(orders.size(), 14u) << "each slot has its own place in the drawing order";
        // The default hair is a renderer of its own below the head, apart from the fourteen slots
        // counted above.
        EXPECT_NE(
            g->object(root + "/glava_pivot/glava/kosa_def").getComponent<engine::SpriteRenderer>(),
            nullptr);
        EXPECT_NE(g->object(root).getComponent<engine::AudioSource>(), nullptr);
    }
}

TEST(PlayScene, TheRowsButtonsAreBoundToTheBrowser) {
    REQUIRE_BUILT_CONTENT();
    std::optional<playtest::PlayGame> g;
    started(g);
    // Reads the single click binding of a button. A count other than one is reported without
    // ending the test, and an empty list gives a default binding, so front() is never called on
    // nothing; the caller's comparisons then fail on the blank operation.
    auto binding = [&](const std::string& path) {
        const auto& b = g->component<engine::Button>(path).onClick;
        EXPECT_EQ(b.size(), 1u) << path;
        return b.empty() ? engine::ButtonBinding{} : b.front();
    };
    for (int i = 0; i < 14; ++i) {
        // The object's number is one more than the argument it sends: Button1 sends "0" and
        // Button14 sends "13".
        const auto b =
            binding("Canvas/Panel/Scroll View/CategoryHolder/Button" + std::to_string(i + 1));
        EXPECT_EQ(b.operation, "onBtnCategoryClick");
        EXPECT_EQ(b.argument, std::to_string(i));
    }
    // The fifteenth button stands in the same row but has an operation of its own, so it is kept
    // out of the loop over the categories.
    EXPECT_EQ(binding("Canvas/Panel/Scroll View/CategoryHolder/Button15").operation,
              "ClickChangeBackground");
    for (int a = 0; a < 12; ++a) {
        const auto b =
            binding("Canvas/Panel/ScrollViewElementi/Elementi/Button" + std::to_string(a));
        // Here the name and the argument agree, both counting from 0: Button11 sends "11".
        EXPECT_EQ(b.operation, "onBtnElemClick");
        EXPECT_EQ(b.argument, std::to_string(a));
        // Compares addresses: the click must go to the ButtonManager object of this running scene,
        // not to another object with the same operation.
        EXPECT_EQ(b.target, &g->object("ButtonManager"));
    }
}

// Numbers from messages, bindings and the host reach the controller only within their range: the
// largest int would overflow the element number it becomes.
TEST(PlayScene, OutOfRangeNumbersFromOutsideAreRefused) {
    REQUIRE_BUILT_CONTENT();
    std::optional<playtest::PlayGame> g;
    started(g);
    // One message to refuse: the operation it names and the number it carries, as text.
    struct Case {
        const char* operation;
        const char* argument;
    };
    // The cases take both ends of int, the value just below the smallest one allowed, and a number
    // too large for its operation though far from overflowing.
    for (const Case c :
         {Case{"onBtnElemClick", "2147483647"}, Case{"onBtnElemClick", "-1"},
          Case{"onBtnCategoryClick", "-2147483648"}, Case{"SetButtonState", "100"}}) {
        // The argument travels as text, so the refusal covers numbers parsed from a message as
        // well as those set in the scene.
        g->rt().postMessage("ButtonManager", c.operation, std::string(c.argument));
        // The message is only posted above; the frames let it be delivered before the log is read.
        g->frames(2);
        EXPECT_TRUE(g->logHas("Message '" + std::string(c.operation) +
                              "' to 'ButtonManager': " + c.argument + " is out of range"))
            << c.operation << " " << c.argument;
    }
    // In range, the same message is taken.
    g->rt().postMessage("ButtonManager", "onBtnElemClick", std::string("0"));
    // The log still holds the refusals from the loop, but each names its own number, so looking
    // for the one about 0 cannot match an earlier line.
    g->frames(2);
    EXPECT_FALSE(g->logHas("Message 'onBtnElemClick' to 'ButtonManager': 0 is out of range"));
}

TEST(PlayScene, TheRootAsksForTheBannerBeforeTheFirstFrameAndOneSecondLater) {
    REQUIRE_BUILT_CONTENT();
    std::optional<playtest::PlayGame> g;
    started(g);
    // The first request has been made by the end of the single frame that started() runs.
    EXPECT_EQ(g->host().count("ShowBanner"), 1);
    g->seconds(0.9);
    EXPECT_EQ(g->host().count("ShowBanner"), 1);
    // The waits add up: 0.9 s is short of the second request and 1.1 s is past it. The three
    // seconds after that show that the request does not go on repeating.
    g->seconds(0.2);
    EXPECT_EQ(g->host().count("ShowBanner"), 2);
    g->seconds(3);
    EXPECT_EQ(g->host().count("ShowBanner"), 2);
}

// Stored music (zvuk) and sound values, with the state the scene must show for them. An empty
// optional means the preference was never stored, which is not the same input as a stored 0.
struct Switches {
    std::optional<int> zvuk, sound;
    bool musicOn, soundOn;
};

TEST(PlayScene, TheSwitchesShowThePreferencesOnlyOneCountingAsOn) {
    REQUIRE_BUILT_CONTENT();
    const std::string faces = "MainScena/Buttons/DugmiciDesno/";
    // Both on, both missing, and a 2 that does not count as on; the last row sets the two apart,
    // so a switch that read the other's preference would fail.
    for (const Switches& s : {Switches{1, 1, true, true}, Switches{{}, {}, false, false},
                              Switches{2, 0, false, false}, Switches{0, 1, false, true}}) {
        // A missing preference is printed as -1 in the trace, a value none of the rows stores.
        SCOPED_TRACE(testing::Message() << s.zvuk.value_or(-1) << " " << s.sound.value_or(-1));
        playtest::PlayOptions o;
        // Only a value that is present is pushed, so the missing case really leaves the key out
        // instead of storing a default.
        if (s.zvuk)
            o.prefs.push_back({"zvuk", *s.zvuk});
        if (s.sound)
            o.prefs.push_back({"sound", *s.sound});
        // Declared inside the loop because the preferences are handed over when the game is built;
        // each row needs a game of its own.
        std::optional<playtest::PlayGame> g;
        started(g, o);
        // Both faces are checked in each row: exactly one may be active, so showing both or
        // neither fails.
        EXPECT_EQ(g->object(faces + "btnMusic/btnMusicON").activeSelf(), s.musicOn);
        EXPECT_EQ(g->object(faces + "btnMusic/btnMusicOFF").activeSelf(), !s.musicOn);
        EXPECT_EQ(g->object("BackMusic").activeSelf(), s.musicOn);
        EXPECT_EQ(g->object(faces + "btnSound/btnSoundON").activeSelf(), s.soundOn);
        EXPECT_EQ(g->object(faces + "btnSound/btnSoundOFF").activeSelf(), !s.soundOn);
        // Comparing an optional with a number is false when the optional is empty, so a missing
        // preference expects the background's sound source to be disabled.
        EXPECT_EQ(g->component<engine::AudioSource>("MainScena/Background/poz1").enabled(),
                  s.zvuk == 1);
    }
}

TEST(PlayScene, TheRootsTogglesTurnTheStoredStateOverAndShowIt) {
    REQUIRE_BUILT_CONTENT();
    struct Case {
        const char* what;
        bool music; // MusicControl, else SoundControl
        // Empty when the preference is missing before the toggle.
        std::optional<int> stored;
        // What must be stored after one toggle; the faces, the music object and the root's own
        // field are all checked against it.
        int after;
    };
    // A missing value counts as off and becomes 1, while any stored value other than 0 counts as
    // on and becomes 0, as the 3 in the last row does.
    const Case cases[] = {
        {"music on", true, 1, 0},        {"music off", true, 0, 1},
        {"music missing", true, {}, 1},  {"sound on", false, 1, 0},
        {"sound off", false, 0, 1},      {"sound missing", false, {}, 1},
        {"sound stored 3", false, 3, 0},
    };
    const std::string left = "MainScena/Buttons/DugmiciDesno/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        playtest::PlayOptions o;
        const char* key = c.music ? "zvuk" : "sound";
        if (c.stored)
            o.prefs = {{key, *c.stored}};
        std::optional<playtest::PlayGame> g;
        started(g, o);
        auto& root = g->component<game::Glavna>("GlavnaSkripta");
        // Calls exactly one of the two toggles; only the preference under key, and the faces that
        // belong to it, are then checked.
        c.music ? root.MusicControl() : root.SoundControl();
        EXPECT_EQ(g->prefs().getInt(key), c.after);
        const std::string on =
            c.music ? left + "btnMusic/btnMusicON" : left + "btnSound/btnSoundON";
        const std::string off =
            c.music ? left + "btnMusic/btnMusicOFF" : left + "btnSound/btnSoundOFF";
        // No frame runs between the toggle and these checks, so the toggle itself must switch the
        // objects at once rather than leave it to a later update.
        EXPECT_EQ(g->object(on).activeSelf(), c.after == 1);
        EXPECT_EQ(g->object(off).activeSelf(), c.after == 0);
        if (c.music) {
            EXPECT_EQ(g->object("BackMusic").activeSelf(), c.after == 1);
        }
        // The root keeps the state in a field as well as in the preferences, and the two must not
        // drift apart.
        EXPECT_EQ(c.music ? root.zvuk : root.sound, c.after == 1);
    }
}

TEST(PlayScene, TheRootsMusicToggleCountsAnyStoredValueButZeroAsOn) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions o;
    // At the start a stored 2 shows the music as off, since only 1 counts as on there. The toggle
    // reads it the other way, so the first call stores 0 and the second is needed to bring the
    // music on.
    o.prefs = {{"zvuk", 2}};
    std::optional<playtest::PlayGame> g;
    started(g, o);
    g->component<game::Glavna>("GlavnaSkripta").MusicControl();
    EXPECT_EQ(g->prefs().getInt("zvuk"), 0);
    g->component<game::Glavna>("GlavnaSkripta").MusicControl();
    EXPECT_EQ(g->prefs().getInt("zvuk"), 1);
    // After 2, 0, 1 the stored value and the music object agree again.
    EXPECT_TRUE(g->object("BackMusic").activeSelf());
}

TEST(PlayScene, LabelsComeInThePlayersLanguage) {
    REQUIRE_BUILT_CONTENT();
    std::optional<playtest::PlayGame> g;
    started(g);
    // No language preference is given here, so these are the texts for the default language.
    EXPECT_EQ(g->component<engine::TextMesh>("MenuChoose/Naslov").text, "Take a photo");
    EXPECT_EQ(g->component<engine::TextMesh>("MenuSlikanje/Savet").text, "Drag and pinch to pose");
    playtest::PlayOptions ar;
    // The language is kept as text, unlike the whole numbers kept for music and sound.
    ar.prefs = {{"jezik", std::string("local_ar")}};
    // Reusing g ends the English game, so the reads below come from the new one.
    started(g, ar);
    // A label that keeps its scene text is put in the order it is seen too: the version is a
    // number, which keeps its own order.
    EXPECT_EQ(g->component<engine::TextMesh>("AboutDialog/Verzija").text, "1.0");
    // The about dialog's title and text (once the dialog is up) and the more-games title come
    // in the language too.
    playtest::PlayOptions de;
    de.prefs = {{"jezik", std::string("local_de")}};
    started(g, de);
    // The dialog starts inactive, and its labels are read only after it has been switched on and a
    // frame has run. The more-games title below is read while its panel is still closed.
    g->object("AboutDialog").setActive(true);
    g->frame();
    EXPECT_EQ(g->component<engine::TextMesh>("AboutDialog/Naslov").text, "\u00dcber das Spiel");
    EXPECT_EQ(g->component<engine::UIText>("AboutDialog/Linkovi/Tekst").text,
              "Einkleiden, fotografieren und teilen!");
    EXPECT_EQ(g->component<engine::TextMesh>("MoreGames/Naslov").text, "Mehr Spiele");
}

// ---- Layout ---------------------------------------------------------------------------------

struct Box {
    // The object's path, printed when a check on this box fails.
    std::string what;
    float x0, y0, x1, y1; // screen pixels, origin at the bottom left
    // Strict comparisons, so boxes that only share an edge count as apart: one from 0 to 10 and
    // another from 10 to 20 do not overlap. Both axes must cross for an overlap.
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Starts the scene at one screen size per parameter (width, height) and turns colliders and
// interface rectangles into pixel boxes, so that both kinds can be compared with each other and
// with the screen's edges.
class Layout : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        REQUIRE_BUILT_CONTENT();
        playtest::PlayOptions o;
        o.width = GetParam().first;
        o.height = GetParam().second;
        started(game, o);
        // Measuring starts after a second and a half of play, past the second banner request, so
        // the layout is checked as it stands with the banner asked for.
        game->seconds(1.5);
        // The game owns the camera; the pointer is good only while the game in this fixture lives.
        camera = engine::Camera::main(game->rt());
        ASSERT_NE(camera, nullptr);
    }
    // Takes two opposite corners in world space. The smaller and larger of each coordinate are
    // sorted out here, so the order of the corners does not matter and x0 <= x1 and y0 <= y1 hold
    // for every box.
    Box screen(const std::string& what, engine::Vec3 a, engine::Vec3 b) {
        const auto p = camera->worldToScreenPoint(a), q = camera->worldToScreenPoint(b);
        return {what, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                std::max(p.y, q.y)};
    }
    // The box runs half the scaled size either way from the collider's world centre: a size of 4
    // at scale 1.5 reaches 3 units to each side. The absolute value keeps the halves positive on a
    // mirrored object with a negative scale. Rotation is not taken into account.
    Box collider(const std::string& path) {
        engine::GameObject& o = game->object(path);
        auto* c = o.getComponent<engine::BoxCollider>();
        EXPECT_NE(c, nullptr) << path;
        const engine::Vec3 s = o.lossyScale(), w = c->worldCenter();
        const float hx = c->size.x * std::abs(s.x) / 2, hy = c->size.y * std::abs(s.y) / 2;
        return screen(path, {w.x - hx, w.y - hy, 0}, {w.x + hx, w.y + hy, 0});
    }
    // For interface objects, which are measured by their rectangle instead of a collider; corners
    // 0 and 2 lie diagonally across from each other.
    Box rect(const std::string& path) {
        const auto corners = game->component<engine::UIRect>(path).worldCorners();
        return screen(path, corners[0], corners[2]);
    }
    // Allows one pixel over each edge for rounding. The upper limit is passed in because the play
    // screen must stop below the banner, while the dialogs may use the full height.
    void expectOnScreen(const Box& b, float top) {
        const float w = static_cast<float>(GetParam().first);
        EXPECT_GE(b.x0, -1.0f) << b.what;
        EXPECT_LE(b.x1, w + 1.0f) << b.what;
        EXPECT_GE(b.y0, -1.0f) << b.what;
        EXPECT_LE(b.y1, top + 1.0f) << b.what;
    }
    // Compares each pair once, never a box with itself, and names both in the failure.
    void expectApart(const std::vector<Box>& boxes) {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].overlaps(boxes[j]))
                    << boxes[i].what << " / " << boxes[j].what;
    }
    // The y of the banner's lower edge. Pixels count up from the bottom, so the banner's height is
    // taken from the screen's: a banner 100 pixels high on a 1280 screen would leave 1180.
    float belowBanner() const {
        const auto a = game::ZalepiGore::allowanceFor(GetParam().second, 320);
        return static_cast<float>(GetParam().second) - a.bannerHeight;
    }

    // Filled in SetUp, because the game needs the test's parameter before it can be built.
    std::optional<playtest::PlayGame> game;
    engine::Camera* camera = nullptr;
};

// Both prefixes end in a slash, so a child's name is added to them directly.
const std::string kLeft = "MainScena/Buttons/DugmiciDesno/";
const std::string kRight = "MainScena/Buttons/btnDesno/";

TEST_P(Layout, ButtonsRowsAndTheCharacterStayOnScreenAndApart) {
    std::vector<Box> boxes;
    for (const char* b : {"btnHome", "btnSettings", "btnKamera", "btnSave"})
        boxes.push_back(collider(kLeft + b));
    for (const char* b : {"btnMenu", "btnShuffle", "btnMoreGames", "btnFinish"})
        boxes.push_back(collider(kRight + b));
    // The character counts as a box of its own, so no button or row may cover its touch area.
    boxes.push_back(collider("Scena1/Character1"));
    boxes.push_back(rect("Canvas/Panel/ScrollViewElementi"));
    boxes.push_back(rect("Canvas/Panel/Scroll View"));
    for (const Box& b : boxes)
        expectOnScreen(b, belowBanner());
    // All eleven boxes go in one list, so buttons are checked against the rows and the character
    // as well as against each other.
    expectApart(boxes);
    // The side panel waits wholly off screen.
    for (const char* b : {"btnPozadina", "btnPoz6", "btnShareGame"})
        EXPECT_GT(collider(kRight + "ostliHolder/" + b).x0, static_cast<float>(GetParam().first))
            << b;
}

TEST_P(Layout, TheSlidingButtonsAndTheSidePanelFitWhenOpen) {
    for (const char* b : {"btnMusic", "btnSound", "btnAbout"})
        game->component<engine::Animator>(kLeft + b).setTrigger("trigger");
    // The slide-outs and the side panel move by animation, started here by trigger names instead
    // of taps, so this test does not depend on the tap handling.
    game->component<engine::Animator>(kRight + "ostliHolder").setTrigger("show");
    // Gives the animations time to reach their open places; measured sooner, the boxes would still
    // be on their way.
    game->seconds(0.5);
    std::vector<Box> boxes;
    for (const char* b : {"btnHome", "btnSettings", "btnKamera", "btnSave", "btnMusic/btnMusicON",
                          "btnSound/btnSoundON", "btnAbout"})
        boxes.push_back(collider(kLeft + b));
    for (const char* b : {"btnMenu", "btnShuffle", "btnMoreGames", "btnFinish"})
        boxes.push_back(collider(kRight + b));
    for (const char* b : {"btnPozadina", "btnPoz1", "btnPoz2", "btnPoz3", "btnPoz4", "btnPoz5",
                          "btnPoz6", "btnRate", "btnShareGame"})
        boxes.push_back(collider(kRight + "ostliHolder/" + b));
    // The element panel is included, but the category row and the character are not compared with
    // the open side panel.
    boxes.push_back(rect("Canvas/Panel/ScrollViewElementi"));
    for (const Box& b : boxes)
        expectOnScreen(b, belowBanner());
    expectApart(boxes);
}

TEST_P(Layout, TheDialogsFitTheScreen) {
    // The more-games panel alone: it sets the camera's size by the aspect while it is open.
    game->object("MoreGames").setActive(true);
    // The panel changes the camera's size once it is open, so a frame has to run before pixels
    // mean anything.
    game->frame();
    for (const char* b : {"MoreGames/btnCloseMoreGames", "MoreGames/DugmeBack", "MoreGames/test1",
                          "MoreGames/test3", "MoreGames/1"})
        expectOnScreen(collider(b), static_cast<float>(GetParam().second));
    game->object("MoreGames").setActive(false);
    // The size is set back by hand after the panel closes. The pixel boxes of the dialogs below
    // depend on it, and must not be measured with the size the panel chose.
    engine::Camera::main(game->rt())->orthographicSize = 14;
    // The three dialogs are opened together. That is fine for checking each button against the
    // screen, but buttons of different dialogs are not compared with each other.
    for (const char* d : {"MenuChoose", "AboutDialog", "ZadnjiEkran"})
        game->object(d).setActive(true);
    game->frame();
    // The final screen's buttons show once its picture is ready.
    game->object("ZadnjiEkran/BtnHolder").setActive(true);
    game->frame();
    for (const char* b :
         {"MenuChoose/btnTakePhoto", "MenuChoose/btnLoadPhoto", "MenuChoose/btnCloseMenuChoose",
          "AboutDialog/btnCloseAbout", "ZadnjiEkran/BtnHolder/btnHomeZE",
          "ZadnjiEkran/BtnHolder/btnSaveToGallery"})
        expectOnScreen(collider(b), static_cast<float>(GetParam().second));
    // Only the final screen's eight buttons are checked for overlap here.
    std::vector<Box> finalButtons;
    for (const char* b : {"btnSaveToGallery", "btnWallpaper", "btnShareZE", "btnRateZE",
                          "MoreGamesZE", "btnShareFBZE", "btnRestartZE", "btnHomeZE"})
        finalButtons.push_back(collider(std::string("ZadnjiEkran/BtnHolder/") + b));
    expectApart(finalButtons);
}

TEST_P(Layout, TheBackgroundIsScaledByTheAspectAndTheEffectsDrawOnTheTextLayer) {
    const float aspect =
        static_cast<float>(GetParam().first) / static_cast<float>(GetParam().second);
    // The limits are strict, so exactly 0.7 takes the middle scale. Worked through: 768x1024 is
    // 0.75 and expects 1.95, while 720x1280 is 0.5625 and expects 1.55.
    const float expected = aspect > 0.7f ? 1.95f : aspect > 0.63f ? 1.75f : 1.55f;
    EXPECT_FLOAT_EQ(game->object("MainScena/Background").localScale().x, expected);
    EXPECT_FLOAT_EQ(game->object("MainScena/Background").localScale().y, expected);
    EXPECT_EQ(game->component<engine::ParticleSystem>("Efekti/Shuffle").sortingLayerName, "text");
}

// The sizes span the promised range: 1080x2340 is about 0.46 and 768x1024 is 0.75.
INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Values(std::pair{720, 1280}, std::pair{1080, 2340},
                                           std::pair{1080, 1920}, std::pair{768, 1024}),
                         [](const auto& p) {
                             // Names each run by its size, such as 720x1280. Names must differ
                             // within the suite and hold only letters, digits and underscores, so
                             // a size may be listed only once.
                             return std::to_string(p.param.first) + "x" +
                                    std::to_string(p.param.second);
                         });

// Touch targets: 48 dp (density-independent pixels, 160 a inch) for every button of the play
// scene, its rows and its dialogs, on the phones and the tablet the game is played on, from the
// screen's pixels and its density; neighbours' hit areas do not overlap.
struct Device {
    int width, height;
    // Pixels per inch, which turns the measured pixels into dp.
    float dpi;
};

// Measures in the same way as the layout fixture, but each parameter also carries a density, so
// sizes can be judged as a finger meets them rather than in pixels.
class TouchTargets : public ::testing::TestWithParam<Device> {
protected:
    void SetUp() override {
        REQUIRE_BUILT_CONTENT();
        playtest::PlayOptions o;
        o.width = GetParam().width;
        o.height = GetParam().height;
        // The game is given the same density that the checks later convert with; if the two
        // differed, the sizes in dp would not describe the screen being played.
        o.dpi = GetParam().dpi;
        started(game, o);
        game->seconds(1.5);
        camera = engine::Camera::main(game->rt());
        ASSERT_NE(camera, nullptr);
    }
    Box screen(const std::string& what, engine::Vec3 a, engine::Vec3 b) {
        const auto p = camera->worldToScreenPoint(a), q = camera->worldToScreenPoint(b);
        return {what, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                std::max(p.y, q.y)};
    }
    Box collider(const std::string& path) {
        engine::GameObject& o = game->object(path);
        auto* c = o.getComponent<engine::BoxCollider>();
        EXPECT_NE(c, nullptr) << path;
        // A missing collider gives an empty box instead of ending the run: the test goes on to the
        // other buttons, and the empty one also fails the size check by name.
        if (c == nullptr)
            return {path, 0, 0, 0, 0};
        const engine::Vec3 s = o.lossyScale(), w = c->worldCenter();
        const float hx = c->size.x * std::abs(s.x) / 2, hy = c->size.y * std::abs(s.y) / 2;
        return screen(path, {w.x - hx, w.y - hy, 0}, {w.x + hx, w.y + hy, 0});
    }
    Box rect(const std::string& path) {
        const auto corners = game->component<engine::UIRect>(path).worldCorners();
        return screen(path, corners[0], corners[2]);
    }
    // Each box 48 dp or more both ways, and none over another.
    void expectFingerSized(const std::vector<Box>& boxes) {
        // One pixel is 160 / dpi of a dp. At 320 dpi that is 0.5, so 48 dp takes 96 pixels; at 420
        // dpi it takes 126, and at 480 dpi 144.
        const float dpPerPixel = 160.0f / GetParam().dpi;
        for (const Box& b : boxes) {
            EXPECT_GE((b.x1 - b.x0) * dpPerPixel, 48.0f) << b.what;
            EXPECT_GE((b.y1 - b.y0) * dpPerPixel, 48.0f) << b.what;
        }
        // With a single box in the list there are no pairs, and only its size is checked.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].overlaps(boxes[j]))
                    << boxes[i].what << " / " << boxes[j].what;
    }

    std::optional<playtest::PlayGame> game;
    engine::Camera* camera = nullptr;
};

TEST_P(TouchTargets, TheSideButtonsTheirSlideOutsAndTheSidePanel) {
    for (const char* b : {"btnMusic", "btnSound", "btnAbout"})
        game->component<engine::Animator>(kLeft + b).setTrigger("trigger");
    game->component<engine::Animator>(kRight + "ostliHolder").setTrigger("show");
    // The boxes are taken once the slide-outs and the panel have had time to open.
    game->seconds(0.5);
    std::vector<Box> boxes;
    for (const char* b : {"btnHome", "btnSettings", "btnKamera", "btnSave", "btnMusic/btnMusicON",
                          "btnSound/btnSoundON", "btnAbout"})
        boxes.push_back(collider(kLeft + b));
    for (const char* b : {"btnMenu", "btnShuffle", "btnMoreGames", "btnFinish"})
        boxes.push_back(collider(kRight + b));
    for (const char* b : {"btnPozadina", "btnPoz1", "btnPoz2", "btnPoz3", "btnPoz4", "btnPoz5",
                          "btnPoz6", "btnRate", "btnShareGame"})
        boxes.push_back(collider(kRight + "ostliHolder/" + b));
    // Twenty buttons in one list: the left column with its slide-outs, the right column, and the
    // open side panel.
    expectFingerSized(boxes);
    // the switches' other faces take the same place
    expectFingerSized({collider(kLeft + "btnMusic/btnMusicOFF")});
    // Each off face is passed as a list of one. It lies where the on face lies, so putting both in
    // the same list would be reported as an overlap.
    expectFingerSized({collider(kLeft + "btnSound/btnSoundOFF")});
}

TEST_P(TouchTargets, TheCategoryRowAndTheElementPanel) {
    // The twelve element buttons sit under this object, so it is switched on and a frame is run
    // before their rectangles are read.
    game->object("Canvas/Panel/ScrollViewElementi/Elementi").setActive(true);
    game->frame();
    std::vector<Box> boxes;
    for (int n = 1; n <= 15; ++n)
        boxes.push_back(rect("Canvas/Panel/Scroll View/CategoryHolder/Button" + std::to_string(n)));
    for (int n = 0; n < 12; ++n)
        boxes.push_back(
            rect("Canvas/Panel/ScrollViewElementi/Elementi/Button" + std::to_string(n)));
    // Both rows are checked together, 27 buttons in all, so a category button may not reach into
    // the element panel either.
    expectFingerSized(boxes);
}

TEST_P(TouchTargets, TheDialogsButtons) {
    // Switches the objects on in the order given, then runs a single frame for all of them.
    // Nothing is closed again, so whatever was opened earlier stays open.
    const auto open = [&](std::initializer_list<const char*> objects) {
        for (const char* o : objects)
            game->object(o).setActive(true);
        game->frame();
    };
    // Collects the colliders of several buttons under one parent; the parent's path must end with
    // a slash.
    const auto buttons = [&](const std::string& parent, std::initializer_list<const char*> names) {
        std::vector<Box> boxes;
        for (const char* b : names)
            boxes.push_back(collider(parent + b));
        return boxes;
    };
    // The final screen's button holder is named separately, because opening the screen alone does
    // not show its buttons.
    open({"MenuChoose", "AboutDialog", "ZadnjiEkran", "ZadnjiEkran/BtnHolder"});
    // One list for each dialog: they are all open at once here and may lie over each other, so
    // only neighbours inside the same dialog are compared.
    expectFingerSized(
        buttons("MenuChoose/", {"btnTakePhoto", "btnLoadPhoto", "btnCloseMenuChoose"}));
    expectFingerSized(buttons("AboutDialog/", {"btnCloseAbout"}));
    std::vector<Box> links;
    for (const char* b : {"btnSajt", "btnPrivatnost", "btnDrugeIgre", "btnDrustvo"})
        links.push_back(rect(std::string("AboutDialog/Linkovi/") + b));
    // The links are measured by rectangle and the close button by collider, but they share a list,
    // so a link reaching under the close button is caught.
    links.push_back(collider("AboutDialog/btnCloseAbout"));
    expectFingerSized(links);
    expectFingerSized(buttons("ZadnjiEkran/BtnHolder/",
                              {"btnSaveToGallery", "btnWallpaper", "btnShareZE", "btnRateZE",
                               "MoreGamesZE", "btnShareFBZE", "btnRestartZE", "btnHomeZE"}));
    open({"MenuSlikanje", "MenuSlikanje/Slikanje", "MenuSlikanje/UcitajSliku"});
    // The two photo screens have buttons of the same names, such as btnRetake and btnDone, so each
    // set is looked up under its own parent and checked apart.
    expectFingerSized(buttons("MenuSlikanje/Slikanje/", {"btnTake", "btnRetake", "btnDone",
                                                         "btnFrontKamera", "btnCancelSlike"}));
    expectFingerSized(
        buttons("MenuSlikanje/UcitajSliku/", {"btnRetake", "btnDone", "btnCancelSlike"}));
}

// The more-games panel sets the camera's size by the aspect while it is open (and keeps the
// play scene's on the narrowest phone, where its buttons are smallest): its two buttons, the
// slider handle at both ends of its track and the three fixed entries.
TEST_P(TouchTargets, TheMoreGamesPanel) {
    game->object("MoreGames").setActive(true);
    game->frame();
    // The handle's own limits are read from the slider, so the test follows the track if its ends
    // are moved in the scene.
    const auto* slider = game->object("MoreGames/1").getComponent<game::MGSlider>();
    ASSERT_NE(slider, nullptr);
    for (const float y : {slider->MaxPosY, slider->MinPosY}) {
        // Tells in a failure which end of the track the handle was at.
        SCOPED_TRACE(y);
        engine::GameObject& handle = game->object("MoreGames/1");
        // Only y changes. No frame runs before the measuring, so the slider has no chance to move
        // the handle away from the end it was put at.
        handle.setLocalPosition({handle.localPosition().x, y, handle.localPosition().z});
        std::vector<Box> boxes;
        for (const char* b : {"DugmeBack", "btnCloseMoreGames", "1", "test1", "test2", "test3"})
            boxes.push_back(collider(std::string("MoreGames/") + b));
        expectFingerSized(boxes);
    }
}

// In dp the widths are 360 for the first two, about 411 for the third and 768 for the tablet. The
// 360 dp phones have the least room across.
INSTANTIATE_TEST_SUITE_P(Devices, TouchTargets,
                         ::testing::Values(Device{720, 1280, 320}, Device{1080, 1920, 480},
                                           Device{1080, 2340, 420}, Device{1536, 2048, 320}),
                         [](const auto& p) {
                             // The density is not part of the name, so two devices with the same
                             // pixels and different densities would clash.
                             return std::to_string(p.param.width) + "x" +
                                    std::to_string(p.param.height);
                         });

} // namespace

// ---- The headless script --------------------------------------------------------------------

TEST(PlayScript, TheRowsTapsDressTheCharacterAndChangeTheBackground) {
    REQUIRE_BUILT_CONTENT();
    const auto dir = gametest::freshFolder("dressup-play-script");
    // The seed, the starting scene and both sound preferences are fixed on the command line, so
    // the run does not depend on chance or on a player's stored settings.
    const auto run = gametest::runHeadless(
        dir, std::filesystem::path(DRESSUP_SOURCE_DIR) / "tests/scripts/play_dress.txt",
        {"--seed", "1", "--start-scene", "ScenaPlay", "--pref-int", "sound=1", "--pref-int",
         "zvuk=1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const auto labels = gametest::labelsIn(dir / "calls.jsonl");
    std::vector<std::string> elements;
    // rfind with position 0 can match only at the start, so this keeps the labels that begin with
    // the prefix and leaves out the rest, in the order they were recorded.
    std::copy_if(labels.begin(), labels.end(), std::back_inserter(elements),
                 [](const std::string& l) { return l.rfind("Scenaplay***elem", 0) == 0; });
    // The whole list is compared, so order and repeats matter: the same element chosen twice must
    // be recorded twice.
    EXPECT_EQ(elements, (std::vector<std::string>{
                            "Scenaplay***elem03", "Scenaplay***elem95", "Scenaplay***elem64",
                            "Scenaplay***elem16", "Scenaplay***elem21", "Scenaplay***elem32",
                            "Scenaplay***elem32", "Scenaplay***elem111", "Scenaplay***elem132"}));
    // Shows that the script got as far as this picture.
    EXPECT_TRUE(std::filesystem::exists(dir / "play-dress/9-panel-hidden.png"));
    std::filesystem::remove_all(dir);
}

// A landscape screen plays the upright scene inside it, as a window of that shape shows it
// between bars: headless at 1280x720 the side buttons, their slide-outs and the side panel come
// out as at 405x720, the same picture, not a portrait scene laid out sideways.
TEST(PlayScript, ALandscapeScreenPlaysTheUprightSceneInsideIt) {
    REQUIRE_BUILT_CONTENT();
    // Plays a short script at one screen size and returns its screenshot, decoded. Each call
    // starts from a fresh folder and removes it at the end, so the second picture cannot be a
    // leftover of the first.
    const auto shoot = [](const std::string& size) {
        const auto dir = gametest::freshFolder("dressup-play-landscape");
        // The stream is a temporary, closed at the end of this statement; the script is therefore
        // fully written before the run below opens it.
        std::ofstream(dir / "s.txt") << "wait 1.6\n"
                                        "tap-object MainScena/Buttons/DugmiciDesno/btnSettings\n"
                                        "tap-object MainScena/Buttons/btnDesno/btnMenu\n"
                                        "wait 0.8\n"
                                        "screenshot shot.png\n";
        // The same seed for both sizes, so anything drawn by chance comes out the same in both
        // pictures.
        const auto run = gametest::runHeadless(
            dir, dir / "s.txt", {"--size", size, "--seed", "1", "--start-scene", "ScenaPlay"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::ifstream in(dir / "shot.png", std::ios::binary);
        // The file is read whole into memory, since the folder is gone before the picture is
        // decoded.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        std::filesystem::remove_all(dir);
        return platform::ImageCodecs().decode(bytes, size);
    };
    const engine::Image landscape = shoot("1280x720");
    const engine::Image upright = shoot("405x720");
    // The upright window keeps the full 720 height and turns the screen's shape over: 720 * 720 /
    // 1280 = 405. The screenshot holds that window alone, without the bars beside it.
    EXPECT_EQ(landscape.width, 405);
    EXPECT_EQ(landscape.height, 720);
    // Compared as a plain truth value, so a mismatch prints the short message and not two whole
    // pictures of bytes.
    EXPECT_TRUE(landscape.rgba == upright.rgba) << "the same picture as at 405x720";
}

// The category row is wider than a tall screen: its slides, given as shares of the screen, bring
// the same buttons on screen at every phone size, so both dressing-up scripts play to their end
// at the tallest one too.
TEST(PlayScript, TheDressingUpScriptsPlayToTheirEndOnATallScreen) {
    REQUIRE_BUILT_CONTENT();
    const auto dir = gametest::freshFolder("dressup-play-tall");
    // No sound preferences are given here, so both scripts play with music and sound missing,
    // which counts as off.
    const std::vector<std::string> tall{"--size", "1080x2340",     "--seed",
                                        "1",      "--start-scene", "ScenaPlay"};
    const auto scripts = std::filesystem::path(DRESSUP_SOURCE_DIR) / "tests/scripts";
    const auto dressed = gametest::runHeadless(dir, scripts / "play_dress.txt", tall);
    EXPECT_EQ(dressed.exitCode, 0) << dressed.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "play-dress/9-panel-hidden.png"));

    // Both scripts run in the same folder. The first run's calls are removed, so the counts below
    // come from the second script alone.
    std::filesystem::remove(dir / "calls.jsonl");
    const auto session = gametest::runHeadless(dir, scripts / "dress_session.txt", tall);
    EXPECT_EQ(session.exitCode, 0) << session.output;
    const auto labels = gametest::labelsIn(dir / "calls.jsonl");
    // Counts the labels that begin with a prefix, whatever follows it, so all the element labels
    // are added up together.
    const auto count = [&](const std::string& prefix) {
        return std::count_if(labels.begin(), labels.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // An exact total: a slide that brought the wrong button on screen, or a tap that missed, would
    // change it even if the script still ended well.
    EXPECT_EQ(count("Scenaplay***elem"), 30);
    EXPECT_EQ(count("Scenaplay***btnPozadina"), 2); // the panel opened and closed
    EXPECT_TRUE(std::filesystem::exists(dir / "dress-session/5-dressed.png"));
    std::filesystem::remove_all(dir);
}
