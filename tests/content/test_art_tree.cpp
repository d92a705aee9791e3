// The game's pictures in the build tree: every resource folder the scenes read exists with the
// right number of pictures, named so the resource store lists them in element order, drawn on
// the right canvas; icons match the wardrobe; backgrounds cover every portrait screen; the files
// of the art catalogue (assets/ART.md) exist; the watermark, the empty sprite and the darkening
// layer have the alpha the game relies on.

#include "dressup/WardrobeFolders.h"
#include "tests/content/png_image.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace art_test {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(DRESSUP_ASSET_DIR) / "Resources";
const fs::path kCatalogue = fs::path(DRESSUP_SOURCE_DIR) / "assets" / "ART.md";

constexpr int kElements = 12; // element buttons of the play scene = pictures per category
constexpr std::uint32_t kBodyW = 600, kBodyH = 1200;
constexpr std::uint32_t kIcon = 160;
constexpr std::uint32_t kBackgroundW = 1200, kBackgroundH = 2000;

// One wardrobe category: its folder of pieces and its folder of icons. The two names can differ,
// as Narukvice and Carape do, so one must not be derived from the other.
struct Category {
    const char* wardrobe;
    const char* icons; // nullptr: the category has no icons ("-----")
};

// Category index order of the play scene.
const std::vector<Category> kCategories = {
    {"Haljine", "Haljine"},     {"Majice", "Majice"},     {"Suknje", "Suknje"},
    {"Pantalone", "Pantalone"}, {"Rukavice", "Rukavice"}, {"Narukvice", "Carape"},
    {"Cipele", "Cipele"},       {"Dodaci", "Dodaci"},     {"Ukrasi za kosu", nullptr},
    {"Kosa", "Kosa"},           {"Oci", nullptr},         {"Naocare", "Naocare"},
    {"Usne", nullptr},          {"Ogrlice", "Ogrlice"},
};

bool isPicture(const fs::path& p) {
    std::string ext = p.extension().string();
    // The extension is compared in lower case, so "1.PNG" counts as well. The lambda takes
    // unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

// Picture file names of a folder (not of its subfolders), sorted.
std::set<std::string> pictures(const fs::path& dir) {
    std::set<std::string> out;
    // A folder that doesn't exist gives an empty set, so a test that expects names fails with a
    // plain difference instead of a filesystem exception.
    if (!fs::is_directory(dir)) {
        return out;
    }
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file() && isPicture(e.path())) {
            out.insert(e.path().filename().string());
        }
    }
    return out;
}

// Both ends are included: numbered(1, 12) holds 12 names. As in pictures, the set is in text order
// with "10.png" before "2.png", which does not matter when two sets are compared.
std::set<std::string> numbered(int first, int last) {
    std::set<std::string> out;
    for (int n = first; n <= last; ++n) {
        out.insert(std::to_string(n) + ".png");
    }
    return out;
}

// `opaqueAllowed`: an opaque picture may be stored as RGB.
void expectCanvas(const fs::path& file, std::uint32_t w, std::uint32_t h,
                  bool opaqueAllowed = false) {
    // Uses the whole size, so a cropped picture must still report the full canvas. The ASSERT
    // leaves only this helper; a caller goes on with its next picture.
    const auto header = readPngHeader(file);
    ASSERT_TRUE(header) << file << " is missing or not a PNG";
    EXPECT_EQ(header->width, w) << file;
    EXPECT_EQ(header->height, h) << file;
    EXPECT_EQ(header->bitDepth, 8) << file;
    if (opaqueAllowed) {
        EXPECT_TRUE(header->colorType == 6 || header->colorType == 2)
            << file << " must be RGBA or RGB";
    } else {
        EXPECT_EQ(header->colorType, 6) << file << " must be RGBA";
    }
}

// The share of pixels with any alpha at all, measured against the whole canvas and not the cropped
// part. Alpha is every fourth byte, starting at 3.
double visibleShare(const PngImage& img) {
    std::size_t visible = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) {
        visible += img.rgba[i] > 0 ? 1 : 0;
    }
    return double(visible) / double(img.header.width * img.header.height);
}

// ---------------------------------------------------------------- wardrobe and icons

class CategoryArt : public ::testing::TestWithParam<int> {};

// Compares complete sets of names, so an extra picture fails as surely as an absent one. The loop
// then checks each canvas.
TEST_P(CategoryArt, WardrobeFolderHoldsOnePicturePerElementOnTheBodyCanvas) {
    const Category& c = kCategories[std::size_t(GetParam())];
    // The art pipeline names the folders itself: they must be the ones the game reads.
    EXPECT_EQ(c.wardrobe, game::wardrobe::kFolders[std::size_t(GetParam())]);
    const fs::path dir = kResources / "Odeca" / "Character1" / c.wardrobe;
    EXPECT_EQ(pictures(dir), numbered(1, kElements)) << dir;
    for (int n = 1; n <= kElements; ++n) {
        expectCanvas(dir / (std::to_string(n) + ".png"), kBodyW, kBodyH);
    }
}

TEST_P(CategoryArt, IconsMatchTheWardrobeOneByOne) {
    const Category& c = kCategories[std::size_t(GetParam())];
    if (c.icons == nullptr) {
        // Passes when the "-----" folder is absent as well as when it holds no pictures.
        EXPECT_TRUE(pictures(kResources / "Ikone" / "Character0" / "-----").empty());
        // No icon shows these pieces, so look at the pieces themselves: each must draw something.
        for (int n = 1; n <= kElements; ++n) {
            const fs::path piece =
                kResources / "Odeca" / "Character1" / c.wardrobe / (std::to_string(n) + ".png");
            // On the 600 x 1200 canvas, 0.0005 is 360 pixels, low enough for small pieces such as
            // those of "Oci" and "Usne".
            EXPECT_GT(visibleShare(decodePng(piece)), 0.0005) << piece << " shows (almost) nothing";
        }
        return;
    }
    const fs::path dir = kResources / "Ikone" / "Character0" / c.icons;
    // The icons must have the same file names as the pieces, because the number in the name is
    // what ties an icon to its piece.
    EXPECT_EQ(pictures(dir), pictures(kResources / "Odeca" / "Character1" / c.wardrobe)) << dir;
    for (int n = 1; n <= kElements; ++n) {
        const fs::path icon = dir / (std::to_string(n) + ".png");
        expectCanvas(icon, kIcon, kIcon);
        // An icon is a close-up of its piece; an empty one means the piece was not drawn there.
        EXPECT_GT(visibleShare(decodePng(icon)), 0.02) << icon << " shows (almost) nothing";
    }
}

// Makes one run of each CategoryArt test per category, with indices from 0 up to but not including
// the size. GoogleTest allows no spaces in these names, so "Ukrasi za kosu" appears as
// "8_Ukrasizakosu"; the index in front keeps the names distinct.
INSTANTIATE_TEST_SUITE_P(AllCategories, CategoryArt, ::testing::Range(0, int(kCategories.size())),
                         [](const ::testing::TestParamInfo<int>& param) {
                             std::string name = kCategories[std::size_t(param.param)].wardrobe;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return std::to_string(param.param) + "_" + name;
                         });

// ---------------------------------------------------------------- characters, hair and wings

TEST(CharacterArt, EveryCharacterHasBodyFaceAndDefaultHairOnTheSharedCanvas) {
    for (int k = 1; k <= 4; ++k) {
        const fs::path dir = kResources / "Likovi" / ("Character" + std::to_string(k));
        for (const char* layer : {"telo.png", "glava.png", "kosa_def.png"}) {
            expectCanvas(dir / layer, kBodyW, kBodyH);
            // More than 7200 of the canvas's 720000 pixels must show, so a blank layer of the
            // right size doesn't pass.
            EXPECT_GT(visibleShare(decodePng(dir / layer)), 0.01) << dir / layer;
        }
    }
}

TEST(CharacterArt, HairAndWingFramesHoldThreeDifferentFramesZeroToTwo) {
    for (const char* name : {"Dinah", "Aria", "Philip", "Character4"}) {
        for (const char* kind : {"Kosa", "Cipele"}) {
            const fs::path dir = kResources / "Odeca" / name / kind / "1";
            const auto files = pictures(dir);
            // More than three frames are allowed, but 0, 1 and 2 must be among them.
            EXPECT_GE(files.size(), 3u) << dir;
            for (const char* frame : {"0.png", "1.png", "2.png"}) {
                EXPECT_TRUE(files.count(frame)) << dir / frame;
                expectCanvas(dir / frame, kBodyW, kBodyH);
            }
            // three drawings, so the cycle moves: no frame repeats another
            const PngImage f[3] = {decodePng(dir / "0.png"), decodePng(dir / "1.png"),
                                   decodePng(dir / "2.png")};
            // The pixels are those of the whole canvas, so the same drawing moved elsewhere counts
            // as a different frame. All three pairs are compared, since 0 and 2 could match while
            // both differ from 1.
            EXPECT_NE(f[0].rgba, f[1].rgba) << dir;
            EXPECT_NE(f[1].rgba, f[2].rgba) << dir;
            EXPECT_NE(f[0].rgba, f[2].rgba) << dir;
        }
    }
}

// ---------------------------------------------------------------- backgrounds

TEST(BackgroundArt, EachNumberedFolderHoldsAFullScreenPictureAndHasAnIcon) {
    for (int n = 0; n < kElements; ++n) {
        const fs::path dir = kResources / "Pozadine" / std::to_string(n);
        const auto files = pictures(dir);
        // Stops the test here because the next line dereferences the first name, which an empty
        // set doesn't have.
        ASSERT_FALSE(files.empty()) << dir;
        // The picture's name is free: the first one in text order is taken. Backgrounds may be
        // RGB, as they need no alpha channel.
        expectCanvas(dir / *files.begin(), kBackgroundW, kBackgroundH, true);
    }
    // Folders run from 0 to 11, so a folder "12" would mean a background without an element
    // button.
    EXPECT_FALSE(fs::exists(kResources / "Pozadine" / std::to_string(kElements)));
    const fs::path icons = kResources / "Ikone" / "Pozadine";
    EXPECT_EQ(pictures(icons), numbered(0, kElements - 1));
    for (int n = 0; n < kElements; ++n) {
        expectCanvas(icons / (std::to_string(n) + ".png"), kIcon, kIcon, true);
    }
}

TEST(BackgroundArt, DefaultBackgroundIsOpaqueEverywhere) {
    const fs::path dir = kResources / "Pozadine" / "0";
    const PngImage img = decodePng(dir / *pictures(dir).begin());
    std::size_t holes = 0;
    // An RGB picture passes by nature, as the decoder gives it alpha 255 throughout; the count
    // matters for RGBA.
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) {
        holes += img.rgba[i] != 255 ? 1 : 0;
    }
    EXPECT_EQ(holes, 0u);
}

// Scale of a full-screen background for camera aspect a (the aspect rule of the scenes), with
// `narrow` the factor below 0.6 and `own` the scene's own scale kept between 0.6 and 0.63.
double backgroundScale(float aspect, double narrow, double own) {
    // Later conditions override earlier ones, so the test for 0.7 must follow the one for 0.63.
    // Aspect 0.72 first gets 1.75 and then 1.95; 0.65 keeps 1.75, 0.61 keeps `own` and 0.5 gets
    // `narrow`.
    const double a = double(aspect);
    double s = own;
    if (a > 0.63)
        s = 1.75;
    if (a > 0.7)
        s = 1.95;
    if (a < 0.6)
        s = narrow;
    return s;
}

TEST(BackgroundArt, CoversTheViewForEveryPortraitAspect) {
    constexpr double kViewHeight = 28.0; // orthographic size 14
    constexpr double kPixelsPerUnit = 100.0;
    constexpr double kOwnScale = 1.55; // the scenes' scale of the background objects (ART.md)
    struct Case {
        const char* scene;
        double narrow;
    };
    for (const Case c : {Case{"play", 1.55}, Case{"splash, loading, home", 1.47}}) {
        // Walks the aspects from 0.46 to 0.75 in steps of 0.001, which puts samples on both sides
        // of each threshold in backgroundScale.
        for (int i = 0; i <= 290; ++i) {
            const float aspect = 0.46f + 0.001f * float(i);
            const double s = backgroundScale(aspect, c.narrow, kOwnScale);
            const double w = kBackgroundW / kPixelsPerUnit * s,
                         h = kBackgroundH / kPixelsPerUnit * s;
            EXPECT_GE(h, kViewHeight) << c.scene << " aspect " << aspect;
            EXPECT_GE(w, kViewHeight * double(aspect)) << c.scene << " aspect " << aspect;
        }
    }
}

// ---------------------------------------------------------------- interface art

std::string readText(const fs::path& p) {
    // An unreadable file gives empty text. For the catalogue this means no entries, which the
    // minimum count in EveryFileOfTheCatalogueExists turns into a failure.
    const auto bytes = readBytes(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// `Resources/...` paths named in the catalogue (placeholders with "<", "*" or "N" ranges left out).
std::set<std::string> cataloguedFiles() {
    std::set<std::string> out;
    const std::string text = readText(kCatalogue);
    // Group 1 is the path below Resources, so `Resources/UI/watermark.png` gives UI/watermark.png.
    // The backticks are part of the pattern, and only .png and .yaml names are taken.
    static const std::regex path("`Resources/([^`<>*]+\\.(png|yaml))`");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path);
         it != std::sregex_iterator(); ++it) {
        out.insert((*it)[1].str());
    }
    return out;
}

TEST(InterfaceArt, EveryFileOfTheCatalogueExists) {
    const auto files = cataloguedFiles();
    // Without this minimum, a catalogue that moved or changed its notation would yield an empty
    // list, and the loop would pass without checking a file.
    ASSERT_GT(files.size(), 60u) << "the catalogue " << kCatalogue << " lists too few files";
    for (const auto& rel : files) {
        EXPECT_TRUE(fs::is_regular_file(kResources / rel)) << rel << " is in ART.md but not built";
    }
}

// The reverse of the test above, for the UI folder only. It looks at every regular file, not just
// pictures, so a file whose extension cataloguedFiles doesn't accept fails here even if the
// catalogue names it.
TEST(InterfaceArt, EveryBuiltInterfaceFileIsInTheCatalogue) {
    const auto files = cataloguedFiles();
    for (const auto& e : fs::recursive_directory_iterator(kResources / "UI")) {
        if (!e.is_regular_file())
            continue;
        // generic_string writes forward slashes on every platform, as the catalogue's paths do.
        const std::string rel = fs::relative(e.path(), kResources).generic_string();
        EXPECT_TRUE(files.count(rel)) << rel << " is built but missing from ART.md";
    }
}

// Each button face must exist and have a readable PNG header; neither its size nor its pixels are
// checked here. A button added to a scene has to be added to this list by hand.
TEST(InterfaceArt, FacesForEveryButtonTheScenesName) {
    for (const char* b : {"btnMenu",           "btnHome",
                          "btnPozadina",       "btnSave",
                          "btnKamera",         "btnTakePhoto",
                          "btnLoadPhoto",      "btnRate",
                          "btnShareGame",      "btnSettings",
                          "btnShuffle",        "btnPoz1",
                          "btnPoz2",           "btnPoz3",
                          "btnPoz4",           "btnPoz5",
                          "btnPoz6",           "btnMusicON",
                          "btnMusicOFF",       "btnSoundON",
                          "btnSoundOFF",       "btnMoreGames",
                          "btnAbout",          "btnCloseAbout",
                          "btnFinish",         "btnCloseMenuChoose",
                          "btnCloseMoreGames", "btnSoundSettings",
                          "btnShare",          "btnRateMain",
                          "btnSaveToGallery",  "btnWallpaper",
                          "btnShareFBZE",      "btnShareZE",
                          "btnRestartZE",      "btnHomeZE",
                          "MoreGamesZE",       "btnRateZE",
                          "btnTake",           "btnRetake",
                          "btnDone",           "btnCancelSlike",
                          "btnSlikaj",         "btnFrontKamera"}) {
        EXPECT_TRUE(readPngHeader(kResources / "UI" / "Dugmad" / (std::string(b) + ".png"))) << b;
    }
    for (int i = 1; i <= 15; ++i) {
        EXPECT_TRUE(readPngHeader(kResources / "UI" / "Kategorije" /
                                  ("Button" + std::to_string(i) + ".png")))
            << i;
    }
}

TEST(InterfaceArt, WatermarkIsReadableRgbaWithSolidMarkAndOpenBand) {
    const fs::path file = kResources / "UI" / "watermark.png";
    const PngImage img = decodePng(file);
    ASSERT_EQ(img.header.colorType, 6) << "the watermark needs an alpha channel";
    // Resized to the screen's width it must stay lower than any portrait screen.
    EXPECT_GE(img.header.width, img.header.height * 4);
    std::size_t opaque = 0, open = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) {
        // Only the two extreme alpha values are counted. Partly transparent pixels fall in neither
        // group, so the two shares need not add up to 1.
        opaque += img.rgba[i] == 255 ? 1 : 0;
        open += img.rgba[i] == 0 ? 1 : 0;
    }
    const double n = double(img.header.width * img.header.height);
    EXPECT_GT(double(opaque) / n, 0.03) << "the mark itself must be drawn with alpha exactly 1";
    EXPECT_GT(double(open) / n, 0.5)
        << "most of the band must be see-through (lightened, not covered)";
}

TEST(InterfaceArt, EmptySpriteShowsNothing) {
    const PngImage img = decodePng(kResources / "UI" / "prazna.png");
    // An exact comparison works here, as a count of zero divided by the size is exactly 0.0; a
    // single faint pixel fails it.
    EXPECT_EQ(visibleShare(img), 0.0);
}

TEST(InterfaceArt, DarkeningLayerIsDarkAndTranslucentEverywhere) {
    const PngImage img = decodePng(kResources / "UI" / "Zatamni.png");
    EXPECT_EQ(img.header.width, kBackgroundW);
    EXPECT_EQ(img.header.height, kBackgroundH);
    std::size_t wrong = 0;
    // Steps by whole pixels, since colour and alpha are judged together. Alpha must be 61 to 229
    // and each colour at most 79; one pixel outside these ranges is enough to fail.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        const bool translucent = img.rgba[i + 3] > 60 && img.rgba[i + 3] < 230;
        const bool dark = img.rgba[i] < 80 && img.rgba[i + 1] < 80 && img.rgba[i + 2] < 80;
        wrong += (translucent && dark) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
}

// ---------------------------------------------------------------- pictures stored cropped

// Every sidecar entry names a picture whose stored part lies inside the whole recorded for it and
// is tight (its visible pixels touch all four edges); every wardrobe piece, hair and wings frame
// and character layer is stored cropped; backgrounds and the interface are stored whole.
TEST(CroppedArt, MostlyTransparentArtIsStoredCroppedToItsVisiblePart) {
    std::size_t listed = 0;
    for (const auto& e : fs::recursive_directory_iterator(kResources)) {
        if (e.path().filename() != "_cropped.yaml") {
            continue;
        }
        const fs::path dir = e.path().parent_path();
        const std::string rel = fs::relative(dir, kResources).generic_string();
        // rfind with position 0 tests for a prefix. `rel` has no trailing slash, so a sidecar
        // lying directly in Odeca would fail too; it belongs in a folder below.
        EXPECT_TRUE(rel.rfind("Odeca/", 0) == 0 || rel.rfind("Likovi/", 0) == 0 ||
                    rel.rfind("Ikone/Character0/", 0) == 0)
            << rel << " holds art that must stay whole";
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);) {
            // Entries start with a quote; other lines, such as blank ones, are passed over.
            if (line.empty() || line[0] != '"') {
                continue;
            }
            // The name lies between the first two quotes. In a line starting "1.png": the second
            // quote is at position 6, so 5 characters are taken from position 1.
            const fs::path file = dir / line.substr(1, line.find('"', 1) - 1);
            ++listed;
            // Looks the entry up again through croppedAs, so the parsing the other tests depend on
            // is exercised for every listed picture.
            const auto c = croppedAs(file);
            const auto stored = readStoredPngHeader(file);
            ASSERT_TRUE(c && stored) << file;
            EXPECT_TRUE(fits(*c, stored->width, stored->height)) << file;
            const PngImage part = decodeStoredPng(file);
            // The box of visible pixels starts inside out, and each visible pixel widens it. x1
            // and y1 are one past the last pixel, so a tight part 3 wide ends with x0 = 0 and x1 =
            // 3. A part with nothing visible keeps x0 at its width and fails.
            std::uint32_t x0 = part.header.width, y0 = part.header.height, x1 = 0, y1 = 0;
            for (std::uint32_t y = 0; y < part.header.height; ++y) {
                for (std::uint32_t x = 0; x < part.header.width; ++x) {
                    if (part.alpha(x, y) > 0) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y);
                        x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                    }
                }
            }
            EXPECT_EQ(x0, 0u) << file;
            EXPECT_EQ(y0, 0u) << file;
            EXPECT_EQ(x1, part.header.width) << file;
            EXPECT_EQ(y1, part.header.height) << file;
        }
    }
    // The loop above judges only pictures that a sidecar lists. These checks look from the other
    // side: a piece that was never listed would otherwise go unnoticed.
    for (const Category& c : kCategories) {
        for (int n = 1; n <= kElements; ++n) {
            const fs::path piece =
                kResources / "Odeca" / "Character1" / c.wardrobe / (std::to_string(n) + ".png");
            EXPECT_TRUE(croppedAs(piece)) << piece << " is stored whole";
        }
    }
    for (const char* name : {"Dinah", "Aria", "Philip", "Character4"}) {
        for (const char* kind : {"Kosa", "Cipele"}) {
            EXPECT_TRUE(croppedAs(kResources / "Odeca" / name / kind / "1" / "0.png"))
                << name << " " << kind;
        }
    }
    EXPECT_TRUE(croppedAs(kResources / "Likovi" / "Character1" / "telo.png"));
    // Keeps the loop from passing because it found few sidecars or none. The 14 * 12 = 168
    // wardrobe pieces alone don't reach the limit.
    EXPECT_GE(listed, 250u);
}

// ---------------------------------------------------------------- the PNG reader itself

TEST(PngReader, RejectsWhatIsNotAPng) {
    // A text file lacks the PNG signature. The two readers differ in their answer: the header
    // reader returns nullopt and the pixel decoder throws.
    const fs::path bogus = kCatalogue; // a text file
    EXPECT_FALSE(readPngHeader(bogus));
    EXPECT_THROW(decodePng(bogus), std::runtime_error);
    EXPECT_FALSE(readPngHeader(kResources / "no such file.png"));
}

} // namespace
} // namespace art_test
