// Textures: rows from the bottom, float pixels stored as 8 bits, bilinear resize, lazy files,
// the version renderers watch, and sprites made from them.

#include "engine/BackgroundWork.h"
#include "engine/DecodeBudget.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "services_fixtures.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using engine::Color;
using engine::Image;
using engine::Texture;
using services_test::CountingCodec;
using services_test::TempDir;

namespace {

// A picture whose every pixel says where it is: red = x, green = row from the top.
Image coordinates(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            // The cast keeps the low eight bits, so positions stay distinct only up to 256 pixels
            // a side; the pictures made here are at most 5 wide and 4 high.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 0;
            p[3] = 255;
        }
    }
    return image;
}

// One opaque row, one pixel per value from left to right. Values must lie in 0 to 255, as the cast
// would wrap others.
Image greyRow(std::initializer_list<int> values) {
    Image image(static_cast<int>(values.size()), 1);
    int x = 0;
    for (int v : values) {
        std::uint8_t* p = image.at(x++, 0);
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(v);
        p[3] = 255;
    }
    return image;
}

// Reads the stored bytes through image(), so y counts from the top here, unlike in getPixel, and a
// file's pixels are decoded if need be. The loop runs to the texture's width, so the stored image
// must be at least that wide, which a failed decode or a cropped part need not be.
std::vector<int> redRow(const Texture& t, int y = 0) {
    std::vector<int> out;
    for (int x = 0; x < t.width(); ++x) {
        out.push_back(t.image().at(x, y)[0]);
    }
    return out;
}

} // namespace

TEST(Texture, RowsAreCountedFromTheBottomEdge) {
    Texture texture(coordinates(3, 4));
    // Row 0 of the game's view is the image's last row.
    EXPECT_FLOAT_EQ(texture.getPixel(2, 0).g, 3 / 255.0f);
    // View row 0 of 4 is image row 4 - 1 - 0 = 3, while x is the same in both. The picture is not
    // square, so swapped axes would show.
    EXPECT_FLOAT_EQ(texture.getPixel(2, 0).r, 2 / 255.0f);
    EXPECT_FLOAT_EQ(texture.getPixel(0, 3).g, 0.0f);

    const auto pixels = texture.getPixels();
    ASSERT_EQ(pixels.size(), 12u);
    // Bottom row first, each row left to right.
    EXPECT_FLOAT_EQ(pixels[0].g, 3 / 255.0f);
    EXPECT_FLOAT_EQ(pixels[1].r, 1 / 255.0f);
    // Index 11 is 3 * 3 + 2: column 2 of view row 3, which is image row 0, hence green 0 and red
    // 2.
    EXPECT_FLOAT_EQ(pixels[11].g, 0.0f);
    EXPECT_FLOAT_EQ(pixels[11].r, 2 / 255.0f);

    // setPixel writes where getPixel reads, and the image's top row is the last one.
    texture.setPixel(1, 3, Color(1, 0, 0, 1));
    // Red held 1 here before, so 255 can only come from the write.
    EXPECT_EQ(texture.image().at(1, 0)[0], 255);
    // Coordinates outside clamp on reading and are ignored on writing.
    EXPECT_EQ(texture.getPixel(-5, 99), texture.getPixel(0, 3));
    texture.setPixel(3, 0, Color(0, 0, 1, 1));
    texture.setPixel(0, -1, Color(0, 0, 1, 1));
    EXPECT_EQ(texture.getPixels().size(), 12u);
}

TEST(Texture, StoredValuesAreRoundedAndSaturated) {
    Texture texture(1, 1);
    EXPECT_EQ(texture.getPixel(0, 0), Color::clear()); // made in code: transparent
    struct Case {
        float in;
        std::uint8_t stored;
    };
    // 0.5 * 255 is 127.5 and rounds up to 128, and 0.6 * 255 gives 153. Converting NaN straight to
    // an integer is undefined in C++, so it needs a defined result of its own, 0.
    for (const Case c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{1.3f, 255}, Case{-0.2f, 0},
                         Case{0.5f, 128}, Case{0.3f + 0.3f, 153}, Case{std::nanf(""), 0}}) {
        texture.setPixel(0, 0, Color(c.in, c.in, c.in, c.in));
        EXPECT_EQ(texture.image().rgba[0], c.stored) << c.in;
        // Reading gives the stored step, not the float that was written: 0.5 comes back as 128 /
        // 255, about 0.502.
        EXPECT_FLOAT_EQ(texture.getPixel(0, 0).a, c.stored / 255.0f) << c.in;
    }
}

TEST(Texture, SetPixelsRoundTripsAndChecksTheCount) {
    Texture texture(2, 2);
    // Channels of 0 and 1 survive 8-bit storage exactly, so whole colours can be compared with ==.
    // The last one is white with zero alpha: its colour must be kept although it cannot be seen.
    const std::vector<Color> pixels = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1),
                                       Color(1, 1, 1, 0)};
    texture.setPixels(pixels);
    EXPECT_EQ(texture.getPixels(), pixels);
    EXPECT_EQ(texture.image().at(0, 1)[0], 255); // the first pixel is the bottom-left one
    // Three colours for four pixels: the call throws, and the earlier pixels must still be there
    // in full.
    EXPECT_THROW(texture.setPixels(std::vector<Color>(3)), engine::ServiceError);
    EXPECT_EQ(texture.getPixels(), pixels);
}

TEST(Texture, VersionMovesWithApplyAndWholeChanges) {
    Texture texture(2, 2);
    const auto v0 = texture.version();
    texture.setPixel(0, 0, Color::white());
    EXPECT_EQ(texture.version(), v0); // seen by renderers after apply
    texture.apply();
    const auto v1 = texture.version();
    EXPECT_GT(v1, v0);
    // resize and setImage move the version by themselves, with no apply() after them. Only growth
    // is checked, so the size of a step is free.
    texture.resize(3, 3);
    EXPECT_GT(texture.version(), v1);
    const auto v2 = texture.version();
    texture.setImage(Image(1, 1));
    EXPECT_GT(texture.version(), v2);
}

TEST(Texture, BilinearResize) {
    struct Case {
        const char* what;
        std::initializer_list<int> source;
        int width;
        std::vector<int> expected;
    };
    // The expected values follow from lining up pixel centres: target i reads source (i + 0.5) *
    // sourceWidth / width - 0.5, clamped to the row. Doubling reads at -0.25, 0.25, 0.75 and 1.25,
    // which gives 0, 63.75, 191.25 and 255 before rounding. Halving four reads at 0.5 and 2.5, so
    // 50 and 225.
    const Case cases[] = {
        {"same size is unchanged", {0, 100, 200}, 3, {0, 100, 200}},
        {"doubling blends neighbours", {0, 255}, 4, {0, 64, 191, 255}},
        {"halving averages pairs", {0, 100, 200, 250}, 2, {50, 225}},
        {"one pixel spreads", {77}, 3, {77, 77, 77}},
        {"to one pixel is the centre", {0, 100, 200}, 1, {100}},
    };
    for (const auto& c : cases) {
        Texture texture(greyRow(c.source));
        texture.resize(c.width, 1);
        EXPECT_EQ(texture.width(), c.width) << c.what;
        EXPECT_EQ(redRow(texture), c.expected) << c.what;
    }

    // Rows blend the same way: a 1x2 picture grown to 1x4.
    Image column(1, 2);
    column.at(0, 0)[0] = 0;
    column.at(0, 1)[0] = 255;
    Texture tall(std::move(column));
    tall.resize(1, 4);
    // Row 1 from the top reads a quarter of the way down, 63.75, stored as 64. Row 3 falls beyond
    // the last centre and clamps to 255.
    EXPECT_EQ(tall.image().at(0, 1)[0], 64);
    EXPECT_EQ(tall.image().at(0, 3)[0], 255);

    Texture texture(2, 2);
    // An empty size is refused, and the texture keeps the size it had.
    EXPECT_THROW(texture.resize(0, 5), engine::ServiceError);
    EXPECT_EQ(texture.width(), 2);
}

TEST(Texture, BilinearSamplingInNormalisedCoordinates) {
    Texture texture(greyRow({0, 255}));
    EXPECT_FLOAT_EQ(texture.getPixelBilinear(0.0f, 0.5f).r, 0.0f);
    EXPECT_FLOAT_EQ(texture.getPixelBilinear(1.0f, 0.5f).r, 1.0f);
    // Halfway is 0.5, which no stored byte can give (127 / 255 or 128 / 255), so the blend is
    // returned as a float without rounding to 8 bits.
    EXPECT_FLOAT_EQ(texture.getPixelBilinear(0.5f, 0.5f).r, 0.5f);
}

TEST(Texture, FileBackedTextureDecodesOnFirstUse) {
    TempDir dir;
    services_test::writeBytes(dir / "a.png", CountingCodec::encode(coordinates(5, 3)));
    auto codec = std::make_shared<CountingCodec>();
    // The caller passes the size, which is how width() can answer below while the decode count is
    // still 0.
    auto texture = Texture::fromFile(dir / "a.png", 5, 3, codec);
    EXPECT_EQ(texture->name(), "a");
    EXPECT_EQ(texture->width(), 5);
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(codec->decodes, 0);
    EXPECT_FLOAT_EQ(texture->getPixel(4, 0).r, 4 / 255.0f);
    EXPECT_TRUE(texture->isDecoded());
    texture->getPixels();
    // getPixel and getPixels share one decode; the pixels are kept after the first read.
    EXPECT_EQ(codec->decodes, 1);
}

// A renderer with its own scaled copies lets a file's pixels go; the next read decodes the same
// pixels again. Pixels the file does not hold (edited, made in code, a failed decode) stay.
TEST(Texture, ReleasedPixelsComeBackFromTheFileUnlessTheyAreTheTexturesOwn) {
    TempDir dir;
    services_test::writeBytes(dir / "a.png", CountingCodec::encode(coordinates(5, 3)));
    services_test::writeBytes(dir / "part.png", CountingCodec::encode(coordinates(2, 1)));
    auto codec = std::make_shared<CountingCodec>();

    const auto budget = std::make_shared<engine::DecodeBudget>(1000);
    auto texture = Texture::fromFile(dir / "a.png", 5, 3, codec, {}, {}, budget);
    EXPECT_FALSE(texture->releasePixels()); // nothing decoded yet
    const auto version = texture->version();
    EXPECT_EQ(redRow(*texture), (std::vector<int>{0, 1, 2, 3, 4}));
    // 5 * 3 pixels of 4 bytes are 60, counted against the 1000 given to the budget.
    EXPECT_EQ(budget->used(), 5u * 3 * 4);
    EXPECT_TRUE(texture->releasePixels());
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(budget->used(), 0u); // given back while let go, taken again below
    // Letting pixels go is no change of picture, so renderers that watch the version have nothing
    // to redo.
    EXPECT_EQ(texture->version(), version);
    EXPECT_EQ(texture->image().at(4, 2)[1], 2);
    EXPECT_EQ(codec->decodes, 2);
    EXPECT_EQ(budget->used(), 5u * 3 * 4);

    // A cropped file read whole (which lays its part into the whole picture) comes back as the
    // part, where it lies.
    auto cropped = Texture::fromCroppedFile(dir / "part.png", 2, 1, {6, 4, 3, 2}, codec);
    // In {6, 4, 3, 2} the first pair is the size of the whole picture and the second the place of
    // the 2x1 part, from the top left. The part was made opaque, so alpha 1 shows that it landed
    // there.
    EXPECT_EQ(cropped->getPixel(3, 1).a, 1.0f); // row 2 from the top is row 1 from the bottom
    EXPECT_EQ(cropped->image().width, 6);
    EXPECT_TRUE(cropped->releasePixels());
    // After the release image() holds only the 2x1 part, so anyone reading it directly must add
    // storedX() and storedY() to place it.
    EXPECT_EQ(cropped->image().width, 2);
    EXPECT_EQ(cropped->storedX(), 3);
    EXPECT_EQ(cropped->storedY(), 2);
    // getPixel still takes whole-picture coordinates: column 4 is column 4 - 3 = 1 of the part,
    // whose red is 1.
    EXPECT_EQ(cropped->getPixel(4, 1).r, 1 / 255.0f);

    texture->setPixel(0, 0, Color{1, 1, 1, 1});
    EXPECT_FALSE(texture->releasePixels());
    EXPECT_EQ(texture->getPixel(0, 0), (Color{1, 1, 1, 1}));
    Texture made(coordinates(2, 2));
    EXPECT_FALSE(made.releasePixels());
    auto missing = Texture::fromFile(dir / "missing.png", 2, 2, codec);
    // This read makes the decode fail first; without it, the false below would only mean that
    // nothing had been decoded yet.
    missing->image();
    EXPECT_FALSE(missing->releasePixels());
}

namespace {

// The counting codec, whose decodes off the test's own thread wait until the gate opens.
class GatedCodec final : public engine::ImageCodec {
public:
    engine::Image decode(std::span<const std::uint8_t> bytes, std::string_view what,
                         const engine::DecodeLimits& limits = {}) const override {
        if (std::this_thread::get_id() != main_) {
            std::unique_lock lock(mutex_);
            open_.wait(lock, [&] { return opened_; });
            engine::Image image = inner_.decode(bytes, what, limits);
            ++elsewhere_;
            open_.notify_all();
            return image;
        }
        ++here;
        return inner_.decode(bytes, what, limits);
    }
    std::optional<std::pair<int, int>>
    probeSize(std::span<const std::uint8_t> bytes) const override {
        return inner_.probeSize(bytes);
    }
    std::vector<std::uint8_t> encodePng(const engine::Image& image,
                                        engine::PngEffort effort) const override {
        return inner_.encodePng(image, effort);
    }
    void open() {
        std::lock_guard lock(mutex_);
        opened_ = true;
        open_.notify_all();
    }
    // Waits for `n` decodes off the test's thread.
    void waitElsewhere(int n) {
        std::unique_lock lock(mutex_);
        open_.wait(lock, [&] { return elsewhere_ >= n; });
    }
    mutable std::atomic<int> here{0}; // decodes on the test's thread

private:
    CountingCodec inner_;
    std::thread::id main_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    mutable std::condition_variable open_;
    bool opened_ = false;
    mutable int elsewhere_ = 0;
};

} // namespace

// Decoding ahead: the pixels are decoded on a worker and the first use finds them there, with
// their share of the budget taken from the start. Wanted before the worker is done, they are
// decoded on the spot, the same pixels, and the worker's late result changes nothing.
TEST(Texture, DecodedAheadOnAWorkerOrOnTheSpotWhenWantedFirst) {
    TempDir dir;
    services_test::writeBytes(dir / "a.png", CountingCodec::encode(coordinates(5, 3)));
    const std::size_t share = 5u * 3 * 4;
    for (const bool workerFirst : {true, false}) {
        SCOPED_TRACE(workerFirst ? "the worker first" : "wanted first");
        auto codec = std::make_shared<GatedCodec>();
        const auto budget = std::make_shared<engine::DecodeBudget>(1000);
        engine::BackgroundWork work(1);
        auto texture = Texture::fromFile(dir / "a.png", 5, 3, codec, {}, {}, budget);
        EXPECT_TRUE(texture->decodeAhead(work));
        EXPECT_TRUE(texture->decodingAhead());
        EXPECT_TRUE(texture->decodeAhead(work)); // once is enough
        EXPECT_FALSE(texture->isDecoded());
        EXPECT_EQ(budget->used(), share);
        if (workerFirst) {
            codec->open();
            codec->waitElsewhere(1);
            while (work.pending() > 0)
                std::this_thread::yield();
        }
        EXPECT_EQ(redRow(*texture, 2), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(texture->image().at(3, 2)[1], 2);
        EXPECT_EQ(codec->here.load(), workerFirst ? 0 : 1);
        EXPECT_FALSE(texture->decodingAhead());
        EXPECT_EQ(budget->used(), share);
        codec->open();
        while (work.pending() > 0)
            std::this_thread::yield();
        EXPECT_EQ(redRow(*texture, 0), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(budget->used(), share);
        EXPECT_FALSE(texture->decodeAhead(work)); // decoded already
        // Let go by a renderer, it can be decoded ahead again.
        EXPECT_TRUE(texture->releasePixels());
        EXPECT_EQ(budget->used(), 0u);
        EXPECT_TRUE(texture->decodeAhead(work));
        EXPECT_EQ(budget->used(), share);
        // Pixels set in code end the decode ahead and give its share back.
        texture->setImage(coordinates(2, 2));
        EXPECT_FALSE(texture->decodingAhead());
        EXPECT_EQ(budget->used(), 0u);
        EXPECT_EQ(texture->image().width, 2);
    }

    // Nothing to decode ahead: made in code, or a budget with no room (the refusal is logged
    // by the first use, as without decoding ahead).
    engine::BackgroundWork work(1);
    auto codec = std::make_shared<CountingCodec>();
    Texture made(coordinates(2, 2));
    EXPECT_FALSE(made.decodeAhead(work));
    auto log = std::make_shared<engine::Log>();
    log->setEcho(false);
    const auto full = std::make_shared<engine::DecodeBudget>(share - 1);
    auto refused = Texture::fromFile(dir / "a.png", 5, 3, codec, log, {}, full);
    EXPECT_FALSE(refused->decodeAhead(work));
    EXPECT_EQ(full->used(), 0u);
    EXPECT_EQ(refused->getPixel(0, 0), Color::clear());
    EXPECT_TRUE(log->contains("a.png"));
    EXPECT_EQ(codec->decodes.load(), 0);
}

TEST(Texture, FileThatCannotBeDecodedIsLoggedAndShowsNothing) {
    TempDir dir;
    auto log = std::make_shared<engine::Log>();
    log->setEcho(false);
    auto codec = std::make_shared<CountingCodec>();
    for (const char* name : {"missing.png", "garbage.png"}) {
        // Only this name gets a file, so the loop covers both a file that is not there and one
        // that is no picture.
        if (std::string(name) == "garbage.png") {
            services_test::writeText(dir / name, "garbage");
        }
        auto texture = Texture::fromFile(dir / name, 2, 2, codec, log);
        EXPECT_EQ(texture->image().width * texture->image().height, 1) << name;
        // The texture keeps its declared 2x2 size although image() now holds a single pixel, so
        // the two sizes can differ after a failure.
        EXPECT_EQ(texture->width(), 2) << name;
        EXPECT_EQ(texture->getPixel(0, 0), Color::clear()) << name;
        EXPECT_FALSE(texture->error().empty()) << name;
        EXPECT_TRUE(log->contains(name)) << name;
    }
}

TEST(Texture, LoadImageTakesThePictureSizeOrKeepsTheOldPixels) {
    CountingCodec codec;
    Texture texture(1, 1);
    texture.setName("banner");
    const auto v0 = texture.version();
    ASSERT_TRUE(texture.loadImage(CountingCodec::encode(coordinates(4, 2)), codec));
    EXPECT_EQ(texture.width(), 4);
    EXPECT_EQ(texture.height(), 2);
    EXPECT_GT(texture.version(), v0);
    EXPECT_EQ(texture.name(), "banner");

    const std::vector<std::uint8_t> junk = {1, 2, 3};
    // A failed load returns false and sets error() instead of throwing; size and pixels stay as
    // the last good load left them.
    EXPECT_FALSE(texture.loadImage(junk, codec));
    EXPECT_EQ(texture.width(), 4);
    EXPECT_NE(texture.error().find("not a picture"), std::string::npos);

    const auto png = texture.encodeToPng(codec);
    // Starts at 1x1, so the size must come from the encoded bytes, as the pixels do.
    Texture copy(1, 1);
    ASSERT_TRUE(copy.loadImage(png, codec));
    EXPECT_EQ(copy.getPixels(), texture.getPixels());
}

TEST(Sprite, SizesFollowRectPivotAndScale) {
    auto texture = std::make_shared<Texture>(200, 100);
    texture->setName("tex");
    // With no other arguments the sprite takes the whole texture, a central pivot and 100 pixels
    // per unit: 200x100 pixels become 2x1 units, running from -1 and -0.5.
    const engine::Sprite whole(texture);
    EXPECT_EQ(whole.name(), "tex");
    EXPECT_EQ(whole.rect(), engine::Rect(0, 0, 200, 100));
    EXPECT_EQ(whole.worldSize(), engine::Vec2(2.0f, 1.0f));
    EXPECT_EQ(whole.localBounds(), engine::Rect(-1.0f, -0.5f, 2.0f, 1.0f));

    // At 50 pixels per unit, 100x50 pixels are again 2x1 units. A pivot of (1, 1) is the far
    // corner, so the bounds start at -2 and -1. In texture fractions x is 50 / 200 = 0.25 and the
    // width 100 / 200 = 0.5.
    const engine::Sprite part(texture, engine::Rect(50, 0, 100, 50), engine::Vec2(1, 1), 50.0f,
                              "part");
    EXPECT_EQ(part.worldSize(), engine::Vec2(2.0f, 1.0f));
    EXPECT_EQ(part.localBounds(), engine::Rect(-2.0f, -1.0f, 2.0f, 1.0f));
    EXPECT_EQ(part.uvRect(), engine::Rect(0.25f, 0.0f, 0.5f, 0.5f));

    // A sprite may have no texture; its sizes are then zero, so callers must expect an empty rect.
    const engine::Sprite empty(nullptr);
    EXPECT_EQ(empty.worldSize(), engine::Vec2(0, 0));
    EXPECT_EQ(empty.uvRect(), engine::Rect());
}
