// The resource store: order of folders, file and folder paths, lazy decoding, release of unused
// assets, paths that would leave the Resources folder.

#include "engine/Log.h"
#include "engine/Resources.h"
#include "services_fixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using engine::Resources;
using services_test::CountingCodec;
using services_test::picture;
using services_test::TempDir;
using services_test::writeBytes;
using services_test::writeText;

namespace {

// Keeps the order of the sprites, so one comparison with a list of names checks both which sprites
// came back and how they were sorted. Each pointer is dereferenced, so a null entry would crash
// the test instead of failing it.
std::vector<std::string> names(const std::vector<std::shared_ptr<engine::Sprite>>& sprites) {
    std::vector<std::string> out;
    for (const auto& s : sprites) {
        out.push_back(s->name());
    }
    return out;
}

// Gives each test an empty folder as the store's root, a codec that counts its calls and a log
// that can be searched. The store is built before the test writes its files, so the tests rely on
// it reading the disk when something is loaded, not when it is constructed.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest()
        : codec(std::make_shared<CountingCodec>()), log(std::make_shared<engine::Log>()),
          resources(dir.path(), codec, log) {
        // Turning the echo off does not stop the recording: the tests still find the store's
        // messages with contains().
        log->setEcho(false);
    }

    // The bytes come from picture() whatever the extension says, so a name ending in .jpg gets the
    // same kind of content as a .png.
    void addPicture(const std::string& relative, int w = 4, int h = 2) {
        writeBytes(dir / relative, picture(w, h));
    }

    // Members are initialised in the order of their declaration, and the store takes the folder,
    // the codec and the log, so it has to stay last. Destruction runs backwards, which ends the
    // store before its folder object.
    TempDir dir;
    std::shared_ptr<CountingCodec> codec;
    std::shared_ptr<engine::Log> log;
    Resources resources;
};

} // namespace

TEST(NaturalOrder, SortsNamesAsPeopleCountThem) {
    // This list is already in the right order. Runs of digits compare by value ("2" before "10",
    // "x9y" before "x10y"), equal values put fewer leading zeros first ("1" before "01"), and case
    // does not separate letters ("a", "A1", "a2").
    const std::vector<std::string> expected = {
        "0",  "1",   "01",   "2", "9",  "10",  "11",     "20",      "100", "a",   "A1",
        "a2", "a10", "a10b", "b", "B2", "b10", "item 2", "item 10", "x9y", "x10y"};
    std::vector<std::string> shuffled = expected;
    // A fixed shuffle makes a failure repeatable: after the reversal and the rotation by 7 the
    // list starts with "a10b".
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(), Resources::naturalLess);
    // Comparing whole lists works only because no two names tie. std::sort is not stable, so tied
    // names could come out either way.
    EXPECT_EQ(shuffled, expected);
}

TEST(NaturalOrder, IsAStrictWeakOrder) {
    // The names sit close to ties: zeros of different length, leading zeros, pairs that differ in
    // case, and the empty name. The 20-digit number exceeds a signed 64-bit integer, so a
    // comparison that converted digits to that type would overflow.
    const std::vector<std::string> names = {
        "",   "0",   "00", "1", "01", "001", "a", "A",  "a1",    "A1",      "a01",
        "1a", "01a", "1b", "-", "10", "9",   "z", "Z0", "a.png", "a-b.png", "12345678901234567890",
        "x"};
    for (const auto& a : names) {
        // A name must not come before itself, or std::sort has undefined behaviour.
        EXPECT_FALSE(Resources::naturalLess(a, a)) << a;
        for (const auto& b : names) {
            if (a != b) {
                // Distinct names are never equivalent: the order is total.
                EXPECT_NE(Resources::naturalLess(a, b), Resources::naturalLess(b, a))
                    << a << " " << b;
            }
            // Checks transitivity over all triples, 23 * 23 * 23 = 12167 of them, which stays
            // quick enough to do without sampling.
            for (const auto& c : names) {
                if (Resources::naturalLess(a, b) && Resources::naturalLess(b, c)) {
                    EXPECT_TRUE(Resources::naturalLess(a, c)) << a << " < " << b << " < " << c;
                }
            }
        }
    }
}

TEST_F(ResourcesTest, FolderGivesItsPicturesInNaturalOrder) {
    // Written out of order, so the creation order does not match the expected one. Plain text
    // order would not either: it gives 1, 10, 11, 2, 3, 9.
    for (int i : {10, 2, 1, 11, 9, 3}) {
        addPicture("Odeca/Character1/Haljine/" + std::to_string(i) + ".png");
    }
    addPicture("Odeca/Character1/Haljine/sub/5.png");           // subfolders are not included
    writeText(dir / "Odeca/Character1/Haljine/notes.txt", "x"); // nor other files
    writeText(dir / "Odeca/Character1/Haljine/.hidden.png", "x");

    const std::vector<std::string> expected = {"1", "2", "3", "9", "10", "11"};
    // A trailing slash, a doubled slash and a "." segment all lead to the same folder and must not
    // change the result.
    for (const char* path : {"Odeca/Character1/Haljine", "Odeca/Character1/Haljine/",
                             "Odeca//Character1/./Haljine/"}) {
        EXPECT_EQ(names(resources.loadAllSprites(path)), expected) << path;
    }
}

TEST_F(ResourcesTest, FilePathsAndFolderPaths) {
    addPicture("Pozadine/1.png", 8, 4);
    addPicture("Pozadine/0/b.png");
    addPicture("Pozadine/0/a.jpg");
    addPicture("Both.png");
    addPicture("Both/inner.png");

    // The two loaders are checked side by side: "all" is the ordered result of loadAllSprites,
    // "single" tells whether loadSprite finds something. They differ for a folder, which has
    // sprites to list but is no sprite itself.
    struct Case {
        const char* path;
        std::vector<std::string> all;
        bool single;
    };
    const Case cases[] = {
        {"Pozadine/1", {"1"}, true},       // a file
        {"Pozadine/0", {"a", "b"}, false}, // a folder
        {"Both", {"Both", "inner"}, true}, // both: the file first
        {"Pozadine/2", {}, false},         // nothing
        {"Pozadine/1.png", {}, false},     // paths carry no extension
        {"Missing/Folder/x", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(resources.loadAllSprites(c.path)), c.all) << c.path;
        EXPECT_EQ(resources.loadSprite(c.path) != nullptr, c.single) << c.path;
    }
    const auto one = resources.loadSprite("Pozadine/1");
    ASSERT_TRUE(one);
    // The folder has no settings file, so the pivot and scale below are the defaults. World size
    // is pixels divided by pixels per unit: 8 / 100 = 0.08 and 4 / 100 = 0.04.
    EXPECT_EQ(one->rect(), engine::Rect(0, 0, 8, 4));
    EXPECT_EQ(one->pivot(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(one->pixelsPerUnit(), 100.0f);
    EXPECT_EQ(one->worldSize(), engine::Vec2(0.08f, 0.04f));
    // The same file is the same sprite, however it was asked for.
    EXPECT_EQ(resources.loadAllSprites("Pozadine/1").front(), one);
}

TEST_F(ResourcesTest, FolderLoadDecodesNothingUntilPixelsAreNeeded) {
    for (int i = 1; i <= 12; ++i) {
        addPicture("Kosa/" + std::to_string(i) + ".png", 16, 8);
    }
    auto sprites = resources.loadAllSprites("Kosa");
    ASSERT_EQ(sprites.size(), 12u);
    EXPECT_EQ(codec->decodes, 0);
    // One probe per file is enough to know its size, which is why the width and height below are
    // available while isDecoded() is still false.
    EXPECT_EQ(codec->probes, 12);
    for (const auto& s : sprites) {
        EXPECT_FALSE(s->texture()->isDecoded());
        EXPECT_EQ(s->texture()->width(), 16);
        EXPECT_EQ(s->texture()->height(), 8);
    }

    // A second load reads no header and lists no folder again.
    const auto listings = resources.listingsRead();
    auto again = resources.loadAllSprites("Kosa");
    // The vectors hold shared pointers, so equality means the same sprite objects, not merely
    // sprites with equal content.
    EXPECT_EQ(again, sprites);
    EXPECT_EQ(codec->probes, 12);
    EXPECT_EQ(resources.listingsRead(), listings);

    // Showing one decodes that one.
    const engine::Image& pixels = sprites[4]->texture()->image();
    EXPECT_EQ(pixels.width, 16);
    EXPECT_EQ(pixels.rgba[0], 10);
    EXPECT_EQ(codec->decodes, 1);
    // The texture keeps its decoded pixels, so asking again leaves the counter at 1.
    sprites[4]->texture()->image();
    EXPECT_EQ(codec->decodes, 1);
}

TEST_F(ResourcesTest, UnloadUnusedReleasesWhatOnlyTheCacheHolds) {
    for (int i = 1; i <= 5; ++i) {
        addPicture("Cipele/" + std::to_string(i) + ".png");
    }
    writeText(dir / "Lokalizacija/local_en.xml", "<r/>");

    // These two outlive the block below, while the vector "all" ends with it. From then on the
    // other sprites have no owner besides the cache.
    std::shared_ptr<engine::Sprite> worn;
    std::shared_ptr<engine::Texture> heldTexture;
    {
        auto all = resources.loadAllSprites("Cipele");
        worn = all[2];                   // shown in a slot
        heldTexture = all[4]->texture(); // a texture held on its own counts too
        // The returned pointer is a temporary, so the text is held by the cache alone after this
        // line.
        ASSERT_TRUE(resources.loadText("Lokalizacija/local_en"));
    }
    EXPECT_EQ(resources.unloadUnused(), 3u + 1u); // sprites 1, 2, 4 and the text
    // Sprites 3 and 5 remain: index 2 is held directly, index 4 through its texture.
    EXPECT_EQ(resources.loadedSprites(), 2u);
    EXPECT_EQ(resources.unloadUnused(), 0u);

    // What is still held is still the cached asset.
    EXPECT_EQ(resources.loadAllSprites("Cipele")[2], worn);
    EXPECT_EQ(resources.loadAllSprites("Cipele")[4]->texture(), heldTexture);

    worn.reset();
    heldTexture.reset();
    // The two loads above put sprites 1, 2 and 4 back in the cache, so with both owners gone 3 + 2
    // = 5 are released. The text was not loaded again and does not count.
    EXPECT_EQ(resources.unloadUnused(), 5u);
    EXPECT_EQ(resources.loadedSprites(), 0u);
    // Released assets load again (as new objects) with the same content.
    EXPECT_EQ(resources.loadAllSprites("Cipele").size(), 5u);
}

TEST_F(ResourcesTest, PathsOutsideTheResourcesFolderAreRejected) {
    addPicture("Inside/1.png");
    // This picture really exists beside the root, so an empty result for it comes from the path
    // being refused and not from a missing file.
    writeBytes(dir.path().parent_path() / (dir.path().filename().string() + "-outside.png"),
               picture(2, 2));
    const std::string outside = "../" + dir.path().filename().string() + "-outside";
    const std::string absolute = (dir.path() / "Inside" / "1").string();
    // The absolute path and the one with ".." would reach a real picture inside the root and are
    // refused all the same. The last string needs its explicit length of 10: without it,
    // construction would stop at the zero character and give the valid path "Inside/1".
    for (const std::string& path : {outside, absolute, std::string("Inside/../Inside/1"),
                                    std::string("Inside\\1"), std::string("Inside/1\0x", 10)}) {
        // Cleared for each path, so the message found below belongs to this path and not to an
        // earlier one.
        log->clear();
        EXPECT_TRUE(resources.loadAllSprites(path).empty()) << path;
        EXPECT_EQ(resources.loadSprite(path), nullptr) << path;
        EXPECT_EQ(resources.loadText(path), nullptr) << path;
        EXPECT_EQ(resources.loadClip(path), nullptr) << path;
        EXPECT_TRUE(log->contains("rejected the resource path")) << path;
    }
    // The file lies beside the test folder, not in it, so it is removed by hand.
    std::filesystem::remove(dir.path().parent_path() /
                            (dir.path().filename().string() + "-outside.png"));
}

TEST_F(ResourcesTest, TextsAndClipsByPath) {
    writeText(dir / "Lokalizacija/local_en.xml", "<root><a>Play</a></root>");
    writeText(dir / "Lokalizacija/readme.txt", "hello");
    // A 1-second mono 8 kHz 16-bit WAV.
    std::vector<std::uint8_t> wav = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W',  'A', 'V',
                                     'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,    1,   0,
                                     1,   0,   0x40, 0x1f, 0,   0,   0x80, 0x3e, 0,    0,   2,
                                     0,   16,  0,    'd',  'a', 't', 'a',  0x80, 0x3e, 0,   0};
    // The header declares 0x3e80 = 16000 data bytes. At 8000 frames a second and 2 bytes a frame
    // that gives 16000 / 16000 = 1 second.
    wav.resize(wav.size() + 16000, 0);
    writeBytes(dir / "Zvuci/klik.wav", wav);
    // The outer tags are right but no chunks follow, so the refusal has to come from reading
    // further than the signature.
    writeText(dir / "Zvuci/broken.wav", "RIFF....WAVEjunk");

    const auto text = resources.loadText("Lokalizacija/local_en");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->name(), "local_en");
    EXPECT_EQ(text->text(), "<root><a>Play</a></root>");
    EXPECT_EQ(resources.loadText("Lokalizacija/readme")->text(), "hello");
    EXPECT_EQ(resources.loadText("Lokalizacija/local_xx"), nullptr);
    // The folder exists, but a folder path names no text.
    EXPECT_EQ(resources.loadText("Lokalizacija/"), nullptr);

    const auto clip = resources.loadClip("Zvuci/klik");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    // Pointer equality: a second request returns the cached clip.
    EXPECT_EQ(resources.loadClip("Zvuci/klik"), clip);
    EXPECT_EQ(resources.loadClip("Zvuci/broken"), nullptr);
    EXPECT_TRUE(log->contains("broken.wav"));
}

TEST_F(ResourcesTest, FolderSettingsSetPivotAndScale) {
    addPicture("Krila/1.png", 200, 100);
    addPicture("Krila/2.png", 200, 100);
    addPicture("Krila/3.png", 200, 100);
    // An entry under "files" replaces only the fields it names: 2.png keeps the default scale of
    // 50, and 3 keeps the default pivot. The key may be the full file name or the name without
    // extension, even when YAML reads it as a number.
    writeText(dir / "Krila/_sprites.yaml", "default: { pivot: [0.5, 0], pixelsPerUnit: 50 }\n"
                                           "files:\n"
                                           "  \"2.png\": { pivot: [0, 1] }\n"
                                           "  3: { pixelsPerUnit: 200 }\n");
    const auto sprites = resources.loadAllSprites("Krila");
    ASSERT_EQ(names(sprites), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(sprites[0]->pivot(), engine::Vec2(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(sprites[0]->pixelsPerUnit(), 50.0f);
    EXPECT_EQ(sprites[1]->pivot(), engine::Vec2(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(sprites[1]->pixelsPerUnit(), 50.0f);
    EXPECT_EQ(sprites[2]->pivot(), engine::Vec2(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(sprites[2]->pixelsPerUnit(), 200.0f);
    // Bounds are measured from the pivot, in units: 200 / 50 = 4 wide and 100 / 50 = 2 high. With
    // the pivot at the top left corner the rectangle starts 2 units below it.
    EXPECT_EQ(sprites[1]->localBounds(), engine::Rect(0, -2, 4, 2));
}

TEST_F(ResourcesTest, BadFolderSettingsAreReportedWithTheirLine) {
    addPicture("Oci/1.png");
    writeText(dir / "Oci/_sprites.yaml", "default:\n  pivot: [0.5]\n");
    const auto sprites = resources.loadAllSprites("Oci");
    ASSERT_EQ(sprites.size(), 1u);
    // A setting that cannot be used costs only itself: the picture still loads and keeps the
    // default pivot.
    EXPECT_EQ(sprites[0]->pivot(), engine::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(log->contains("_sprites.yaml:2: pivot must be [x, y]"));
}

TEST_F(ResourcesTest, BrokenPicturesAreLeftOutOrShownEmpty) {
    addPicture("Ukrasi/1.png", 4, 4);
    writeText(dir / "Ukrasi/2.png", "this is no picture");
    // A header that promises more pixels than the file holds: known at decode time only.
    auto truncated = picture(4, 4);
    // The first 20 bytes still satisfy the probe, so this picture gets a sprite with its declared
    // size, unlike 2.png, which is dropped at load time.
    truncated.resize(20);
    writeBytes(dir / "Ukrasi/3.png", truncated);

    const auto sprites = resources.loadAllSprites("Ukrasi");
    ASSERT_EQ(names(sprites), (std::vector<std::string>{"1", "3"}));
    EXPECT_TRUE(log->contains("2.png is no picture"));
    const auto& texture = *sprites[1]->texture();
    // Keeps its size and shows nothing, without holding pixels of that size.
    EXPECT_EQ(texture.width(), 4);
    // This call triggers the decoding, so it has to come before the checks of the error and the
    // log. The failure leaves a 1 by 1 image, while width() still reports 4.
    EXPECT_EQ(texture.image().width * texture.image().height, 1);
    // Inside the declared 4 by 4 size but outside the 1 by 1 image, so the lookup must not index
    // the pixels directly.
    EXPECT_EQ(texture.getPixel(1, 1), engine::Color::clear());
    EXPECT_FALSE(texture.error().empty());
    EXPECT_TRUE(log->contains("truncated"));
}

TEST_F(ResourcesTest, AChangedFolderIsListedAgain) {
    addPicture("Naocare/1.png");
    EXPECT_EQ(resources.loadAllSprites("Naocare").size(), 1u);
    // Folder times can be coarse: make sure the new listing has a later time.
    const auto before = std::filesystem::last_write_time(dir / "Naocare");
    addPicture("Naocare/2.png");
    // Has to follow the writing of 2.png, because adding a file sets the folder's time again and
    // would overwrite this one.
    std::filesystem::last_write_time(dir / "Naocare", before + std::chrono::seconds(2));
    EXPECT_EQ(resources.loadAllSprites("Naocare").size(), 2u);
    std::filesystem::remove_all(dir / "Naocare");
    // A listing remembered from before must not bring back the pictures of a deleted folder.
    EXPECT_TRUE(resources.loadAllSprites("Naocare").empty());
}

TEST(ResourcesWithoutCodec, LoadsNoPicturesAndSaysSo) {
    TempDir dir;
    writeBytes(dir / "A/1.png", picture(2, 2));
    auto log = std::make_shared<engine::Log>();
    log->setEcho(false);
    // A null codec is accepted at construction. Loading then gives an empty result and a message
    // in the log.
    Resources resources(dir.path(), nullptr, log);
    EXPECT_TRUE(resources.loadAllSprites("A").empty());
    EXPECT_TRUE(log->contains("no image decoder"));
}
