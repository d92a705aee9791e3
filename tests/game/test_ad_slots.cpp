// What the ad slots show on the desktop: the built game on the desktop platform, as a window
// shows it (the renderer's shown frame, not a capture). Nothing by default (the desktop has no
// ad network): the home screen's banner room shows the scene and an interstitial covers
// nothing; with the placeholders asked for (--ads placeholder) the marked boxes stand where a
// phone shows its ads, and everything below the banner stays exactly where it was.

#include "app/GameStart.h"
#include "host/Adtools_3.h"
#include "platform/DesktopPlatform.h"
#include "static_state.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct Shown {
    engine::Image home, interstitial;
};

// Plays from the splash screen to the home screen (its banner asked for a second after it
// comes), then asks for an interstitial as closing a home dialog does; what the screen shows
// at both moments.
Shown play(const std::string& ads) {
    const fs::path data =
        fs::temp_directory_path() / ("dressup-ads-" + std::to_string(::getpid()) + "-" + ads);
    fs::remove_all(data);
    engine::RuntimeConfig config;
    config.assetsDir = DRESSUP_ASSET_DIR;
    config.dataDir = data;
    config.headless = true;
    config.seeded = true;
    config.screen = {720, 1280, 320};
    Shown shown;
    {
        engine::Runtime runtime(config);
        runtime.log().setEcho(false);
        engine::registerEngineComponents(runtime.components());
        platform::AppOptions options;
        options.headless = true;
        options.ads = ads;
        options.camera = "synthetic";
        options.renderThreads = 2;
        platform::DesktopPlatform desktop(runtime, options);
        runtime.setPlatform(desktop.services());
        game::prepareGame(runtime);
        runtime.scenes().loadSceneNow("Splash");
        auto run = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
                runtime.frame(1.0 / 60);
        };
        run(4.5);
        EXPECT_EQ(runtime.scenes().activeSceneName(), "ScenaMain");
        shown.home = desktop.renderer().shownFrame();
        game::Adtools_3::showInterstitial(runtime, "BackToHome");
        run(0.3);
        shown.interstitial = desktop.renderer().shownFrame();
    }
    gametest::resetGameStatics();
    std::error_code ec;
    fs::remove_all(data, ec);
    return shown;
}

const std::uint8_t* at(const engine::Image& p, int x, int y) {
    return p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
}

// How many pixels of rows [top, bottom) differ between two pictures of one size.
long differingPixels(const engine::Image& a, const engine::Image& b, int top, int bottom) {
    long n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < a.width; ++x)
            n += std::equal(at(a, x, y), at(a, x, y) + 4, at(b, x, y)) ? 0 : 1;
    return n;
}

// Whether the pixel is the placeholder banner's yellow frame.
bool placeholderYellow(const engine::Image& p, int x, int y) {
    const std::uint8_t* c = at(p, x, y);
    return c[0] == 250 && c[1] == 220 && c[2] == 60;
}

TEST(AdSlots, NothingByDefaultAndThePlaceholdersOnlyWhenAsked) {
    if (!fs::is_directory(fs::path(DRESSUP_ASSET_DIR) / "scenes"))
        GTEST_SKIP() << "the game's content is not built";
    const Shown plain = play("none");
    const Shown boxes = play("placeholder");
    const engine::Image& home = plain.home;
    ASSERT_EQ(home.width, 720);
    ASSERT_EQ(home.height, 1280);
    ASSERT_EQ(boxes.home.width, home.width);
    ASSERT_EQ(boxes.home.height, home.height);
    const auto band = static_cast<int>(platform::bannerHeightPixels(1280, 320));
    ASSERT_GT(band, 0);

    // The placeholder: a yellow frame across the top, as high as the banner.
    EXPECT_TRUE(placeholderYellow(boxes.home, 0, 0));
    EXPECT_TRUE(placeholderYellow(boxes.home, home.width - 1, band - 1));
    // By default no yellow frame: the band shows the scene rather than a box.
    int yellow = 0;
    for (int x = 0; x < home.width; ++x)
        yellow += placeholderYellow(home, x, 0) + placeholderYellow(home, x, band - 1);
    EXPECT_LT(yellow, home.width / 4);
    EXPECT_GT(differingPixels(home, boxes.home, 0, band), long{home.width} * band / 2);
    // Below the banner both show the same home screen, pixel for pixel.
    EXPECT_EQ(differingPixels(home, boxes.home, band, home.height), 0);

    // The interstitial: the placeholder covers the whole screen with its card; by default the
    // home screen stays as it was.
    const long all = long{home.width} * home.height;
    EXPECT_GT(differingPixels(plain.interstitial, boxes.interstitial, band, home.height),
              all * 8 / 10);
    EXPECT_LT(differingPixels(home, plain.interstitial, 0, home.height), all / 10);
}

} // namespace
