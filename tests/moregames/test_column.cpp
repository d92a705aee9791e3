// The banner column of the home scene's more-games panel: the banners built from the catalogue
// in use, the column's collider and scroll range, the camera's size by aspect, taps that open a
// game's address (and drags that do not), and the slider and the column following each other.

#include "engine/BoxCollider.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/ClipRect.h"
#include "engine/Drawables.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "engine/Texture.h"
#include "moregames/IgraPodaci.h"
#include "moregames_fixture.h"
#include "platform/DesktopLinkOpener.h"

namespace mgtest {
namespace {

using game::MGSlider;
using game::PodesiMoreGamesWWW;
using game::UcitajSaServera;

// The home scene with a catalogue in use: the first `n` games of the sample (their pictures in
// the cache, but for `missing`), taken over from the server when `takenOver`.
class Column : public testing::Test {
protected:
    void open(std::size_t n, bool takenOver = true, const std::string& missing = "",
              int width = 720, int height = 1280,
              const std::vector<game::Catalogue::Entry>& extra = {}) {
        HOME_SCENE_OR_SKIP();
        data_ = gametest::freshFolder("dressup-column");
        auto o = MoreGamesRun::options(data_, {});
        o.width = width;
        o.height = height;
        run_ = std::make_unique<hometest::HomeGame>(std::move(o));
        const auto sample =
            game::readCatalogue(readFile(sampleFolder() / "banner.xml"), "sample").entries;
        fs::create_directories(data_ / "MoreGamesData");
        for (std::size_t i = 0; i < n && i < sample.size(); ++i) {
            const auto& e = sample.entries()[i];
            UcitajSaServera::igre.add(e);
            if (e.Slika != missing)
                fs::copy_file(sampleFolder() / e.Slika, data_ / "MoreGamesData" / e.Slika);
        }
        for (const auto& e : extra)
            UcitajSaServera::igre.add(e);
        for (const auto& [name, bytes] : cachedFiles_)
            std::ofstream(data_ / "MoreGamesData" / name, std::ios::binary) << bytes;
        run_->rt().platform().images = codec_;
        UcitajSaServera::moreGamesDataPath = (data_ / "MoreGamesData").string() + "/";
        UcitajSaServera::bAzurirano = takenOver;
        run_->load("ScenaMain");
        run_->frames(2);
        run_->object("MoreGames").setActive(true);
        run_->seconds(0.3);
        settlePictures();
    }
    // Frames until the rows near the window have their pictures (decoded on the background
    // threads, in real time); false after 20 seconds.
    bool settlePictures() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            run_->frame();
            if (panel().picturesSettled())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void TearDown() override {
        run_.reset();
        resetMoreGamesStatics();
        std::error_code ec;
        if (!data_.empty())
            fs::remove_all(data_, ec);
    }
    hometest::HomeGame& g() { return *run_; }
    engine::GameObject& column() { return g().object("MoreGames/MG_Container"); }
    engine::BoxCollider2D& columnCollider() {
        return g().component<engine::BoxCollider2D>("MoreGames/MG_Container");
    }
    PodesiMoreGamesWWW& panel() { return g().component<PodesiMoreGamesWWW>("MoreGames"); }
    MGSlider& slider() { return g().component<MGSlider>("MoreGames/1"); }
    engine::Vec2 at(engine::Vec3 world) { return g().screenPointOfWorld(world); }
    // A drag of the pointer by `dy` world units from a world point, in a few frames.
    void dragBy(engine::Vec3 from, float dy) {
        g().drag(at(from), at({from.x, from.y + dy, from.z}), 4);
    }

    // The picture on banner `name` ("4", "5", ...): its file's name, or the template's.
    std::string pictureOf(const std::string& name) {
        const engine::Sprite* sprite = spriteOf(name);
        return sprite ? sprite->name() : "";
    }
    std::pair<int, int> pictureSize(const std::string& name) {
        const engine::Sprite* sprite = spriteOf(name);
        const engine::Texture* texture = sprite ? sprite->texture().get() : nullptr;
        if (!texture)
            return {0, 0};
        return {texture->width(), texture->height()};
    }
    const engine::Sprite* spriteOf(const std::string& name) {
        engine::GameObject* banner = column().find(name);
        engine::GameObject* slika = banner ? banner->find("slika") : nullptr;
        auto* renderer = slika ? slika->getComponent<engine::SpriteRenderer>() : nullptr;
        return renderer ? renderer->sprite.get() : nullptr;
    }

    fs::path data_;
    std::unique_ptr<hometest::HomeGame> run_;
    // Files put in the cache folder before the panel opens, by name.
    std::map<std::string, std::string> cachedFiles_;
    std::shared_ptr<RecordingCodec> codec_ = std::make_shared<RecordingCodec>();
};

std::string pngOf(int w, int h, std::uint8_t shade) {
    engine::Image img(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); ++i)
        img.rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(shade + i / 4 % w);
    const auto bytes = platform::ImageCodecs().encodePng(img);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(Column, FiveGamesBuildFiveBannersAndTheScrollRangeForNineRows) {
    open(5, true, "snowflake_salon.png");
    if (!run_)
        return;
    // The rows are evenly spaced: the gap between two banners is the margin above the first, in
    // the window (a banner is 1.8 x 1.3 units high; the first one's top stands 0.7 below the
    // window's top edge at 5.2).
    const float step = panel().stepY;
    EXPECT_NEAR(step - 1.8f * 1.3f, 5.2f - (1 + 3.5f), 0.01f);
    EXPECT_EQ(panel().brRedova, 9);
    EXPECT_FLOAT_EQ(PodesiMoreGamesWWW::pomRangeY, 11 * step);
    EXPECT_TRUE(columnCollider().enabled());
    EXPECT_EQ(columnCollider().size, (engine::Vec2{10.5f, 11 * step - 7}));
    EXPECT_EQ(columnCollider().center, (engine::Vec2{-0.4f, 8 - 11 * step / 2}));
    EXPECT_TRUE(g().object("MoreGames/1").activeSelf());
    EXPECT_TRUE(g().object("MoreGames/Staza").activeSelf());
    EXPECT_FALSE(g().object("MoreGames/Prazno").activeSelf());
    EXPECT_EQ(panel().br_banner, 9);
    const auto& games = UcitajSaServera::igre.entries();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject* banner = column().find(std::to_string(4 + i));
        ASSERT_TRUE(banner);
        EXPECT_TRUE(banner->activeSelf());
        EXPECT_EQ(banner->localPosition(), (engine::Vec3{1.5f, 3.5f - step * i, 0}));
        EXPECT_EQ(banner->localScale(), (engine::Vec3{1.3f, 1.3f, 1}));
        const auto& data = *banner->getComponent<game::IgraPodaci>();
        EXPECT_EQ(data.zapis(), games[static_cast<std::size_t>(i)]);
        const auto& sprite = banner->find("slika")->getComponent<engine::SpriteRenderer>()->sprite;
        const auto& box = *banner->getComponent<engine::BoxCollider>();
        if (games[static_cast<std::size_t>(i)].Slika == "snowflake_salon.png") {
            // Not cached yet: the template's picture and collider.
            EXPECT_EQ(sprite->name(), "banner_template");
            EXPECT_EQ(box.size, (engine::Vec3{5, 1.8f, 0.2f}));
        } else {
            EXPECT_EQ(sprite->texture()->width(), 500);
            EXPECT_EQ(sprite->pivot(), (engine::Vec2{1, 1}));
            EXPECT_EQ(box.center, (engine::Vec3{-2.5f, -0.9f, 0}));
            EXPECT_EQ(box.size, (engine::Vec3{5, 1.8f, 0.2f}));
        }
    }
    EXPECT_FALSE(column().find("9"));
    // Reopening does not build again.
    g().object("MoreGames").setActive(false);
    g().object("MoreGames").setActive(true);
    g().seconds(0.3);
    EXPECT_EQ(panel().brRedova, 9);
    EXPECT_EQ(column().childCount(), 5u);
}

// An empty catalogue from the server: nothing to scroll, so no slider and no drag (the column
// once scrolled four empty rows); it is no missing connection either.
TEST_F(Column, AnEmptyCatalogueBuildsNoBannerAndDoesNotScroll) {
    open(0);
    if (!run_)
        return;
    EXPECT_EQ(column().childCount(), 0u);
    EXPECT_EQ(panel().brRedova, 4);
    EXPECT_FLOAT_EQ(PodesiMoreGamesWWW::pomRangeY, 0);
    EXPECT_FALSE(columnCollider().enabled());
    EXPECT_FALSE(g().object("MoreGames/1").activeSelf());
    EXPECT_FALSE(g().object("MoreGames/Staza").activeSelf());
    EXPECT_FALSE(g().object("MoreGames/Prazno").activeSelf());
}

TEST_F(Column, ACatalogueNotTakenOverShowsOnlyTheFixedEntriesAndDoesNotScroll) {
    open(3, false);
    if (!run_)
        return;
    EXPECT_EQ(column().childCount(), 0u);
    EXPECT_FLOAT_EQ(PodesiMoreGamesWWW::pomRangeY, 0);
    EXPECT_FALSE(columnCollider().enabled());
    // Offline: the line that says so, in two lines, and no slider over the empty window.
    EXPECT_TRUE(g().object("MoreGames/Prazno").activeSelf());
    EXPECT_EQ(g().component<engine::TextMesh>("MoreGames/Prazno").text,
              "No connection: the list will\nappear when you are online");
    EXPECT_FALSE(g().object("MoreGames/1").activeSelf());
    EXPECT_FALSE(g().object("MoreGames/Staza").activeSelf());
    const engine::Vec3 before = column().localPosition();
    dragBy({0, 2, -3}, 3);
    EXPECT_EQ(column().localPosition(), before);
    g().tap(g().screenPointOf("MoreGames/test2"));
    EXPECT_EQ(g().links().opened,
              (std::vector<std::string>{game::GameSettings::current().moreGamesLink(2)}));
    EXPECT_EQ(g().labels().back(), "More games***frostgownparade");
}

// Three banners fill the window to its bottom edge and no more: nothing to scroll, no slider.
TEST_F(Column, BannersThatFitTheWindowDoNotScroll) {
    open(3);
    if (!run_)
        return;
    EXPECT_EQ(column().childCount(), 3u);
    EXPECT_FLOAT_EQ(PodesiMoreGamesWWW::pomRangeY, 0);
    EXPECT_FALSE(columnCollider().enabled());
    EXPECT_FALSE(g().object("MoreGames/1").activeSelf());
    EXPECT_FALSE(g().object("MoreGames/Staza").activeSelf());
    EXPECT_FALSE(g().object("MoreGames/Prazno").activeSelf());
    // The third banner's bottom edge is inside the window.
    const engine::BoxCollider& third = *column().find("6")->getComponent<engine::BoxCollider>();
    EXPECT_GE(third.worldCenter().y - 0.9f * 1.3f, -4.0f - 0.01f);
}

// The catalogue taken over after the panel was first opened (the answer came late): the next
// opening builds its banners, and the notice and the empty slider go.
TEST_F(Column, ACatalogueTakenOverLaterShowsOnTheNextOpening) {
    open(5, false);
    if (!run_)
        return;
    ASSERT_TRUE(g().object("MoreGames/Prazno").activeSelf());
    g().object("MoreGames").setActive(false);
    UcitajSaServera::bAzurirano = true;
    g().object("MoreGames").setActive(true);
    g().seconds(0.3);
    EXPECT_EQ(column().childCount(), 5u);
    EXPECT_FALSE(g().object("MoreGames/Prazno").activeSelf());
    EXPECT_TRUE(g().object("MoreGames/1").activeSelf());
    EXPECT_TRUE(columnCollider().enabled());
}

// A panel closed before its banners were built (within 0.1 s of its first opening) builds them
// when it opens again.
TEST_F(Column, APanelClosedAtOnceBuildsItsBannersOnTheNextOpening) {
    HOME_SCENE_OR_SKIP();
    open(5);
    if (!run_)
        return;
    // open() waited 0.3 s; start over with a fresh scene closed at once.
    run_->load("ScenaMain");
    run_->frames(2);
    g().object("MoreGames").setActive(true);
    g().frame();
    g().object("MoreGames").setActive(false);
    g().seconds(0.3);
    g().object("MoreGames").setActive(true);
    g().seconds(0.3);
    EXPECT_EQ(column().childCount(), 5u);
}

TEST_F(Column, TheCameraSizeFollowsTheAspect) {
    struct Case {
        float aspect;
        float size;
    };
    // Between the listed shapes (and beyond them) the panel keeps the width share of a 16:9
    // phone (half a view of 4.78 units across) within the height it needs (6.7): a 19.5:9 phone
    // (0.4615) no longer shows it at two thirds of its width.
    const float w = 8.5f * 0.5625f;
    const Case cases[] = {{0.485f, 8.7f},         {0.49f, w / 0.49f}, {0.5f, 8.5f},
                          {0.5625f, 8.5f},        {0.6f, w / 0.6f},   {0.625f, 6.7f},
                          {0.63f, w / 0.63f},     {0.65f, 8.1f},      {0.7f, 6.83f},
                          {0.75f, 6.7f},          {0.8f, 6.7f},       {1.2f, 6.7f},
                          {0.4615f, w / 0.4615f}, {0.3f, 14},         {0, 14}};
    for (const Case& c : cases)
        EXPECT_NEAR(PodesiMoreGamesWWW::cameraSizeFor(c.aspect), c.size, 0.01f) << c.aspect;
    open(1, true, "", 1080, 1920);
    if (!run_)
        return;
    EXPECT_FLOAT_EQ(engine::Camera::main(g().rt())->orthographicSize, 8.5f);
}

TEST_F(Column, TapsOpenTheGamesAddressAndDragsDoNot) {
    open(5);
    if (!run_)
        return;
    const std::string second = UcitajSaServera::igre.entries()[1].Adresa;
    const engine::Vec3 banner =
        column().find("5")->getComponent<engine::BoxCollider>()->worldCenter();
    // A plain tap, then a drag of less than 0.1 units: both are taps.
    g().tap(at(banner));
    dragBy(banner, 0.05f);
    EXPECT_LT(MGSlider::distance, 0.1f);
    EXPECT_EQ(g().links().opened, (std::vector<std::string>{second, second}));
    // A drag of half a unit is no tap and does not move the column (up to 1 unit).
    const engine::Vec3 before = column().localPosition();
    dragBy(banner, 0.5f);
    EXPECT_NEAR(MGSlider::distance, 0.5f, 0.02f);
    EXPECT_EQ(g().links().opened.size(), 2u);
    EXPECT_EQ(column().localPosition(), before);
    // A drag of 3 units scrolls the column with the finger and moves the handle.
    dragBy(banner, 3);
    EXPECT_EQ(g().links().opened.size(), 2u);
    EXPECT_NEAR(column().localPosition().y, before.y + 3, 0.05f);
    EXPECT_NEAR(slider().SliderVal, (before.y + 3) / PodesiMoreGamesWWW::pomRangeY, 1e-3f);
    EXPECT_LT(g().object("MoreGames/1").localPosition().y, slider().MaxPosY);
    // The fixed entries and the analytics labels (the drag before does not count against a
    // touch outside the column); a banner without an entry is an error only.
    const char* fixedLabels[] = {"More games***lanternfablegame", "More games***frostgownparade",
                                 "More games***duskmaskparade"};
    for (int k = 1; k <= 3; ++k) {
        const auto labels = g().labels().size();
        g().tap(g().screenPointOf("MoreGames/test" + std::to_string(k)));
        EXPECT_EQ(g().links().opened.back(), game::GameSettings::current().moreGamesLink(k)) << k;
        EXPECT_EQ(g().labels().size(), labels + 1) << k;
        EXPECT_EQ(g().labels().back(), fixedLabels[k - 1]);
    }
    panel().tap("1");
    EXPECT_TRUE(g().logHas("PodesiMoreGamesWWW: openURL error"));
    EXPECT_EQ(g().links().opened.size(), 5u);
    // "DugmeBack" closes the panel (through the home screen).
    g().tap(g().screenPointOf("MoreGames/DugmeBack"));
    EXPECT_FALSE(g().object("MoreGames").activeSelf());
}

TEST_F(Column, AnAddressOpensOnlyThroughThePlatformsSafeLinkHandler) {
    open(0, true, "", 720, 1280,
         {{"file:///etc/passwd", "Hostile", "hostile.png"},
          {"mailto:?attach=/root/.ssh/id_rsa", "Mail", "mail.png"},
          {"https://store.example.com/app/ok", "Fine", "fine.png"}});
    if (!run_)
        return;
    std::vector<std::string> launched;
    g().rt().platform().links = std::make_shared<platform::DesktopLinkOpener>(
        [&](const std::vector<std::string>& argv) {
            launched.push_back(argv.back());
            return true;
        },
        [](const std::string&) {});
    panel().tap("4");
    EXPECT_TRUE(g().logHas("PodesiMoreGamesWWW: openURL error"));
    panel().tap("5"); // a mail with a local file attached
    EXPECT_TRUE(launched.empty());
    panel().tap("6");
    EXPECT_EQ(launched, (std::vector<std::string>{"https://store.example.com/app/ok"}));
}

TEST_F(Column, BannersOutsideTheWindowAreNotDrawnAndTakeNoTap) {
    open(5);
    if (!run_)
        return;
    // "7" hangs below the window's bottom edge at the start: its top shows, its bottom not.
    const engine::Vec3 seventh =
        column().find("7")->getComponent<engine::BoxCollider>()->worldCenter();
    const engine::Vec3 below{seventh.x, -6.0f, seventh.z};
    g().tap(at(below));
    EXPECT_TRUE(g().links().opened.empty());
    // Its picture is drawn through the window: the clip is the window's world rectangle.
    const engine::GameObject* picture = column().find("7")->find("slika");
    bool seen = false;
    for (const engine::Drawable& d : engine::collectDrawables(g().rt()))
        if (d.object == picture) {
            seen = true;
            ASSERT_TRUE(d.clip);
            EXPECT_EQ(*d.clip, (engine::Rect{-3.95f, -4.0f, 6.9f, 9.2f}));
        }
    EXPECT_TRUE(seen);
    EXPECT_EQ(engine::Physics::raycastName(g().rt(), at(below), 30), "Zatamni");
}

TEST_F(Column, TheSliderAndTheColumnFollowEachOther) {
    open(5);
    if (!run_)
        return;
    MGSlider& s = slider();
    engine::GameObject& handle = g().object("MoreGames/1");
    // Dragging the handle: it sits 1.3 above the finger within its track, and the column goes
    // to pomRangeY * SliderVal * 0.5 + 1.5.
    g().press(g().screenPointOf("MoreGames/1"));
    const float fingerY = 0.0f;
    g().moveTo(at({3.2f, fingerY, -3}));
    EXPECT_FLOAT_EQ(handle.localPosition().y, fingerY + 1.3f);
    EXPECT_EQ(handle.localPosition().x, 3.2f);
    const float v = (s.MaxPosY - (fingerY + 1.3f)) / (s.MaxPosY - s.MinPosY);
    EXPECT_NEAR(s.SliderVal, v, 1e-5f);
    EXPECT_NEAR(column().localPosition().y, PodesiMoreGamesWWW::pomRangeY * v * 0.5f + 1.5f, 1e-4f);
    g().moveTo(at({3.2f, -20, -3})); // beyond the track's end
    EXPECT_FLOAT_EQ(handle.localPosition().y, s.MinPosY);
    EXPECT_FLOAT_EQ(s.SliderVal, 1);
    // Released above 16: the column is put at 18, depth 0.
    g().releaseAt(at({3.2f, -20, -3}));
    EXPECT_EQ(column().localPosition(), (engine::Vec3{1.2f, 18, 0}));
    EXPECT_FALSE(s.isSliderOver);
    // Just above 16 it snaps the same; just below it stays where the handle put it.
    for (const float at16 : {16.5f, 15.5f}) {
        SCOPED_TRACE(at16);
        const float value = (at16 - 1.5f) / (PodesiMoreGamesWWW::pomRangeY * 0.5f);
        const float finger = s.MaxPosY - value * (s.MaxPosY - s.MinPosY) - 1.3f;
        g().press(g().screenPointOf("MoreGames/1"));
        g().moveTo(at({3.2f, finger, -3}));
        ASSERT_NEAR(column().localPosition().y, at16, 0.05f);
        g().releaseAt(at({3.2f, finger, -3}));
        if (at16 > 16) {
            EXPECT_EQ(column().localPosition(), (engine::Vec3{1.2f, 18, 0}));
        } else {
            EXPECT_NEAR(column().localPosition().y, at16, 0.05f);
            EXPECT_EQ(column().localPosition().z, -3);
        }
    }
}

TEST_F(Column, SettingTheSliderValueCarriesTheCorrectionBelowZero) {
    MGSlider s;
    s.MinPosY = -4;
    s.MaxPosY = 6;
    // p = 6 - 10 v - pom; a p below 0 carries 2 into the next setting, 0 or more clears it.
    struct Step {
        float v, pomBefore, p, pomAfter;
    };
    const Step steps[] = {
        {0.2f, 0, 4, 0}, {0.7f, 0, -1, 2}, {0.7f, 2, -3, 2}, {0.3f, 2, 1, 0}, {1.0f, 0, -4, 0}};
    for (const Step& st : steps) {
        ASSERT_FLOAT_EQ(s.pom, st.pomBefore) << st.v;
        s.setSliderVal(st.v);
        EXPECT_FLOAT_EQ(s.SliderVal, st.v);
        EXPECT_FLOAT_EQ(s.pom, st.pomAfter) << st.v << " (p " << st.p << ")";
    }
}

// A long catalogue: a banner's picture is decoded, on the background threads, only while its row
// is in the window or near it, and let go when the row moves away or the panel closes; the
// rows in the window always get theirs, wherever the player scrolls.
TEST_F(Column, BannerPicturesAreDecodedOffTheFrameOnlyNearTheWindow) {
    constexpr int kGames = 40;
    std::vector<game::Catalogue::Entry> games;
    for (int i = 0; i < kGames; ++i) {
        const std::string n = std::to_string(i);
        games.push_back({"https://store.example.com/app/g" + n, "Game " + n, "g" + n + ".png"});
        cachedFiles_["g" + n + ".png"] = pngOf(500, 180, static_cast<std::uint8_t>(i * 5));
    }
    open(0, true, "", 720, 1280, games);
    if (!run_)
        return;
    const engine::Rect window = column().getComponent<engine::ClipRect>()->worldRect();
    // Rows wholly in the window show their pictures; rows two windows away or more do not, and
    // no more rows hold a picture than the window and half a window either side take.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(settlePictures());
        int holding = 0, inWindow = 0;
        for (int i = 0; i < kGames; ++i) {
            const std::string name = std::to_string(4 + i);
            const float top = column().find(name)->position().y;
            const bool shown = pictureOf(name) == games[static_cast<std::size_t>(i)].Slika;
            holding += shown;
            if (top < window.y + window.height && top - 1.8f * 1.3f > window.y) {
                ++inWindow;
                EXPECT_TRUE(shown) << name;
            }
            if (top < window.y - 2 * window.height || top > window.y + 3 * window.height) {
                EXPECT_FALSE(shown) << name;
            }
        }
        EXPECT_GE(inWindow, 2);
        EXPECT_LE(holding, 7);
        EXPECT_EQ(panel().picturesShown(), static_cast<std::size_t>(holding));
    };
    check("opened");
    EXPECT_EQ(pictureOf(std::to_string(4 + kGames - 1)), "banner_template");
    // The slider held at the bottom of its track: the column's middle rows.
    g().press(g().screenPointOf("MoreGames/1"));
    g().moveTo(at({3.2f, -20, -3}));
    check("held at the bottom");
    EXPECT_EQ(pictureOf("4"), "banner_template");
    // Let go there: the column is put at 18.
    g().releaseAt(at({3.2f, -20, -3}));
    g().frame();
    EXPECT_FLOAT_EQ(column().localPosition().y, 18);
    check("let go");
    // Every decode of a banner ran off the frame, and no picture was decoded before its row
    // came near: far fewer decodes than banners.
    int decodes = 0;
    for (const auto& call : codec_->calls()) {
        if (call.what.rfind("g", 0) != 0)
            continue;
        ++decodes;
        EXPECT_NE(call.thread, std::this_thread::get_id()) << call.what << " in a frame";
    }
    EXPECT_GT(decodes, 0);
    EXPECT_LT(decodes, kGames / 2);
    // Closing the panel lets every picture go; opening it again brings the window's back.
    g().tap(g().screenPointOf("MoreGames/btnCloseMoreGames"));
    EXPECT_FALSE(g().object("MoreGames").activeSelf());
    EXPECT_EQ(panel().picturesShown(), 0u);
    EXPECT_EQ(panel().bannerBudget().used(), 0u);
    g().tap(g().screenPointOf("Canvas/Buttons/btnMoreGames"));
    EXPECT_TRUE(g().object("MoreGames").activeSelf());
    check("opened again");
}

// A cached picture larger than a banner shows (a cache from before the bound, or a file put
// there) is shown scaled down, and the log says so; the banner's collider fits what it shows.
TEST_F(Column, ACachedPictureLargerThanABannerIsShownScaledDown) {
    cachedFiles_["huge.png"] = pngOf(2048, 2048, 40);
    open(0, true, "", 720, 1280, {{"https://store.example.com/app/huge", "Huge", "huge.png"}});
    if (!run_)
        return;
    ASSERT_EQ(pictureOf("4"), "huge.png");
    EXPECT_EQ(pictureSize("4"), std::make_pair(720, 720));
    EXPECT_EQ(column().find("4")->getComponent<engine::BoxCollider>()->size,
              (engine::Vec3{7.2f, 7.2f, 0.2f}));
    const std::string note = "huge.png is 2048 x 2048 pixels, more than a banner shows (at most "
                             "2000 x 720): scaled to 720 x 720";
    EXPECT_TRUE(g().logHas(note));
    // Closed and opened again: decoded again, logged once.
    g().tap(g().screenPointOf("MoreGames/btnCloseMoreGames"));
    EXPECT_EQ(pictureOf("4"), "banner_template");
    g().tap(g().screenPointOf("Canvas/Buttons/btnMoreGames"));
    ASSERT_TRUE(settlePictures());
    EXPECT_EQ(pictureOf("4"), "huge.png");
    int notes = 0;
    for (const auto& line : g().rt().log().entries())
        notes += line.text.find(note) != std::string::npos;
    EXPECT_EQ(notes, 1);
}

} // namespace
} // namespace mgtest
