#include "engine/CameraTexture.h"
#include "engine/Runtime.h"
#include "engine/Texture.h"
#include "platform/CombinedCameraService.h"
#include "platform/ShootCameraService.h"
#include "platform/SyntheticCameraService.h"
#include "platform/V4l2CameraFeed.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Image;
using platform::SyntheticCameraService;

// Waits (bounded) until the feed has delivered at least `count` frames.
void waitForFrames(const engine::CameraFeed& feed, std::uint64_t count) {
    // The deadline turns a feed that never delivers into a failed check after ten seconds instead
    // of a hang. The steady clock keeps the wait unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (feed.frameNumber() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A fatal check leaves only this helper; the calling test carries on after it.
    ASSERT_GE(feed.frameNumber(), count);
}

TEST(SyntheticCamera, FramesAreDeterministicMovingAndCarryTheirNumber) {
    const Image a = SyntheticCameraService::renderFrame(320, 240, 7);
    EXPECT_EQ(a.rgba, SyntheticCameraService::renderFrame(320, 240, 7).rgba);
    const Image b = SyntheticCameraService::renderFrame(320, 240, 8);
    EXPECT_NE(a.rgba, b.rgba);
    // The picture carries only the low 16 bits of its number, so 65536 + 42 reads back as 42.
    // 65535 is the last number that survives whole.
    for (std::uint64_t n : {0ull, 1ull, 7ull, 300ull, 65535ull, 65536ull + 42}) {
        EXPECT_EQ(SyntheticCameraService::readFrameCounter(
                      SyntheticCameraService::renderFrame(640, 480, n)),
                  n & 0xFFFF)
            << n;
    }
    // The circle sits in a different place after some frames: compare the bars' area alone.
    const Image later = SyntheticCameraService::renderFrame(320, 240, 30);
    // The first 180 of the 240 rows, at 4 bytes a pixel. Leaving out the bottom quarter means that
    // a change in the counter or the marking band can't pass for movement.
    const std::size_t barsBytes = static_cast<std::size_t>(320) * 180 * 4;
    EXPECT_FALSE(std::equal(a.rgba.begin(), a.rgba.begin() + barsBytes, later.rgba.begin()));
    // The marking band at the bottom: yellow and near-black stripes.
    bool yellow = false, dark = false;
    // Row 235 lies in the band, five rows above the bottom edge. Going across the full width must
    // meet both stripe colours, wherever the stripes begin.
    for (int x = 0; x < 320; ++x) {
        const std::uint8_t* p = a.at(x, 235);
        yellow = yellow || (p[0] > 200 && p[1] > 180 && p[2] < 40);
        dark = dark || (p[0] < 40 && p[1] < 40 && p[2] < 40);
    }
    EXPECT_TRUE(yellow && dark);
}

TEST(SyntheticCamera, FeedDeliversFramesAndKeepsTheLastOneWhenStopped) {
    SyntheticCameraService service;
    // A back camera and then a front one, so the shoot's camera switch can be played.
    ASSERT_EQ(service.devices().size(), 2u);
    EXPECT_EQ(service.devices()[0].name, "Synthetic test camera (no real camera)");
    EXPECT_FALSE(service.devices()[0].frontFacing);
    EXPECT_EQ(service.devices()[1].name, "Synthetic front test camera (no real camera)");
    EXPECT_TRUE(service.devices()[1].frontFacing);
    EXPECT_NE(service.open(SyntheticCameraService::kFrontDeviceName, 64, 48, 30), nullptr);
    EXPECT_THROW(service.open("Some webcam", 320, 240, 30), engine::ServiceError);

    auto feed = service.open(SyntheticCameraService::kDeviceName, 320, 240, 120);
    EXPECT_EQ(feed->frameNumber(), 0u);
    EXPECT_EQ(feed->height(), 0); // nothing until the first frame
    feed->play();
    EXPECT_TRUE(feed->isPlaying());
    waitForFrames(*feed, 3);
    feed->stop();
    EXPECT_FALSE(feed->isPlaying());
    const std::uint64_t last = feed->frameNumber();
    const Image kept = feed->frame();
    EXPECT_EQ(kept.width, 320);
    EXPECT_EQ(kept.height, 240);
    EXPECT_EQ(kept.rgba, SyntheticCameraService::renderFrame(320, 240, last).rgba);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(feed->frameNumber(), last);
    EXPECT_EQ(feed->frame().rgba, kept.rgba);

    feed->play(); // numbers go on growing
    waitForFrames(*feed, last + 2);
    feed->stop();
    EXPECT_EQ(feed->frame().rgba,
              SyntheticCameraService::renderFrame(320, 240, feed->frameNumber()).rgba);
    feed->play();
    // Destroyed while playing: the capture thread ends with it.
}

// Zero for width, height and rate means "no wish": the feed falls back to its default size and
// still delivers.
TEST(SyntheticCamera, MissingSizeGivesTheDefault) {
    SyntheticCameraService service;
    auto feed = service.open(SyntheticCameraService::kDeviceName, 0, 0, 0);
    feed->play();
    waitForFrames(*feed, 1);
    EXPECT_EQ(feed->width(), SyntheticCameraService::kDefaultWidth);
    EXPECT_EQ(feed->height(), SyntheticCameraService::kDefaultHeight);
}

// A colour as the camera codes it and as it must come out, within 2 per channel to leave room for
// rounding.
struct YuvCase {
    std::uint8_t y, u, v;
    std::uint8_t r, g, b;
};

TEST(V4l2Conversion, YuyvBecomesRgbaWithRowPadding) {
    // Brightness runs from 16 (black) to 235 (white), and 128 in u and v means no colour. So 126
    // gives (126 - 16) * 255 / 219, about 128, in all three channels. The last two cases lie
    // outside that range: the results for red and blue would fall below 0 or above 255 and must be
    // clamped, not wrapped.
    const std::vector<YuvCase> cases = {
        {16, 128, 128, 0, 0, 0},  {235, 128, 128, 255, 255, 255}, {126, 128, 128, 128, 128, 128},
        {81, 90, 240, 255, 0, 0}, {145, 54, 34, 0, 255, 0},       {41, 240, 110, 0, 0, 255},
        {0, 0, 0, 0, 135, 0},     {255, 255, 255, 255, 125, 255},
    };
    for (const YuvCase& c : cases) {
        // Three pixels wide (odd), two rows, four bytes of padding per row.
        const std::size_t stride = 4 * 2 + 4;
        // YUYV stores pixels in pairs of 4 bytes, so three pixels need two pairs: 8 bytes plus 4
        // of padding make a stride of 12. The filler 0xEE stays in the padding, where a conversion
        // that ignored the stride would take it for the start of the second row.
        std::vector<std::uint8_t> yuyv(stride * 2, 0xEE);
        for (int row = 0; row < 2; ++row) {
            std::uint8_t* p = yuyv.data() + row * stride;
            // The second pair also holds a fourth pixel, which must be dropped, as the output is
            // only three wide.
            for (int pair = 0; pair < 2; ++pair) {
                p[pair * 4 + 0] = c.y;
                p[pair * 4 + 1] = c.u;
                p[pair * 4 + 2] = c.y;
                p[pair * 4 + 3] = c.v;
            }
        }
        Image out;
        platform::V4l2CameraFeed::yuyvToRgba(yuyv, 3, 2, stride, out);
        ASSERT_EQ(out.width, 3);
        ASSERT_EQ(out.height, 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* p = out.at(x, y);
                EXPECT_NEAR(p[0], c.r, 2) << int(c.y) << "," << int(c.u) << "," << int(c.v);
                EXPECT_NEAR(p[1], c.g, 2) << int(c.y) << "," << int(c.u) << "," << int(c.v);
                EXPECT_NEAR(p[2], c.b, 2) << int(c.y) << "," << int(c.u) << "," << int(c.v);
                EXPECT_EQ(p[3], 255);
            }
        }
    }
}

TEST(CameraChoice, TheCombinedServiceFallsBackToTheSyntheticCamera) {
    const fs::path dir = fs::temp_directory_path() / ("dressup-dev-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "video0") << "not a device"; // ignored: no capture device behind it
    platform::CombinedCameraService combined(dir.string());
    const auto list = combined.devices();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, SyntheticCameraService::kDeviceName);
    EXPECT_FALSE(list[0].frontFacing);
    EXPECT_EQ(list[1].name, SyntheticCameraService::kFrontDeviceName);
    EXPECT_NE(combined.open(list[0].name, 64, 48, 30), nullptr);
    EXPECT_THROW(combined.open("Integrated Webcam", 64, 48, 30), engine::ServiceError);
    EXPECT_TRUE(platform::V4l2CameraService(dir.string()).devices().empty());
    fs::remove_all(dir);

    using platform::CameraChoice;
    EXPECT_EQ(platform::parseCameraChoice("synthetic"), CameraChoice::Synthetic);
    EXPECT_EQ(platform::parseCameraChoice("auto"), CameraChoice::Auto);
    EXPECT_EQ(platform::parseCameraChoice("system"), CameraChoice::System);
    EXPECT_EQ(platform::parseCameraChoice("webcam"), std::nullopt);
    const auto synthetic = platform::makeCameraService(CameraChoice::Synthetic);
    ASSERT_EQ(synthetic->devices().size(), 2u);
    EXPECT_EQ(synthetic->devices()[0].name, SyntheticCameraService::kDeviceName);
}

} // namespace

namespace {

// A runtime for tests: headless, and with the preferences left unopened, so no stored settings
// take part.
engine::RuntimeConfig quietConfig() {
    engine::RuntimeConfig c;
    c.openPreferences = false;
    c.headless = true;
    return c;
}

TEST(CameraTexture, FollowsTheFeedWithoutCopyingFramesAndFreezesWhenStopped) {
    engine::PlatformServices services;
    services.cameras = std::make_shared<SyntheticCameraService>();
    engine::Runtime rt(quietConfig(), services);
    auto camera =
        engine::CameraTexture::open(rt, SyntheticCameraService::kDeviceName, 320, 240, 200);
    // Before the first frame: the small transparent placeholder.
    EXPECT_EQ(camera->width(), engine::CameraTexture::kPlaceholderSide);
    EXPECT_EQ(camera->height(), engine::CameraTexture::kPlaceholderSide);
    camera->play();
    ASSERT_TRUE(camera->isPlaying());

    // Frames hop between the five buffers that the capture thread, the feed, the camera texture
    // and its texture exchange, and every new frame gives a new version.
    std::set<const std::uint8_t*> buffers;
    // The version is the sign of new pixels. Comparing addresses would not do, because the buffers
    // are used again and again.
    std::uint64_t lastVersion = camera->texture()->version();
    int newFrames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (newFrames < 30 && std::chrono::steady_clock::now() < deadline) {
        // The camera texture takes over new pictures during the runtime's frame, so without this
        // call its version would stand still however many frames the feed made.
        rt.frame(1.0 / 60);
        const auto version = camera->texture()->version();
        if (version != lastVersion) {
            ++newFrames;
            lastVersion = version;
            // Collects the addresses of the pixels shown. Thirty new frames from at most five
            // addresses mean that the buffers travel round; a fresh allocation for each frame
            // could bring in more.
            buffers.insert(camera->texture()->image().rgba.data());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(newFrames, 30);
    EXPECT_EQ(camera->width(), 320);
    EXPECT_EQ(camera->height(), 240);
    EXPECT_LE(buffers.size(), 5u);

    camera->stop();
    // A copy on purpose: a reference would follow the texture, and the comparison below would then
    // hold whatever happened.
    const engine::Image frozen = camera->texture()->image();
    const auto version = camera->texture()->version();
    // Twenty rounds of at least 1 ms cover several frame times at 200 a second, so a feed that
    // went on would be noticed.
    for (int i = 0; i < 20; ++i) {
        rt.frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(camera->texture()->version(), version);
    EXPECT_EQ(camera->texture()->image().rgba, frozen.rgba);
    // It shows a real frame of the feed, whole.
    const auto n = SyntheticCameraService::readFrameCounter(frozen);
    EXPECT_EQ(frozen.rgba, SyntheticCameraService::renderFrame(320, 240, n).rgba);
}

// A feed that hands over frames it made and remembers where their pixels live.
class HandOverFeed : public engine::CameraFeed {
public:
    void play() override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() const override { return playing; }
    // Size and frame() stay empty, so a correct picture in the texture can only have come through
    // takeFrame().
    int width() const override { return 0; }
    int height() const override { return 0; }
    std::uint64_t frameNumber() const override { return number; }
    const Image& frame() const override { return empty; }
    // The caller passes the number of the last frame it took and gets false, with its buffer
    // untouched, when there is nothing newer. Otherwise the swap moves the pixels without copying,
    // so the address noted before it stays valid in the caller's hands. The caller's old buffer
    // ends up in next and is freed on return.
    bool takeFrame(Image& buffer, std::uint64_t& taken) override {
        if (number == taken)
            return false;
        Image next(64, 48);
        handedOver = next.rgba.data();
        std::swap(buffer, next);
        taken = number;
        return true;
    }
    bool playing = false;
    std::uint64_t number = 0;
    const std::uint8_t* handedOver = nullptr;
    Image empty;
};

class HandOverCameras : public engine::CameraService {
public:
    // Points at the feed that was opened last, without owning it. The caller of open() owns the
    // feed, so the pointer is no longer valid once that owner is gone.
    HandOverFeed* feed = nullptr;
    std::vector<engine::CameraDevice> devices() override { return {{"cam", true}}; }
    std::unique_ptr<engine::CameraFeed> open(const std::string&, int, int, int) override {
        auto f = std::make_unique<HandOverFeed>();
        feed = f.get();
        return f;
    }
};

TEST(CameraTexture, TakesTheFeedsOwnPixelsOnlyWhileItPlays) {
    engine::PlatformServices services;
    auto cameras = std::make_shared<HandOverCameras>();
    services.cameras = cameras;
    engine::Runtime rt(quietConfig(), services);
    auto camera = engine::CameraTexture::open(rt, "cam");
    // A frame is ready before play(), so the placeholder seen next shows that a camera at rest is
    // not asked for pictures, and not merely that none existed.
    cameras->feed->number = 1;
    rt.frame(1.0 / 60);
    EXPECT_EQ(camera->height(), engine::CameraTexture::kPlaceholderSide); // not playing yet
    camera->play();
    rt.frame(1.0 / 60);
    EXPECT_EQ(camera->height(), 48);
    // The same address, not just equal pixels, proves that the frame was handed on without a copy.
    EXPECT_EQ(camera->texture()->image().rgba.data(), cameras->feed->handedOver);
    const auto version = camera->texture()->version();
    rt.frame(1.0 / 60); // no new frame: nothing changes
    EXPECT_EQ(camera->texture()->version(), version);
    // Destroys the feed as well, so cameras->feed must not be used from here on. The frame after
    // it checks that the runtime gets along without the camera it was updating.
    camera.reset(); // the feed goes with its camera texture
    rt.frame(1.0 / 60);
}

TEST(CameraTexture, OpeningFailuresAreServiceErrorsThatSayWhy) {
    {
        engine::Runtime rt(quietConfig());
        EXPECT_THROW(engine::CameraTexture::open(rt, "any"), engine::ServiceError);
        EXPECT_TRUE(engine::CameraTexture::devices(rt).empty());
    }
    engine::PlatformServices services;
    services.cameras = std::make_shared<SyntheticCameraService>();
    engine::Runtime rt(quietConfig(), services);
    ASSERT_EQ(engine::CameraTexture::devices(rt).size(), 2u);
    try {
        engine::CameraTexture::open(rt, "no such camera");
        FAIL() << "opened an unknown camera";
    } catch (const engine::ServiceError& e) {
        EXPECT_NE(std::string(e.what()).find("no such camera"), std::string::npos) << e.what();
    }
}

} // namespace

namespace {

// A picture of w x h whose pixel (x, y) holds x and y in its red and green.
Image numbered(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    return image;
}

// The shoot shows a camera picture turned a quarter to the right (x' = height - 1 - y,
// y' = x), the front camera's mirrored along its width first: every frame, turned and cut for
// the shoot, must come out of that upright, in the screen's proportions, its middle kept, and
// the front camera's as in a mirror.
TEST(ShootCamera, FramesAreCutToTheScreenAndTurnedSoTheShootShowsThemUpright) {
    struct Case {
        int frameW, frameH, screenW, screenH;
        bool front;
        int keptW, keptH; // the middle part the screen shows
    };
    for (const Case c : {Case{64, 48, 36, 64, false, 27, 48}, Case{64, 48, 36, 64, true, 27, 48},
                         Case{40, 80, 36, 64, false, 40, 71}, Case{30, 30, 30, 30, true, 30, 30},
                         Case{200, 90, 108, 234, false, 42, 90}}) {
        SCOPED_TRACE(std::to_string(c.frameW) + "x" + std::to_string(c.frameH) + " on " +
                     std::to_string(c.screenW) + "x" + std::to_string(c.screenH) +
                     (c.front ? " front" : " back"));
        const Image frame = numbered(c.frameW, c.frameH);
        Image out(3, 3);
        platform::ShootCameraService::shootFrame(frame, c.front, c.screenW, c.screenH, out);
        ASSERT_EQ(out.width, c.keptH);
        ASSERT_EQ(out.height, c.keptW);
        // What the player sees: the shoot's quarter turn, then the front camera's mirror.
        Image seen(out.height, out.width);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // The front camera's picture is mirrored along its own width before the turn.
                const int tx = c.front ? out.width - 1 - x : x;
                std::copy_n(out.at(x, y), 4, seen.at(out.height - 1 - y, tx));
            }
        const int x0 = (c.frameW - c.keptW) / 2, y0 = (c.frameH - c.keptH) / 2;
        for (int y = 0; y < seen.height; ++y)
            for (int x = 0; x < seen.width; ++x) {
                const int fx = x0 + (c.front ? c.keptW - 1 - x : x);
                ASSERT_EQ(seen.at(x, y)[0], fx) << x << "," << y;
                ASSERT_EQ(seen.at(x, y)[1], y0 + y) << x << "," << y;
            }
    }
}

// Wrapped around a platform's cameras: the same devices; a feed opened without a size asks for
// one that covers the screen, the screen's longer side across; its frames come turned and cut.
TEST(ShootCamera, FeedsAskForTheScreensSizeAndHandOverTurnedFrames) {
    auto synthetic = std::make_shared<SyntheticCameraService>();
    platform::ShootCameraService service(synthetic, 720, 1280);
    EXPECT_EQ(service.devices().size(), synthetic->devices().size());
    for (const char* name :
         {SyntheticCameraService::kDeviceName, SyntheticCameraService::kFrontDeviceName}) {
        SCOPED_TRACE(name);
        const bool front = std::string(name) == SyntheticCameraService::kFrontDeviceName;
        auto feed = service.open(name, 0, 0, 120);
        EXPECT_EQ(feed->mirrored(), front);
        feed->play();
        Image taken;
        std::uint64_t number = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!feed->takeFrame(taken, number) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        feed->stop();
        ASSERT_GT(number, 0u);
        // A 1280 x 720 frame, its middle 405 x 720 handed over turned.
        Image wanted;
        platform::ShootCameraService::shootFrame(
            SyntheticCameraService::renderFrame(1280, 720, number), front, 720, 1280, wanted);
        EXPECT_EQ(taken.width, 720);
        EXPECT_EQ(taken.height, 405);
        EXPECT_EQ(taken.rgba, wanted.rgba);
    }
    EXPECT_THROW(service.open("no such camera", 0, 0, 0), engine::ServiceError);
}

} // namespace
