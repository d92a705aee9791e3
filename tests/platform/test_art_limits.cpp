// Limits on the game's art: a picture larger than a phone's graphics take is not decoded, and the
// pictures the resource store hands out hold at most a budget of decoded pixels together. Each
// refusal is a log line naming the file; the picture keeps its size, shows nothing and holds no
// pixels of that size, and it still draws.

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "platform/ImageCodecs.h"
#include "platform/SoftwareRasterizer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& body) {
    put32(png, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(png, static_cast<std::uint32_t>(
                   crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A valid, fully transparent RGBA PNG of w x h pixels whose rows are deflated one at a time: an
// 8192 x 8192 picture is a file of a few hundred kilobytes.
std::vector<std::uint8_t> emptyPng(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<std::uint8_t> row(std::size_t{w} * 4 + 1, 0);
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> out(1 << 16);
    for (std::uint32_t y = 0; y <= h; ++y) {
        const bool last = y == h;
        z.next_in = row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            stream.insert(stream.end(), out.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk(png, "IDAT", stream);
    chunk(png, "IEND", {});
    return png;
}

void writeFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class ArtLimits : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("dressup-art-limits-" + std::to_string(rd()));
        log_->setEcho(false);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The pixels a texture keeps in memory.
    static std::size_t held(const engine::Texture& t) { return t.image().rgba.size(); }

    // Draws the texture over the whole of a small frame.
    static void draw(const std::shared_ptr<engine::Texture>& t) {
        platform::ScreenQuad q;
        q.srcW = t->width();
        q.srcH = t->height();
        q.texture = t;
        q.origin = {0, 0};
        q.right = {64, 0};
        q.down = {0, 64};
        platform::SoftwareRasterizer rasterizer(1);
        engine::Image frame;
        platform::SoftwareRasterizer::clear(frame, 64, 64, {10, 20, 30, 255});
        rasterizer.draw({q}, frame);
        EXPECT_EQ(frame.at(32, 32)[0], 10); // transparent over the background
    }

    fs::path root_;
    std::shared_ptr<engine::Log> log_ = std::make_shared<engine::Log>();
    std::shared_ptr<const platform::ImageCodecs> codec_ = std::make_shared<platform::ImageCodecs>();
};

TEST_F(ArtLimits, TwelveHugePicturesOfSmallFilesAreRefusedEachWithItsFile) {
    const auto bytes = emptyPng(8192, 8192);
    EXPECT_LT(bytes.size(), 1u << 20);
    for (int i = 1; i <= 12; ++i)
        writeFile(root_ / "Pozadine" / "Velike" / (std::to_string(i) + ".png"), bytes);
    engine::Resources store(root_, codec_, log_);
    const auto sprites = store.loadAllSprites("Pozadine/Velike");
    ASSERT_EQ(sprites.size(), 12u);
    std::size_t total = 0;
    for (const auto& sprite : sprites) {
        const auto& texture = *sprite->texture();
        total += held(texture);
        EXPECT_EQ(texture.width(), 8192);
        EXPECT_FALSE(texture.error().empty());
    }
    EXPECT_LE(total, std::size_t{1} << 20);
    for (int i = 1; i <= 12; ++i) {
        const std::string file =
            (root_ / "Pozadine" / "Velike" / (std::to_string(i) + ".png")).string();
        EXPECT_TRUE(log_->contains("Cannot decode " + file +
                                   " (PNG): the picture declares 8192x8192 pixels; the limit "
                                   "is 4096 pixels a side"))
            << file;
    }
    EXPECT_EQ(store.decodeBudget().used(), 0u);
    draw(sprites.front()->texture());
}

TEST_F(ArtLimits, PicturesBeyondTheBudgetAreRefusedUntilOthersAreReleased) {
    // 256 x 256 pictures take 256 KiB decoded: four fit in 1 MiB.
    for (int i = 1; i <= 6; ++i)
        writeFile(root_ / "Odeca" / (std::to_string(i) + ".png"), emptyPng(256, 256));
    engine::Resources store(root_, codec_, log_, engine::Resources::kArtLimits, 1u << 20);
    auto sprites = store.loadAllSprites("Odeca");
    ASSERT_EQ(sprites.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& texture = *sprites[i]->texture();
        EXPECT_EQ(held(texture), i < 4 ? 256u * 256u * 4u : 4u) << i;
        EXPECT_EQ(texture.error().empty(), i < 4) << i;
    }
    EXPECT_EQ(store.decodeBudget().used(), 1u << 20);
    const std::string fifth = (root_ / "Odeca" / "5.png").string();
    EXPECT_TRUE(log_->contains(fifth + " (256x256, 256 KiB decoded) is left out: the pictures "
                                       "decoded already take 1 MiB of the 1 MiB they may"));
    EXPECT_TRUE(log_->contains((root_ / "Odeca" / "6.png").string() + " (256x256"));
    draw(sprites[5]->texture());

    // Released pictures give their share back; a picture loaded again then decodes.
    sprites.clear();
    store.unloadUnused();
    EXPECT_EQ(store.decodeBudget().used(), 0u);
    const auto again = store.loadSprite("Odeca/6");
    ASSERT_TRUE(again);
    EXPECT_EQ(held(*again->texture()), 256u * 256u * 4u);
    EXPECT_TRUE(again->texture()->error().empty());
    EXPECT_EQ(store.decodeBudget().used(), 256u * 256u * 4u);
    // Pixels put in by the game are no longer the file's: the share goes back.
    again->texture()->setImage(engine::Image(8, 8));
    EXPECT_EQ(store.decodeBudget().used(), 0u);
}

} // namespace
