// The gallery photo shoot on the play scene: the host's picker, the picked file's address, the
// picture covering the view in its own proportions, pictures that do not load, pick again, cancel,
// done and the back key.

#include "engine/BoxCollider.h"
#include "engine/QuadRenderer.h"
#include "engine/Texture.h"
#include "photo/UcitajSliku.h"
#include "photo_fixture.h"
#include "platform/ImageCodecs.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using phototest::Shoot;

constexpr const char* kQuad = "SlikaKamera/SlikaPrava";

std::shared_ptr<engine::Texture> shown(Shoot& s) {
    return s.g().component<engine::QuadRenderer>(kQuad).mainTexture;
}
bool colliderOn(Shoot& s) {
    return s.g().component<engine::BoxCollider>("Scena1/Character1").enabled();
}
std::vector<std::uint8_t> pictureBytes(int w, int h) {
    engine::Image image(w, h);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i + 1] = 180;
        image.rgba[i + 3] = 255;
    }
    return platform::ImageCodecs().encodePng(image);
}
// The host answers the picker with `path`, as the messenger hands it on.
void picked(Shoot& s, const std::string& path) {
    s.rt().postMessage("Komunikacija", "PutanjaSlike", path);
    s.g().frames(2);
}

TEST(GalleryShoot, OpensThePickerAndShowsThePickedFileCoveringTheView) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("UcitajSliku");
    EXPECT_EQ(s.g().host().count("pickImage"), 1);
    EXPECT_EQ(s.g().labels().back(), "ucitajslikumenu***UcitajSliku");
    EXPECT_FALSE(colliderOn(s));
    EXPECT_TRUE(s.active("MenuSlikanje/UcitajSliku/btnDone"));
    EXPECT_TRUE(s.active("MenuSlikanje/UcitajSliku/btnRetake"));
    EXPECT_FALSE(s.active("Canvas/Panel/Scroll View"));
    EXPECT_EQ(s.object("MainScena/Buttons").localPosition(), (engine::Vec3{0, 0, -30}));
    // Nothing picked yet: no picture.
    EXPECT_FALSE(s.active("SlikaKamera"));

    // A wide picture, under a path with a blank and a hash: percent-encoded into its address.
    const std::string path = "/photos/a wide #1.png";
    s.web->files["file:///photos/a%20wide%20%231.png"] = pictureBytes(300, 40);
    picked(s, path);
    ASSERT_EQ(s.web->asked.size(), 1u);
    EXPECT_EQ(s.web->asked[0], "file:///photos/a%20wide%20%231.png");
    EXPECT_EQ(s.web->asked[0], game::UcitajSliku::address(path));
    EXPECT_TRUE(s.active("SlikaKamera"));
    ASSERT_TRUE(shown(s));
    EXPECT_EQ(shown(s)->width(), 300);
    EXPECT_EQ(shown(s)->height(), 40);
    // In its own proportions, covering the 15.75 x 28 view of 720 x 1280 (its sides cut), unturned.
    EXPECT_EQ(s.object(kQuad).localScale(), (engine::Vec3{210, 28, 1}));
    EXPECT_FLOAT_EQ(s.object(kQuad).localEulerAngles().z, 0);
}

TEST(GalleryShoot, AFileThatIsNoReadablePictureShowsNothingAndSaysWhy) {
    REQUIRE_BUILT_CONTENT();
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> bytes; // none: the file cannot be read
        const char* logged;
    };
    std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    // A PNG header claiming 100000 x 100000 pixels: over the decode limits.
    std::vector<std::uint8_t> huge = pictureBytes(2, 2);
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
    for (const Case& c : {Case{"missing", std::nullopt, "cannot read"},
                          Case{"not a picture", text, "shows no picture"},
                          Case{"too large", huge, "shows no picture"}}) {
        Shoot s;
        s.open("UcitajSliku");
        if (c.bytes)
            s.web->files["file:///x"] = *c.bytes;
        picked(s, "x");
        EXPECT_FALSE(s.active("SlikaKamera")) << c.name;
        EXPECT_FALSE(shown(s)) << c.name;
        bool logged = false;
        for (const auto& e : s.rt().log().entries())
            logged = logged || (e.level == engine::LogLevel::Error &&
                                e.text.find(c.logged) != std::string::npos &&
                                e.text.find("file:///x") != std::string::npos);
        EXPECT_TRUE(logged) << c.name;
    }
}

TEST(GalleryShoot, RetakeRepeatsTheWholeOpeningAndPickAgainOnlyAsksThePicker) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("UcitajSliku");
    s.web->files["file:///one.png"] = pictureBytes(8, 8);
    picked(s, "one.png");
    auto first = shown(s);
    // The collider is switched on by hand: retake switches it off again.
    s.g().component<engine::BoxCollider>("Scena1/Character1").setEnabled(true);
    s.tap("MenuSlikanje/UcitajSliku/btnRetake");
    EXPECT_TRUE(s.g().logHas("Ucitaj ponovo"));
    EXPECT_EQ(s.g().host().count("pickImage"), 2);
    EXPECT_EQ(s.g().labels().back(), "ucitajslikumenu***UcitajSliku");
    EXPECT_FALSE(colliderOn(s));
    // The picture loaded before stays until another comes, in its own proportions.
    EXPECT_EQ(shown(s), first);
    EXPECT_TRUE(s.active("SlikaKamera"));
    EXPECT_EQ(s.object(kQuad).localScale(), (engine::Vec3{28, 28, 1}));

    s.object("MenuSlikanje/UcitajSliku/btnSlikaj").setActive(true);
    s.tap("MenuSlikanje/UcitajSliku/btnSlikaj");
    EXPECT_EQ(s.g().host().count("pickImage"), 3);
    EXPECT_EQ(s.g().labels().back(), "ucitajslikumenu***UcitajSliku");
}

TEST(GalleryShoot, DoneWithoutAPictureOpensTheFinalScreenAfterTheInterstitial) {
    REQUIRE_BUILT_CONTENT();
    Shoot s;
    s.open("UcitajSliku");
    s.tap("MenuSlikanje/UcitajSliku/btnDone");
    EXPECT_EQ(s.g().host().argsOf("Eclipse_Reklame").back(), std::vector<std::string>{"Done 2"});
    EXPECT_EQ(s.g().labels().back(), "ucitajslikumenu***btnDone");
    EXPECT_TRUE(s.object("ZadnjiEkran").activeSelf());
    EXPECT_FALSE(s.active("MenuSlikanje"));
    EXPECT_TRUE(colliderOn(s));
    EXPECT_TRUE(s.object("MenuSlikanje/Slikanje/btnFrontKamera").activeSelf());
}

TEST(GalleryShoot, CancelAndTheBackKeyPutTheCharacterBackAndOnlyCancelSendsALabel) {
    REQUIRE_BUILT_CONTENT();
    for (bool cancel : {true, false}) {
        Shoot s;
        s.open("UcitajSliku");
        s.web->files["file:///one.png"] = pictureBytes(8, 8);
        picked(s, "one.png");
        auto& lik = s.object("Scena1");
        lik.setPosition({2, 3, 0});
        lik.setLocalScale({4, 4, 1});
        lik.setLocalEulerAngles({0, 0, 90});
        const auto labels = s.g().labels();
        if (cancel)
            s.tap("MenuSlikanje/UcitajSliku/btnCancelSlike");
        else
            s.back();
        auto expected = labels;
        if (cancel)
            expected.push_back("ucitajslikumenu***btnCancelSlike");
        EXPECT_EQ(s.g().labels(), expected);
        EXPECT_EQ(s.g().logHas("Ucitavanje ekran reset 1"), !cancel);
        EXPECT_EQ(lik.localPosition(), game::ButtonManager::dressUpPos);
        EXPECT_EQ(lik.localScale(), (engine::Vec3{1, 1, 1}));
        EXPECT_FLOAT_EQ(lik.rotationZ(), 0);
        EXPECT_FALSE(s.active("SlikaKamera"));
        EXPECT_FALSE(s.active("MenuSlikanje"));
        EXPECT_TRUE(s.active("Canvas/Panel/Scroll View"));
        EXPECT_TRUE(colliderOn(s));
        EXPECT_EQ(s.object("MainScena/Buttons").localPosition(), (engine::Vec3{0, -25, -3}));
        // A late answer from the picker finds the shoot closed and is dropped.
        picked(s, "one.png");
        EXPECT_FALSE(s.active("SlikaKamera"));
    }
}

} // namespace

// Every way out of the gallery shoot a player can take, opened from the chooser: the play scene
// comes back as it was (the bottom panel with its category row, no picked photo behind her) and a
// touch on a category and on an icon dresses her again.
TEST(GalleryShoot, EveryWayOutGivesThePlaySceneBackAndDressingGoesOn) {
    REQUIRE_BUILT_CONTENT();
    using Step = std::function<void(Shoot&)>;
    const Step pick = [](Shoot& s) {
        s.web->files["file:///one.png"] = pictureBytes(8, 8);
        picked(s, "one.png");
        ASSERT_TRUE(s.active("SlikaKamera"));
    };
    const Step cancel = [](Shoot& s) { s.tap("MenuSlikanje/UcitajSliku/btnCancelSlike"); };
    const Step back = [](Shoot& s) { s.back(); };
    const Step retake = [](Shoot& s) { s.tap("MenuSlikanje/UcitajSliku/btnRetake"); };
    const Step done = [](Shoot& s) { s.tap("MenuSlikanje/UcitajSliku/btnDone"); };
    const Step shown = [](Shoot& s) { s.g().seconds(2.5); };
    const Step restart = [](Shoot& s) { s.tap("ZadnjiEkran/BtnHolder/btnRestartZE"); };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"cancel before a picture", {cancel}},
        {"back before a picture", {back}},
        {"cancel on the picture", {pick, cancel}},
        {"back on the picture", {pick, back}},
        {"pick again, then back", {pick, retake, back}},
        {"done without a picture, then restart", {done, shown, restart}},
        {"done, then restart", {pick, done, shown, restart}},
        {"done, then home",
         {pick, done, shown, [](Shoot& s) { s.tap("ZadnjiEkran/BtnHolder/btnHomeZE"); }}},
        {"done, then back on the picture", {pick, done, shown, back}},
        {"done, then back during the capture", {pick, done, back}},
        {"done, then back on the loading ring",
         {pick, done, [](Shoot& s) { s.g().seconds(0.7); }, back}},
    };
    int icon = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shoot s;
        s.g().seconds(1.5);
        const phototest::PlayView before = phototest::playView(s.g());
        s.choose("UcitajSliku");
        ASSERT_TRUE(s.active("MenuSlikanje/UcitajSliku"));
        EXPECT_FALSE(s.active("Canvas/Panel"));
        for (const Step& step : row.steps)
            step(s);
        s.g().seconds(1.5);
        phototest::expectDressingGoesOn(s.g(), before, icon);
        icon = icon % 10 + 1;
    }
}
