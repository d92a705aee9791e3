// The game's pictures as the engine's resource store sees them: every resource path the play
// scene reads lists its sprites in element order with the expected count and world size, icons
// line up with the wardrobe sprite by sprite, and per-folder sprite settings (the banners' pivot)
// are picked up. The store gets a small PNG codec built on the tests' own PNG reader.

#include "engine/Resources.h"
#include "engine/Services.h"
#include "engine/Sprite.h"
#include "tests/content/png_image.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace art_test {
namespace {

namespace fs = std::filesystem;

const fs::path kStoreRoot = fs::path(DRESSUP_ASSET_DIR) / "Resources";
constexpr std::size_t kElements = 12;

// Reads PNG headers only: the store reads sizes when it lists a folder and decodes pixels only
// when something draws them, which these tests never do.
class TestPngCodec : public engine::ImageCodec {
public:
    engine::Image decode(std::span<const std::uint8_t>, std::string_view what,
                         const engine::DecodeLimits&) const override {
        throw engine::ServiceError(std::string(what) + ": these tests read headers only");
    }
    std::optional<std::pair<int, int>>
    probeSize(std::span<const std::uint8_t> bytes) const override {
        if (bytes.size() < 24 || std::memcmp(bytes.data(), kPngSignature.data(), 8) != 0) {
            return std::nullopt;
        }
        return std::make_pair(int(be32(bytes.data() + 16)), int(be32(bytes.data() + 20)));
    }
    std::vector<std::uint8_t> encodePng(const engine::Image&, engine::PngEffort) const override {
        throw engine::ServiceError("not needed by these tests");
    }
};

class ArtStore : public ::testing::Test {
protected:
    engine::Resources store{kStoreRoot, std::make_shared<TestPngCodec>(), nullptr};

    std::vector<std::string> names(std::string_view path) {
        std::vector<std::string> out;
        for (const auto& s : store.loadAllSprites(path)) {
            out.push_back(s->name());
        }
        return out;
    }
};

std::vector<std::string> numberNames(std::size_t first, std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(std::to_string(first + i));
    }
    return out;
}

struct CategoryPaths {
    const char* wardrobe; // "Odeca/Character1/" + this
    const char* icons;    // "Ikone/Character0/" + this
};

// In category index order.
const CategoryPaths kPaths[] = {
    {"Haljine/", "Haljine"},     {"Majice/", "Majice"},     {"Suknje/", "Suknje"},
    {"Pantalone/", "Pantalone"}, {"Rukavice/", "Rukavice"}, {"Narukvice/", "Carape"},
    {"Cipele/", "Cipele"},       {"Dodaci/", "Dodaci"},     {"Ukrasi za kosu/", "-----"},
    {"Kosa/", "Kosa"},           {"Oci/", "-----"},         {"Naocare/", "Naocare"},
    {"Usne/", "-----"},          {"Ogrlice/", "Ogrlice"},
};

// Everything drawn on the body canvas (600 x 1200 pixels, 78 a unit, pivot in the centre) has the
// same size in the world, so every piece lies on every character where it was drawn.
constexpr float kBodyWorldW = 600.0f / 78.0f, kBodyWorldH = 1200.0f / 78.0f;

TEST_F(ArtStore, ElementNOfEveryCategoryIsSpriteNMinusOneOnTheBodyCanvas) {
    for (int c = 1; c <= 4; ++c)
        for (const char* layer : {"telo", "glava", "kosa_def"}) {
            const std::string path = "Likovi/Character" + std::to_string(c) + "/" + layer;
            const auto sprite = store.loadSprite(path);
            ASSERT_TRUE(sprite) << path;
            EXPECT_FLOAT_EQ(sprite->worldSize().x, kBodyWorldW) << path;
            EXPECT_FLOAT_EQ(sprite->worldSize().y, kBodyWorldH) << path;
        }
    for (const auto& c : kPaths) {
        const std::string path = std::string("Odeca/Character1/") + c.wardrobe;
        const auto sprites = store.loadAllSprites(path);
        ASSERT_EQ(sprites.size(), kElements) << path;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            EXPECT_EQ(sprites[i]->name(), std::to_string(i + 1)) << path;
            EXPECT_FLOAT_EQ(sprites[i]->worldSize().x, kBodyWorldW) << path;
            EXPECT_FLOAT_EQ(sprites[i]->worldSize().y, kBodyWorldH) << path;
            EXPECT_FLOAT_EQ(sprites[i]->pivot().x, 0.5f) << path;
            EXPECT_FLOAT_EQ(sprites[i]->pivot().y, 0.5f) << path;
        }
    }
}

TEST_F(ArtStore, IconAOfACategoryShowsElementAPlusOne) {
    for (const auto& c : kPaths) {
        const std::string icons = std::string("Ikone/Character0/") + c.icons;
        if (std::string(c.icons) == "-----") {
            EXPECT_TRUE(store.loadAllSprites(icons).empty()) << icons;
            continue;
        }
        EXPECT_EQ(names(icons), names(std::string("Odeca/Character1/") + c.wardrobe)) << icons;
    }
}

TEST_F(ArtStore, BackgroundNAndItsIconAreWhereTheChangerLooks) {
    EXPECT_EQ(names("Ikone/Pozadine"), numberNames(0, kElements));
    for (std::size_t n = 0; n < kElements; ++n) {
        const auto sprites = store.loadAllSprites("Pozadine/" + std::to_string(n));
        ASSERT_FALSE(sprites.empty()) << n;
        EXPECT_FLOAT_EQ(sprites.front()->worldSize().x, 12.0f);
        EXPECT_FLOAT_EQ(sprites.front()->worldSize().y, 20.0f);
    }
}

TEST_F(ArtStore, HairAndWingFramesListZeroOneTwoFirst) {
    for (const char* name : {"Dinah", "Aria", "Philip", "Character4"}) {
        for (const char* kind : {"Kosa", "Cipele"}) {
            const std::string path = std::string("Odeca/") + name + "/" + kind + "/1";
            const auto frames = names(path);
            ASSERT_GE(frames.size(), 3u) << path;
            for (const auto& frame : store.loadAllSprites(path)) {
                EXPECT_FLOAT_EQ(frame->worldSize().x, kBodyWorldW) << path;
                EXPECT_FLOAT_EQ(frame->worldSize().y, kBodyWorldH) << path;
            }
            EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.begin() + 3),
                      numberNames(0, 3))
                << path;
        }
    }
}

TEST_F(ArtStore, BannersHangFromTheirTopRightCornerAndTheSliderFromItsCentre) {
    struct Row {
        const char* path;
        float px, py;
    };
    for (const Row r : {Row{"UI/MoreGames/banner_template", 1, 1}, Row{"UI/MoreGames/test1", 1, 1},
                        Row{"UI/MoreGames/test2", 1, 1}, Row{"UI/MoreGames/test3", 1, 1},
                        Row{"UI/MoreGames/slider_staza", 0.5f, 0.5f},
                        Row{"UI/MoreGames/slider_rucica", 0.5f, 0.5f}}) {
        const auto sprite = store.loadSprite(r.path);
        ASSERT_TRUE(sprite) << r.path;
        EXPECT_FLOAT_EQ(sprite->pivot().x, r.px) << r.path;
        EXPECT_FLOAT_EQ(sprite->pivot().y, r.py) << r.path;
    }
}

} // namespace
} // namespace art_test
