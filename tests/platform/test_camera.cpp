#include "platform/CombinedCameraService.h"
#include "platform/SyntheticCameraService.h"
#include "platform/V4l2CameraFeed.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Image;
using platform::SyntheticCameraService;

// Waits (bounded) until the feed has delivered at least `count` frames.
void waitForFrames(const engine::CameraFeed& feed, std::uint64_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (feed.frameNumber() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(feed.frameNumber(), count);
}

TEST(SyntheticCamera, FramesAreDeterministicMovingAndCarryTheirNumber) {
    const Image a = SyntheticCameraService::renderFrame(320, 240, 7);
    EXPECT_EQ(a.rgba, SyntheticCameraService::renderFrame(320, 240, 7).rgba);
    const Image b = SyntheticCameraService::renderFrame(320, 240, 8);
    EXPECT_NE(a.rgba, b.rgba);
    for (std::uint64_t n : {0ull, 1ull, 7ull, 300ull, 65535ull, 65536ull + 42}) {
        EXPECT_EQ(SyntheticCameraService::readFrameCounter(
                      SyntheticCameraService::renderFrame(640, 480, n)),
                  n & 0xFFFF)
            << n;
    }
    // The circle sits in a different place after some frames: compare the bars' area alone.
    const Image later = SyntheticCameraService::renderFrame(320, 240, 30);
    const std::size_t barsBytes = static_cast<std::size_t>(320) * 180 * 4;
    EXPECT_FALSE(std::equal(a.rgba.begin(), a.rgba.begin() + barsBytes, later.rgba.begin()));
    // The marking band at the bottom: yellow and near-black stripes.
    bool yellow = false, dark = false;
    for (int x = 0; x < 320; ++x) {
        const std::uint8_t* p = a.at(x, 235);
        yellow = yellow || (p[0] > 200 && p[1] > 180 && p[2] < 40);
        dark = dark || (p[0] < 40 && p[1] < 40 && p[2] < 40);
    }
    EXPECT_TRUE(yellow && dark);
}

TEST(SyntheticCamera, FeedDeliversFramesAndKeepsTheLastOneWhenStopped) {
    SyntheticCameraService service;
    ASSERT_EQ(service.devices().size(), 1u);
    EXPECT_EQ(service.devices()[0].name, "Synthetic test camera (no real camera)");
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

TEST(SyntheticCamera, MissingSizeGivesTheDefault) {
    SyntheticCameraService service;
    auto feed = service.open(SyntheticCameraService::kDeviceName, 0, 0, 0);
    feed->play();
    waitForFrames(*feed, 1);
    EXPECT_EQ(feed->width(), SyntheticCameraService::kDefaultWidth);
    EXPECT_EQ(feed->height(), SyntheticCameraService::kDefaultHeight);
}

struct YuvCase {
    std::uint8_t y, u, v;
    std::uint8_t r, g, b;
};

TEST(V4l2Conversion, YuyvBecomesRgbaWithRowPadding) {
    const std::vector<YuvCase> cases = {
        {16, 128, 128, 0, 0, 0},  {235, 128, 128, 255, 255, 255}, {126, 128, 128, 128, 128, 128},
        {81, 90, 240, 255, 0, 0}, {145, 54, 34, 0, 255, 0},       {41, 240, 110, 0, 0, 255},
        {0, 0, 0, 0, 135, 0},     {255, 255, 255, 255, 125, 255},
    };
    for (const YuvCase& c : cases) {
        // Three pixels wide (odd), two rows, four bytes of padding per row.
        const std::size_t stride = 4 * 2 + 4;
        std::vector<std::uint8_t> yuyv(stride * 2, 0xEE);
        for (int row = 0; row < 2; ++row) {
            std::uint8_t* p = yuyv.data() + row * stride;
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
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, SyntheticCameraService::kDeviceName);
    EXPECT_FALSE(list[0].frontFacing);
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
    ASSERT_EQ(synthetic->devices().size(), 1u);
    EXPECT_EQ(synthetic->devices()[0].name, SyntheticCameraService::kDeviceName);
}

} // namespace
