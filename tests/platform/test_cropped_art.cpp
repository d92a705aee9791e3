// Pictures cropped to their visible part when the game is built: the resource store reads the
// folder's "_cropped.yaml" and gives sprites that are the whole pictures (size, pixels, world
// size), and every way of drawing them (scaled once, mirrored, turned, resized in every frame)
// puts exactly the same pixels on screen as the uncropped picture does.

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "platform/ImageCodecs.h"
#include "platform/SoftwareRasterizer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace fs = std::filesystem;
using platform::ScreenQuad;
using platform::SoftwareRasterizer;

// 90 x 140, visible only in a soft-edged patch away from every edge.
engine::Image piece() {
    engine::Image img(90, 140);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const double dx = (x - 50) / 22.0, dy = (y - 60) / 35.0;
            const double a = std::clamp((1.0 - std::sqrt(dx * dx + dy * dy)) * 5, 0.0, 1.0);
            std::uint8_t* p = img.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 3);
            p[1] = static_cast<std::uint8_t>(200 - y);
            p[2] = 90;
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    }
    return img;
}

void writePng(const fs::path& file, const engine::Image& img) {
    const auto png = platform::ImageCodecs().encodePng(img, engine::PngEffort::Fast);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class CroppedArt : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("dressup-cropped-" + std::to_string(rd()));
        fs::create_directories(root_ / "Whole");
        fs::create_directories(root_ / "Cropped");
        const engine::Image img = piece();
        writePng(root_ / "Whole" / "1.png", img);
        // The visible part is [28, 72) x [25, 95).
        engine::Image part(44, 70);
        for (int y = 0; y < part.height; ++y) {
            std::copy_n(img.at(28, y + 25), 44 * 4, part.at(0, y));
        }
        writePng(root_ / "Cropped" / "1.png", part);
        std::ofstream(root_ / "Cropped" / "_cropped.yaml") << "\"1.png\": [90, 140, 28, 25]\n";
        log_->setEcho(false);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    std::shared_ptr<engine::Log> log_ = std::make_shared<engine::Log>();
    std::shared_ptr<const platform::ImageCodecs> codec_ = std::make_shared<platform::ImageCodecs>();
};

ScreenQuad quad(std::shared_ptr<engine::Texture> t, engine::Vec2 origin, engine::Vec2 right,
                engine::Vec2 down) {
    ScreenQuad q;
    q.srcW = t->width();
    q.srcH = t->height();
    q.texture = std::move(t);
    q.origin = origin;
    q.right = right;
    q.down = down;
    return q;
}

TEST_F(CroppedArt, SpritesAreTheWholePictures) {
    engine::Resources store(root_, codec_, log_);
    const auto whole = store.loadSprite("Whole/1");
    const auto cropped = store.loadSprite("Cropped/1");
    ASSERT_TRUE(whole && cropped);
    EXPECT_EQ(cropped->texture()->width(), 90);
    EXPECT_EQ(cropped->texture()->height(), 140);
    EXPECT_EQ(cropped->worldSize().x, whole->worldSize().x);
    EXPECT_EQ(cropped->worldSize().y, whole->worldSize().y);
    // Only the part is decoded for drawing...
    EXPECT_EQ(cropped->texture()->image().width, 44);
    EXPECT_EQ(cropped->texture()->storedX(), 28);
    // ...and reading pixels gives the whole picture (fully transparent pixels as transparent
    // black).
    const auto a = whole->texture()->getPixels();
    const auto b = cropped->texture()->getPixels();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].a, b[i].a) << i;
        if (a[i].a > 0) {
            ASSERT_EQ(a[i].r, b[i].r) << i;
            ASSERT_EQ(a[i].g, b[i].g) << i;
        }
    }
    EXPECT_TRUE(log_->entries().empty());
}

TEST_F(CroppedArt, EveryWayOfDrawingPutsTheSamePixelsOnScreen) {
    engine::Resources store(root_, codec_, log_);
    const auto whole = store.loadSprite("Whole/1")->texture();
    const auto cropped = store.loadSprite("Cropped/1")->texture();
    struct Placement {
        const char* name;
        engine::Vec2 origin, right, down;
    };
    const Placement placements[] = {
        {"own size", {10, 12}, {90, 0}, {0, 140}}, {"grown", {3.4f, 7.6f}, {151, 0}, {0, 233}},
        {"shrunk", {20, 30}, {47, 0}, {0, 71}},    {"mirrored", {170, 10}, {-120, 0}, {0, 190}},
        {"turned", {60, 5}, {80, -30}, {45, 130}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        SoftwareRasterizer a(1), b(1);
        engine::Image fa, fb;
        // Three frames at growing sizes: the last ones are sampled directly, not cached.
        for (int step = 0; step < 3; ++step) {
            const float k = 1.0f + 0.1f * static_cast<float>(step);
            SoftwareRasterizer::clear(fa, 200, 260, {10, 20, 30, 255});
            SoftwareRasterizer::clear(fb, 200, 260, {10, 20, 30, 255});
            a.draw({quad(whole, p.origin, p.right * k, p.down * k)}, fa);
            b.draw({quad(cropped, p.origin, p.right * k, p.down * k)}, fb);
            a.endFrame();
            b.endFrame();
            EXPECT_EQ(fa.rgba, fb.rgba) << "frame " << step;
        }
    }
}

// The renderer draws from its scaled copies, so a file's decoded pixels go once they are scaled
// and are decoded again for the next new size; one needed again that soon keeps its pixels for a
// while. The frames are those of the same picture held in memory throughout.
TEST_F(CroppedArt, FilePicturesAreLetGoOnceScaledAndDecodedAgainWhenNeeded) {
    engine::Resources store(root_, codec_, log_);
    for (const char* name : {"Whole/1", "Cropped/1"}) {
        SCOPED_TRACE(name);
        const auto file = store.loadSprite(name)->texture();
        const auto held = std::make_shared<engine::Texture>(piece());
        SoftwareRasterizer a(1), b(1);
        engine::Image fa, fb;
        const auto frame = [&](float w) {
            SoftwareRasterizer::clear(fa, 200, 260, {10, 20, 30, 255});
            SoftwareRasterizer::clear(fb, 200, 260, {10, 20, 30, 255});
            a.draw({quad(file, {5, 6}, {w, 0}, {0, w * 1.5f})}, fa);
            b.draw({quad(held, {5, 6}, {w, 0}, {0, w * 1.5f})}, fb);
            a.endFrame();
            b.endFrame();
            return fa.rgba == fb.rgba;
        };
        EXPECT_TRUE(frame(100));
        EXPECT_FALSE(file->isDecoded()) << "let go once scaled";
        EXPECT_TRUE(frame(100));
        EXPECT_TRUE(frame(120)); // decoded again for the new size, soon after: kept
        EXPECT_TRUE(file->isDecoded());
        for (int i = 0; i < 40; ++i) {
            frame(120);
        }
        EXPECT_TRUE(frame(90)); // a new size after a quiet while: let go again
        EXPECT_FALSE(file->isDecoded());
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(frame(90 + static_cast<float>(i))) << "resizing, frame " << i;
        }
    }
    EXPECT_TRUE(log_->entries().empty());
}

} // namespace
