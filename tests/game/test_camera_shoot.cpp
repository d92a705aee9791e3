// The camera photo shoot on the play scene: opening the camera as a live picture, its size
// and mirroring, take, retake, switch, cancel, done and the back key, and cameras that fail.

#include "engine/BoxCollider.h"
#include "engine/CameraTexture.h"
#include "engine/QuadRenderer.h"
#include "engine/Texture.h"
#include "photo/SlikanjeSkripta.h"
#include "photo_fixture.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

using phototest::Shoot;
using phototest::ShootOptions;

constexpr const char* kShoot = "MenuSlikanje/Slikanje";
constexpr const char* kQuad = "SlikaKamera/SlikaPrava";

game::SlikanjeSkripta& skripta(Shoot& s) {
    return s.g().component<game::SlikanjeSkripta>(kShoot);
}
engine::Vec3 quadScale(Shoot& s) {
    return s.object(kQuad).localScale();
}
std::shared_ptr<engine::Texture> shown(Shoot& s) {
    return s.g().component<engine::QuadRenderer>(kQuad).mainTexture;
}
// The live camera delivers a 640 x 480 frame, and the shoot sees it within two frames.
void feedArrives(Shoot& s, int w = 640, int h = 480) {
    ASSERT_NE(s.cameras->feed, nullptr);
    s.cameras->feed->deliver(w, h);
    s.g().frames(3);
}

TEST(CameraShoot, OpensTheCameraAsALivePictureMirroredOnlyForTheFrontCamera) {
    REQUIRE_BUILT_CONTENT();
    struct Case {
        bool front;
        float x; // horizontal scale of the quad: aspect times 22, negative when mirrored
    };
    for (const Case c : {Case{false, 640.0f / 480 * 22}, Case{true, -640.0f / 480 * 22}}) {
        Shoot s(ShootOptions{0, {{"cam", c.front}}});
        s.open("Slikanje");
        EXPECT_EQ(s.cameras->opened, std::vector<std::string>{"cam"});
        EXPECT_TRUE(skripta(s).kameraAktivna());
        EXPECT_TRUE(s.active("SlikaKamera"));
        // One camera: no switch button.
        EXPECT_FALSE(s.object("MenuSlikanje/Slikanje/btnFrontKamera").activeSelf());
        EXPECT_TRUE(s.active("MenuSlikanje/Slikanje/btnTake"));
        EXPECT_FALSE(s.active("MenuSlikanje/Slikanje/btnDone"));
        // The play buttons pushed back behind the picture.
        EXPECT_EQ(s.object("MainScena/Buttons").localPosition(), (engine::Vec3{0, -25, -30}));
        // The character's own collider is off, so the gestures find "Scena1".
        EXPECT_FALSE(s.g().component<engine::BoxCollider>("Scena1/Character1").enabled());
        feedArrives(s);
        EXPECT_FLOAT_EQ(quadScale(s).x, c.x) << c.front;
        EXPECT_FLOAT_EQ(quadScale(s).y, 22);
        EXPECT_FLOAT_EQ(s.object(kQuad).localEulerAngles().z, 270);
        // The picture follows the feed: its texture is the camera's, at the frame's size.
        ASSERT_EQ(shown(s), skripta(s).teksturaKamera()->texture());
        EXPECT_EQ(shown(s)->width(), 640);
    }
}

TEST(CameraShoot, AFeedBelowHeight50KeepsThePlaceholderAndIsTestedEverySecondFrame) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("Slikanje");
    EXPECT_FLOAT_EQ(quadScale(s).x, 23);
    EXPECT_FLOAT_EQ(quadScale(s).y, 32);
    s.cameras->feed->deliver(64, 49);
    s.g().frames(20);
    EXPECT_FLOAT_EQ(quadScale(s).x, 23);
    EXPECT_FLOAT_EQ(quadScale(s).y, 32);
    // A frame of height 50 reaches the picture when the frame is drawn; arriving in either of
    // two consecutive frames it is seen one frame apart: the test runs every second frame.
    std::vector<int> delays;
    for (int offset = 0; offset < 2; ++offset) {
        Shoot t;
        t.open("Slikanje");
        t.g().frames(offset);
        t.cameras->feed->deliver(100, 50);
        int n = 0;
        while (quadScale(t).y != 22 && n < 10) {
            t.g().frame();
            ++n;
        }
        delays.push_back(n);
    }
    EXPECT_EQ(std::abs(delays[0] - delays[1]), 1);
    for (int d : delays)
        EXPECT_LE(d, 3);
}

TEST(CameraShoot, TakeFreezesAndOnAFrozenPictureOpensTheCameraAgainWithoutALabel) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("Slikanje");
    feedArrives(s);
    auto live = skripta(s).teksturaKamera();
    const auto version = live->texture()->version();
    const int shutter = s.played("kamera");
    s.tap("MenuSlikanje/Slikanje/btnTake");
    EXPECT_FALSE(skripta(s).kameraAktivna());
    EXPECT_FALSE(live->isPlaying());
    EXPECT_FALSE(s.object("MenuSlikanje/Slikanje/btnTake").activeSelf());
    EXPECT_TRUE(s.active("MenuSlikanje/Slikanje/btnRetake"));
    EXPECT_TRUE(s.active("MenuSlikanje/Slikanje/btnDone"));
    EXPECT_EQ(s.played("kamera"), shutter + 1);
    EXPECT_EQ(s.g().labels().back(), "kamera***btnSlikaj");
    // Frozen: the picture keeps its frame.
    s.g().frames(5);
    EXPECT_EQ(live->texture()->version(), version);

    // "btnRetake" is where "btnTake" was hidden; "btnTake" itself on a frozen picture (shown
    // again by hand here, as a scene might keep it) restarts without a label.
    s.object("MenuSlikanje/Slikanje/btnTake").setActive(true);
    const auto labels = s.g().labels().size();
    s.tap("MenuSlikanje/Slikanje/btnTake");
    EXPECT_EQ(s.g().labels().size(), labels);
    EXPECT_EQ(s.cameras->opened.size(), 2u);
    EXPECT_TRUE(skripta(s).kameraAktivna());
    EXPECT_EQ(s.played("kamera"), shutter + 2);
    EXPECT_FALSE(s.active("MenuSlikanje/Slikanje/btnDone"));
}

TEST(CameraShoot, RetakeFreezesALivePictureAndRestartsAFrozenOne) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("Slikanje");
    feedArrives(s);
    // Retake on a live picture (a scene showing it while live) freezes it with its own label.
    s.object("MenuSlikanje/Slikanje/btnRetake").setActive(true);
    s.tap("MenuSlikanje/Slikanje/btnRetake");
    EXPECT_FALSE(skripta(s).kameraAktivna());
    EXPECT_EQ(s.g().labels().back(), "kamera***btnRetake");
    EXPECT_EQ(s.cameras->opened.size(), 1u);
    // On the frozen picture: the label, then the camera again.
    const auto labels = s.g().labels();
    s.tap("MenuSlikanje/Slikanje/btnRetake");
    auto expected = labels;
    expected.push_back("kamera***btnRetake");
    EXPECT_EQ(s.g().labels(), expected);
    EXPECT_EQ(s.cameras->opened.size(), 2u);
    EXPECT_TRUE(skripta(s).kameraAktivna());
    EXPECT_TRUE(s.active("MenuSlikanje/Slikanje/btnTake"));
}

TEST(CameraShoot, CancelOnAFrozenPictureIsSilentAndTheBackKeyOnlySendsEscapeWhileLive) {
    REQUIRE_BUILT_CONTENT();
    {
        Shoot s;
        s.open("Slikanje");
        feedArrives(s);
        s.tap("MenuSlikanje/Slikanje/btnTake");
        const auto labels = s.g().labels();
        const int clicks = s.played("klik");
        s.tap("MenuSlikanje/Slikanje/btnCancelSlike");
        EXPECT_EQ(s.g().labels(), labels);
        EXPECT_EQ(s.played("klik"), clicks);
        EXPECT_FALSE(s.active("MenuSlikanje"));
        EXPECT_FALSE(s.active("SlikaKamera"));
        EXPECT_TRUE(s.active("Canvas/Panel/Scroll View"));
    }
    {
        Shoot s;
        s.open("Slikanje");
        feedArrives(s);
        const int clicks = s.played("klik");
        s.tap("MenuSlikanje/Slikanje/btnCancelSlike");
        EXPECT_EQ(s.g().labels().back(), "kamera***btnCancelSlike");
        EXPECT_EQ(s.played("klik"), clicks + 1);
        EXPECT_FALSE(s.active("MenuSlikanje"));
    }
    for (bool frozen : {false, true}) {
        Shoot s;
        s.open("Slikanje");
        feedArrives(s);
        auto camera = skripta(s).teksturaKamera();
        if (frozen)
            s.tap("MenuSlikanje/Slikanje/btnTake");
        const auto labels = s.g().labels();
        s.back();
        EXPECT_FALSE(s.active("MenuSlikanje")) << frozen;
        EXPECT_FALSE(camera->isPlaying());
        auto expected = labels;
        if (!frozen)
            expected.push_back("kamera***escape");
        EXPECT_EQ(s.g().labels(), expected);
    }
}

TEST(CameraShoot, ResetPutsTheCharacterBackWhereSheIsDressed) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("Slikanje");
    auto& lik = s.object("Scena1");
    lik.setPosition({3, 4, 0});
    lik.setLocalScale({5, 5, 1});
    lik.setLocalEulerAngles({0, 0, 40});
    s.tap("MenuSlikanje/Slikanje/btnCancelSlike");
    EXPECT_EQ(lik.localPosition(), game::ButtonManager::dressUpPos);
    EXPECT_EQ(lik.localScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(lik.rotationZ(), 0);
    EXPECT_TRUE(s.g().component<engine::BoxCollider>("Scena1/Character1").enabled());
    EXPECT_EQ(s.object("MainScena/Buttons").localPosition(), (engine::Vec3{0, -25, -3}));
    // The shoot's end keeps the player in the play scene: no "Loading" a second later.
    s.g().seconds(1.5);
    EXPECT_EQ(s.g().scene(), "ScenaPlay");
}

TEST(CameraShoot, TheSecondCameraIsKeptForTheNextShoot) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("Slikanje");
    EXPECT_TRUE(s.active("MenuSlikanje/Slikanje/btnFrontKamera"));
    const int clicks = s.played("klik");
    s.tap("MenuSlikanje/Slikanje/btnFrontKamera");
    EXPECT_EQ(s.cameras->opened, (std::vector<std::string>{"back", "front"}));
    EXPECT_EQ(s.g().labels().back(), "kamera***btnFrontKamera");
    EXPECT_EQ(s.played("klik"), clicks + 1);
    feedArrives(s);
    EXPECT_LT(quadScale(s).x, 0); // the front camera is mirrored
    // The switch goes back to the first camera, and on again.
    s.tap("MenuSlikanje/Slikanje/btnFrontKamera");
    s.tap("MenuSlikanje/Slikanje/btnFrontKamera");
    EXPECT_EQ(s.cameras->opened, (std::vector<std::string>{"back", "front", "back", "front"}));
    s.tap("MenuSlikanje/Slikanje/btnCancelSlike");
    s.open("Slikanje");
    EXPECT_EQ(s.cameras->opened.back(), "front");
}

TEST(CameraShoot, ACameraThatFailsIsLoggedAndTheButtonsKeepWorking) {
    REQUIRE_BUILT_CONTENT();
    {
        // No camera at all: logged; take (shown again) tries again; cancel still leaves.
        Shoot s(ShootOptions{0, {}});
        s.open("Slikanje");
        EXPECT_TRUE(s.g().logHas("No camera named ''"));
        EXPECT_FALSE(skripta(s).kameraAktivna());
        s.g().frames(10);
        s.tap("MenuSlikanje/Slikanje/btnCancelSlike");
        EXPECT_FALSE(s.active("MenuSlikanje"));
    }
    {
        // A busy device: its reason is logged; done still opens the final screen.
        Shoot s(ShootOptions{0, {{"busy", false}}});
        s.cameras->refuse.insert("busy");
        s.open("Slikanje");
        EXPECT_TRUE(s.g().logHas("Camera 'busy' is busy"));
        EXPECT_FALSE(skripta(s).kameraAktivna());
        // Take on the frozen (never live) picture tries again, and now the camera runs.
        s.cameras->refuse.clear();
        s.tap("MenuSlikanje/Slikanje/btnTake");
        EXPECT_TRUE(skripta(s).kameraAktivna());
        feedArrives(s);
        EXPECT_FLOAT_EQ(quadScale(s).y, 22);
    }
    {
        // A feed that does not start says why.
        Shoot s(ShootOptions{0, {{"dead", false}}});
        s.cameras->failToRun.insert("dead");
        s.open("Slikanje");
        EXPECT_TRUE(s.g().logHas("Camera 'dead' did not start: the device is busy"));
        EXPECT_FALSE(skripta(s).kameraAktivna());
    }
}

TEST(CameraShoot, DoneFreezesTheCameraAndKeepsThePictureUpForTheFinalScreen) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("Slikanje");
    feedArrives(s);
    auto camera = skripta(s).teksturaKamera();
    // The take button gives way to done only when frozen; done works on a live picture too.
    s.object("MenuSlikanje/Slikanje/btnDone").setActive(true);
    s.tap("MenuSlikanje/Slikanje/btnDone");
    EXPECT_FALSE(camera->isPlaying());
    EXPECT_EQ(s.g().labels().back(), "kamera***btnDone");
    EXPECT_TRUE(s.g().logHas("Stopira kameru"));
    EXPECT_FALSE(s.active("MenuSlikanje"));
    EXPECT_TRUE(s.object("ZadnjiEkran").activeSelf());
    EXPECT_TRUE(s.active("SlikaKamera"));
    EXPECT_EQ(shown(s), camera->texture());
    EXPECT_TRUE(s.g().component<engine::BoxCollider>("Scena1/Character1").enabled());
}

} // namespace

// Every way out of the camera shoot a player can take, opened from the chooser: the play scene
// comes back as it was (the bottom panel with its category row, no camera picture) and a touch on
// a category and on an icon dresses her again.
TEST(CameraShoot, EveryWayOutGivesThePlaySceneBackAndDressingGoesOn) {
    REQUIRE_BUILT_CONTENT();
    using Step = std::function<void(Shoot&)>;
    const Step live = [](Shoot& s) { feedArrives(s); };
    const Step frozen = [](Shoot& s) {
        feedArrives(s);
        s.tap("MenuSlikanje/Slikanje/btnTake");
    };
    const Step cancel = [](Shoot& s) { s.tap("MenuSlikanje/Slikanje/btnCancelSlike"); };
    const Step back = [](Shoot& s) { s.back(); };
    const Step done = [](Shoot& s) { s.tap("MenuSlikanje/Slikanje/btnDone"); };
    const Step shown = [](Shoot& s) { s.g().seconds(2.5); };
    struct Row {
        const char* name;
        double settle; // seconds of the play scene before the camera button
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"cancel while the camera starts", 1.5, {cancel}},
        {"cancel on the live picture", 1.5, {live, cancel}},
        {"cancel on the frozen picture", 1.5, {frozen, cancel}},
        {"back while the camera starts", 1.5, {back}},
        {"back on the live picture", 1.5, {live, back}},
        {"back on the frozen picture", 1.5, {frozen, back}},
        {"the other camera, then cancel",
         1.5,
         {live, [](Shoot& s) { s.tap("MenuSlikanje/Slikanje/btnFrontKamera"); }, cancel}},
        {"opened while the category row scrolls open, then back", 0.3, {back}},
        {"done, then restart",
         1.5,
         {frozen, done, shown, [](Shoot& s) { s.tap("ZadnjiEkran/BtnHolder/btnRestartZE"); }}},
        {"done, then home",
         1.5,
         {frozen, done, shown, [](Shoot& s) { s.tap("ZadnjiEkran/BtnHolder/btnHomeZE"); }}},
        {"done, then back on the picture", 1.5, {frozen, done, shown, back}},
        {"done, then back during the capture", 1.5, {frozen, done, back}},
        {"done, then back on the loading ring",
         1.5,
         {frozen, done, [](Shoot& s) { s.g().seconds(0.7); }, back}},
        {"done on the live picture, then restart",
         1.5,
         {live, [](Shoot& s) { s.object("MenuSlikanje/Slikanje/btnDone").setActive(true); }, done,
          shown, [](Shoot& s) { s.tap("ZadnjiEkran/BtnHolder/btnRestartZE"); }}},
    };
    int icon = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shoot s;
        s.g().seconds(row.settle);
        const phototest::PlayView before = phototest::playView(s.g());
        s.choose("Slikanje");
        ASSERT_TRUE(s.active("MenuSlikanje/Slikanje"));
        EXPECT_FALSE(s.active("Canvas/Panel"));
        for (const Step& step : row.steps)
            step(s);
        s.g().seconds(1.5); // the opening scroll ends, the press animations are over
        phototest::expectDressingGoesOn(s.g(), before, icon);
        icon = icon % 10 + 1;
    }
}
