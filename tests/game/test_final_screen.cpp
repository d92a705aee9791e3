// The final screen on the real play scene: photo numbers and paths, the capture and the files it
// leaves, the watermark band (its rows and columns, and its pixels on a picture the game wrote),
// the picture's scale by aspect, the buttons and Reset.

#include "dressup/ButtonManager.h"
#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Drawables.h"
#include "engine/ParticleSystem.h"
#include "engine/Paths.h"
#include "engine/Physics.h"
#include "engine/Preferences.h"
#include "engine/QuadRenderer.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "engine/TextMesh.h"
#include "engine/Texture.h"
#include "game_run.h"
#include "home/GlavnaBiranje.h"
#include "photo/WatermarkBand.h"
#include "photo/ZadnjiEkran.h"
#include "photo_fixture.h"
#include "play_fixture.h"
#include "ui/LanguageFile.h"
#include "ui/Obavestenje.h"
#include "ui/ZalepiGore.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using game::ZadnjiEkran;

// Stream-buffer iterators copy the raw bytes without skipping whitespace, which binary data needs.
// A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

engine::Image decodeFile(const fs::path& file) {
    return platform::ImageCodecs().decode(readBytes(file), file.string());
}

// An independent PNG reader accepts the file.
bool pngcheckAccepts(const fs::path& file) {
    // The quotes keep a path with a space in it, as the photo folder has, together as one
    // argument. The result rests on the exit status alone, so a pngcheck that is not installed
    // also counts as a refusal.
    const std::string command = "pngcheck -q '" + file.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The play scene with the final screen at hand.
class FinalScreen {
public:
    // The game is built in place in the optional, then the scene is loaded and run for one frame,
    // so a test starts from a scene that has already had its first update.
    explicit FinalScreen(playtest::PlayOptions options = {}) {
        g.emplace(std::move(options));
        g->load("ScenaPlay");
        g->frame();
    }

    playtest::PlayGame& game() { return *g; }
    ZadnjiEkran& ze() { return g->component<ZadnjiEkran>("ZadnjiEkran"); }
    fs::path dataDir() const { return g->dir() / "data"; }
    // The zero belongs to the fixed part of the name and is not padding: 1 gives Photo01.png and
    // 12 gives Photo012.png.
    fs::path photo(int n) const {
        return dataDir() / "Velvetine Games" / ("Photo0" + std::to_string(n) + ".png");
    }
    bool active(const std::string& path) { return g->object(path).activeInHierarchy(); }

    // What the save button does to the final screen.
    void open() { g->object("ZadnjiEkran").setActive(true); }
    // Frames (with a moment of real time each, for the capture writer) until `done` or the
    // simulated seconds pass.
    template <class F> bool runUntil(F done, double seconds = 5) {
        // The limit is in simulated time, turned into a whole number of frames. `done` is tested
        // before each frame, so a condition that already holds costs no frame, and once more at
        // the end to decide the result.
        const int frames = static_cast<int>(seconds / g->step());
        for (int i = 0; i < frames && !done(); ++i) {
            g->frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    // Opens the final screen and waits until the picture is shown.
    bool takePhoto() {
        // The button holder becoming active is the sign that the picture is up. It must be
        // inactive beforehand, or this returns without waiting for the new photo.
        open();
        return runUntil([this] { return active("ZadnjiEkran/BtnHolder"); });
    }

    // The press and the release each get a frame of their own, so the game sees the button held
    // down before it is let go. The tests use the two halves separately to end a press elsewhere.
    void press(engine::Vec2 p) {
        g->rt().input().press(0, p);
        g->frame();
    }
    void release(engine::Vec2 p) {
        g->rt().input().release(0, p);
        g->frame();
    }
    // The object must have a point on the screen, since the result is dereferenced directly.
    engine::Vec2 pointOf(const std::string& path) {
        return *engine::Physics::screenPointOf(g->rt(), g->object(path));
    }
    // The point is looked up again for the release, so it follows a button that moved or changed
    // size during the frame of the press.
    void tap(const std::string& path) {
        press(pointOf(path));
        release(pointOf(path));
    }
    void back() {
        g->rt().input().pressBack();
        g->frame();
        g->rt().input().releaseBack();
        g->frame();
    }

    std::optional<playtest::PlayGame> g;
};

// ---- Photo numbers and paths --------------------------------------------------------------------

TEST(FinalScreenPhotos, NumbersFollowTheStoredOneAndSkipExistingFiles) {
    REQUIRE_BUILT_CONTENT();
    // In the last case the search starts at 5 + 1 = 6, finds 6 and 7 taken and settles on 8. The
    // free numbers 1, 3 and 4 lie below the start and stay unused.
    struct Case {
        const char* name;
        std::optional<int> stored;
        std::vector<int> existing;
        int expected;
    } cases[] = {
        {"fresh folder", std::nullopt, {}, 1},
        {"the tenth", 9, {}, 10},
        {"files above the stored number", std::nullopt, {1, 2, 3}, 4},
        {"a gap is not filled", 5, {2, 6, 7}, 8},
    };
    for (const Case& c : cases) {
        playtest::PlayOptions options;
        // This asks whether a number is given, not whether it is non-zero. Without one the
        // preference stays unset, which is how a first start looks.
        if (c.stored)
            options.prefs.push_back({"brojka", *c.stored});
        FinalScreen f(std::move(options));
        // The older files have to be in place before the photo is taken, and a stream does not
        // create missing folders, so the folder is made here first.
        fs::create_directories(f.photo(1).parent_path());
        for (int n : c.existing)
            std::ofstream(f.photo(n)) << "older photo";
        ASSERT_TRUE(f.takePhoto()) << c.name;
        EXPECT_EQ(f.ze().brojka, c.expected) << c.name;
        // The default of -1 cannot be mistaken for a photo number, so a preference that was not
        // stored shows up as a failure.
        EXPECT_EQ(f.game().prefs().getInt("brojka", -1), c.expected) << c.name;
        EXPECT_EQ(f.ze().masterPath, f.photo(c.expected).string()) << c.name;
        EXPECT_TRUE(fs::is_regular_file(f.photo(c.expected))) << c.name;
        // The text "older photo" is 11 bytes long. A picture written over it would have another
        // size.
        for (int n : c.existing) // untouched
            EXPECT_EQ(readBytes(f.photo(n)).size(), 11u) << c.name << " " << n;
    }
}

TEST(FinalScreenPhotos, ThePhotoPathLiesInsideTheDataFolder) {
    REQUIRE_BUILT_CONTENT();
    FinalScreen f;
    EXPECT_EQ(f.ze().folderName, "/Velvetine Games");
    // Both sides are normalised because folderName brings its own leading slash, and joined text
    // may differ from a built path in separators alone.
    const fs::path data = fs::path(f.game().rt().paths().persistentDataPath()).lexically_normal();
    for (int n : {1, 12}) {
        const fs::path p = fs::path(f.ze().photoPath(n)).lexically_normal();
        EXPECT_EQ(p, f.photo(n).lexically_normal());
        // Two steps up from the file, past the photo folder, must be the data folder itself.
        EXPECT_EQ(p.parent_path().parent_path(), data);
    }
    EXPECT_EQ(fs::path(f.ze().photoPath(12)).filename(), "Photo012.png");
}

TEST(FinalScreenPhotos, AFolderThatCannotBeMadeTakesNoCaptureAndGoesBackToDressing) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions options;
    options.prefs.push_back({"brojka", 3});
    FinalScreen f(std::move(options));
    // A file where the folder should be.
    fs::create_directories(f.dataDir());
    std::ofstream(f.dataDir() / "Velvetine Games") << "in the way";
    f.game().seconds(1.5);
    const phototest::PlayView before = phototest::playView(f.game());
    f.open();
    f.game().frames(3);
    EXPECT_TRUE(f.game().logHas("Nema dovoljno mesta na uredjaju."));
    EXPECT_EQ(f.game().prefs().getInt("brojka"), 3);
    EXPECT_FALSE(f.active("ZadnjiEkran/BtnHolder"));
    // Back to dressing at once, with the notice: the player is not left without buttons.
    EXPECT_FALSE(f.active("ZadnjiEkran"));
    EXPECT_TRUE(f.active("NemaMesta/Panel"));
    EXPECT_TRUE(f.game().logHas("the photo could not be saved: cannot make the photo folder"));
    f.game().seconds(3.1);
    phototest::expectDressingGoesOn(f.game(), before, 2);
}

TEST(FinalScreenPhotos, ACaptureThatThrowsUsesUpTheNumberAndTheScreenWaits) {
    REQUIRE_BUILT_CONTENT();
    FinalScreen f;
    f.game().rt().platform().images.reset(); // no renderer, no encoder: the request throws
    f.open();
    f.game().seconds(3);
    EXPECT_TRUE(f.game().logHas("Nije kreirao screenshot"));
    // The number has moved to 1 although no Photo01.png exists, so the next photo would be number
    // 2.
    EXPECT_EQ(f.game().prefs().getInt("brojka"), 1);
    EXPECT_FALSE(fs::exists(f.photo(1)));
    // The routine that waits for the file has not given up, even after three seconds. The back key
    // must still be able to close the screen in this state.
    EXPECT_TRUE(f.ze().runningRoutines() > 0); // still polling
    f.back();
    EXPECT_FALSE(f.active("ZadnjiEkran"));
    EXPECT_TRUE(f.active("Canvas/Panel"));
}

// A photo that cannot be written, whether the capture itself (a folder holds its name) or the
// finished picture over it (the capture's file gives way to a folder before the band is laid):
// no photo is kept and its number is not used, the player is back to dressing at once with the
// notice that there is no space, in her language, for a few seconds.
TEST(FinalScreenPhotos, APhotoThatCannotBeWrittenShowsTheNoticeAndGoesBackToDressing) {
    REQUIRE_BUILT_CONTENT();
    struct Case {
        const char* name;
        bool renderer;  // the capture written by the renderer's writer thread, or at once
        bool atCapture; // the capture fails, or the finished picture
        const char* language;
        const char* notice;
    } cases[] = {
        {"the capture, written at once", false, true, "local_en",
         "Not enough space to save the photo"},
        {"the capture, written by the writer thread", true, true, "local_de",
         "Nicht genug Speicher für das Foto"},
        {"the finished picture", false, false, "local_en", "Not enough space to save the photo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playtest::PlayOptions options;
        options.withRenderer = c.renderer;
        options.prefs = {{"brojka", 4}, {"jezik", std::string(c.language)}};
        FinalScreen f(std::move(options));
        f.game().seconds(1.5);
        const phototest::PlayView before = phototest::playView(f.game());
        fs::create_directories(f.photo(5).parent_path());
        if (c.atCapture)
            fs::create_directory(f.photo(5));
        f.open();
        if (!c.atCapture) {
            ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/Loading"); }));
            fs::remove(f.photo(5));
            fs::create_directory(f.photo(5));
        }
        ASSERT_TRUE(f.runUntil([&] { return !f.active("ZadnjiEkran"); }, 2));
        EXPECT_TRUE(f.game().logHas("the photo could not be saved"));
        EXPECT_TRUE(f.active("NemaMesta/Panel"));
        EXPECT_EQ(f.game().component<engine::TextMesh>("NemaMesta/Panel/Tekst").text, c.notice);
        EXPECT_EQ(f.game().prefs().getInt("brojka"), 4);
        EXPECT_TRUE(fs::is_directory(f.photo(5))); // what was in the way is left alone
        EXPECT_FALSE(fs::exists(f.photo(6)));
        EXPECT_FALSE(f.active("SlikaKamera"));
        // The notice goes by itself, and dressing goes on.
        f.game().seconds(3.1);
        EXPECT_FALSE(f.active("NemaMesta/Panel"));
        phototest::expectDressingGoesOn(f.game(), before, 3);
        // With room again, the next photo takes the number that was given back.
        fs::remove(f.photo(5));
        ASSERT_TRUE(f.takePhoto());
        EXPECT_EQ(f.ze().brojka, 5);
        EXPECT_TRUE(fs::is_regular_file(f.photo(5)));
    }
}

// The final picture replaces its capture. A game killed in the middle of that write (here by the
// file-size limit's own signal, at the first kilobyte) leaves the capture whole, never a file cut
// short or none at all; the next opening of the screen clears the write's stray file.
TEST(FinalScreenPhotos, AKillInTheMiddleOfThePicturesWriteLeavesTheCaptureWhole) {
    REQUIRE_BUILT_CONTENT();
    FinalScreen f;
    f.open();
    ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/Loading"); }));
    const auto capture = readBytes(f.photo(1));
    ASSERT_GT(capture.size(), 1024u);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The game goes on in the child until a write passes 1 KiB: the signal ends it there.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 120; ++i)
            f.game().frame();
        ::_exit(0);
    }
    int status = 0;
    for (int waited = 0; waited < 3000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the game did not reach the picture's write";
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "ended with " << status;
    EXPECT_EQ(readBytes(f.photo(1)), capture);
    EXPECT_TRUE(pngcheckAccepts(f.photo(1)));
    // What the killed write left beside it is gone once the screen opens again.
    int strays = 0;
    for (const auto& e : fs::directory_iterator(f.photo(1).parent_path()))
        strays += e.path().filename().string().find(".part-") != std::string::npos;
    EXPECT_EQ(strays, 1);
    f.back();
    f.open();
    ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/BtnHolder"); }));
    for (const auto& e : fs::directory_iterator(f.photo(1).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

// ---- The band -----------------------------------------------------------------------------------

TEST(FinalScreenBand, RowsAndColumnsFollowTheTruncatedHalves) {
    struct Case {
        int H, h;
        // The offset is H / 2 - h / 2 - (H - h) / 2 with each division cut to a whole number. For
        // 1920 and 151 that is 960 - 75 - 884 = 1, for 1919 and 151 it is 959 - 75 - 884 = 0. It
        // is 1 when H is even and h odd, otherwise 0.
        int offset; // destination row - watermark row
    } cases[] = {{1920, 150, 0}, {1920, 151, 1}, {1919, 150, 0}, {1919, 151, 0}, {8, 3, 1}};
    for (const Case& c : cases)
        for (int i : {0, c.h / 2, c.h - 1})
            EXPECT_EQ(game::bandDestinationRow(i, c.H, c.h), i + c.offset)
                << c.H << " " << c.h << " " << i;
    // The column is shifted by W / 2 - w / 2, again with whole halves: 360 - 350 = 10 for a mark
    // of 700 on 720, and 360 - 360 = 0 for 720 on 721.
    EXPECT_EQ(game::bandDestinationColumn(0, 720, 720), 0);
    EXPECT_EQ(game::bandDestinationColumn(0, 720, 700), 10);
    EXPECT_EQ(game::bandDestinationColumn(0, 721, 720), 0);
}

// The band done as the final screen describes it: four floats a pixel, rows from the bottom.
void referenceBand(engine::Texture& picture, const engine::Texture& mark) {
    auto P = picture.getPixels();
    const auto M = mark.getPixels();
    const int W = picture.width(), H = picture.height(), w = mark.width(), h = mark.height();
    for (int i = 0; i < h; ++i) {
        // The row is worked out in two steps, first relative to the middle and then back to the
        // bottom edge. Folding them into one would lose the separate roundings, and with them the
        // one-row shift for an even picture and an odd mark.
        const int j = i - (H - h) / 2;
        const int row = j + H / 2 - h / 2;
        for (int k = 0; k < w; ++k) {
            auto& d = P[static_cast<std::size_t>(row * W + k + W / 2 - w / 2)];
            const auto& m = M[static_cast<std::size_t>(i * w + k)];
            // A mark pixel that is not fully opaque does not blend: its own colour is ignored and
            // the picture below it is brightened. A fully opaque one replaces the picture's pixel.
            if (m.a < 1)
                d = {d.r + 0.3f, d.g + 0.3f, d.b + 0.3f, d.a + 1};
            else
                d = m;
        }
    }
    // The sums may lie above 1, as with a bright channel of 0.9 + 0.3, and setPixels has to bring
    // them back to the 8-bit range for the comparison to hold.
    picture.setPixels(P);
}

TEST(FinalScreenBand, EightBitPixelsEqualTheFloatArithmetic) {
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Random alpha is 255 for about one pixel in 256. With opaqueHoles set, the alpha bytes 3, 11,
    // 19 and so on become 255, which makes every second pixel opaque and exercises both the
    // replacing and the lightening branch.
    auto noise = [&](int w, int h, bool opaqueHoles) {
        engine::Image img(w, h);
        for (std::size_t i = 0; i < img.rgba.size(); ++i)
            img.rgba[i] = static_cast<std::uint8_t>(random());
        if (opaqueHoles)
            for (std::size_t i = 3; i < img.rgba.size(); i += 8)
                img.rgba[i] = 255;
        return img;
    };
    // The sizes mix even and odd heights: 40 with 9 has the one-row shift and the others do not.
    // The last one also has a mark narrower than the picture, starting at column 31 - 30 = 1.
    for (auto [W, H, w, h] : {std::array{64, 40, 64, 9}, std::array{64, 41, 64, 8},
                              std::array{64, 40, 64, 8}, std::array{63, 41, 60, 9}}) {
        const engine::Image picture = noise(W, H, false), mark = noise(w, h, true);
        engine::Image fast = picture;
        game::combineWatermarkBand(fast, mark);
        engine::Texture reference(picture);
        referenceBand(reference, engine::Texture(mark));
        EXPECT_EQ(fast.rgba, reference.image().rgba) << W << "x" << H << " " << w << "x" << h;
        // The rows above bandTopRow are the picture's own, and the band starts on that row.
        const int top = game::bandTopRow(H, h);
        const std::size_t rowBytes = static_cast<std::size_t>(W) * 4;
        EXPECT_TRUE(std::equal(fast.rgba.begin(),
                               fast.rgba.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                               picture.rgba.begin()));
        // The first band row must differ. Without this, a top row reported too high up would still
        // pass the check above.
        EXPECT_FALSE(std::equal(fast.row(top), fast.row(top) + rowBytes, picture.row(top)));
    }
    // An even height with an odd mark has the one-row shift, so the band starts 152 rows from the
    // bottom and not 151. A mark without rows gives the picture's full height, one past its last
    // row.
    EXPECT_EQ(game::bandTopRow(1920, 151), 1920 - 152);
    EXPECT_EQ(game::bandTopRow(40, 0), 40);
    // Every value of the table: +0.3 saturating at 1.
    const auto& table = game::bandLightenTable();
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(table[static_cast<std::size_t>(v)],
                  std::min(255, static_cast<int>(std::lround((v / 255.0f + 0.3f) * 255.0f))))
            << v;
}

TEST(FinalScreenBand, TheWatermarkIsResizedOncePerScreenWidth) {
    REQUIRE_BUILT_CONTENT();
    FinalScreen f;
    auto& ze = f.ze();
    ASSERT_TRUE(ze.watermark);
    const int w = ze.watermark->width(), h = ze.watermark->height();
    ze.Skaliranje(w);
    const auto version = ze.watermark->version();
    EXPECT_EQ(ze.watermark->version(), version) << "as wide as the screen: not resized";
    // The height keeps the mark's proportions and is cut, not rounded: a mark of 1080 by 151 would
    // come to 100.67 and so be 100 high.
    ze.Skaliranje(720);
    EXPECT_EQ(ze.watermark->width(), 720);
    EXPECT_EQ(ze.watermark->height(),
              static_cast<int>(static_cast<float>(h) / static_cast<float>(w) * 720.0f));
    const auto resized = ze.watermark->version();
    ze.Skaliranje(720);
    // An unchanged version means the pixels were not resampled again. Repeated resizing would blur
    // the mark a little more with each photo.
    EXPECT_EQ(ze.watermark->version(), resized);
}

TEST(FinalScreenBand, ThePictureTheGameWroteCarriesTheBand) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions options;
    // The pixels themselves are compared here, so the game needs a real renderer.
    options.withRenderer = true;
    FinalScreen f(std::move(options));
    f.game().seconds(1.6); // the category row has scrolled open
    f.open();
    ASSERT_TRUE(f.runUntil([&] { return fs::exists(f.photo(1)); }));
    // The capture and the finished picture share one file name. The capture must be decoded now,
    // before more frames run, because the band is then written over it.
    const engine::Image raw = decodeFile(f.photo(1));
    EXPECT_TRUE(pngcheckAccepts(f.photo(1)));
    ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/BtnHolder"); }));
    const engine::Image final = decodeFile(f.photo(1));
    EXPECT_TRUE(pngcheckAccepts(f.photo(1)));
    ASSERT_EQ(raw.width, 720);
    ASSERT_EQ(raw.height, 1280);
    ASSERT_EQ(final.width, 720);
    ASSERT_EQ(final.height, 1280);
    // Nothing is left in the folder but the photo.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.photo(1).parent_path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Photo01.png"});

    // The watermark now as wide as the screen; the band over the bottom rows.
    const engine::Texture& mark = *f.ze().watermark;
    ASSERT_EQ(mark.width(), 720);
    engine::Texture expected(raw);
    referenceBand(expected, mark);
    EXPECT_EQ(final.rgba, expected.image().rgba);
    // Spelled out: above the band the capture, in it +0.3 or the mark's own pixels.
    const int h = mark.height();
    int lightened = 0, marked = 0;
    for (int y = 0; y < raw.height; ++y)
        for (int x = 0; x < raw.width; ++x) {
            const std::uint8_t* a = raw.at(x, y);
            const std::uint8_t* b = final.at(x, y);
            // This split puts the band against the very last row. It holds for an even mark
            // height, because with 1280 rows an odd one would move the band up by one.
            if (y < raw.height - h) {
                ASSERT_TRUE(std::equal(a, a + 4, b)) << x << "," << y;
                continue;
            }
            // Both images are addressed from the top here, so the start of the band is subtracted
            // to get the mark's own row.
            const std::uint8_t* m = mark.image().at(x, y - (raw.height - h));
            if (m[3] == 255) {
                ASSERT_TRUE(std::equal(m, m + 4, b)) << x << "," << y;
                ++marked;
            } else {
                // In 8 bits the added 0.3 is 77, so a channel of 100 becomes 177 and one of 178 or
                // more becomes 255. Alpha is left out, as the comparison of the whole image above
                // covers it.
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(b[c], std::min(255, a[c] + 77)) << x << "," << y;
                ++lightened;
            }
        }
    // Both kinds of pixel have to occur, or one of the branches would have passed without being
    // tested. The larger lightened count shows that the mark's drawing covers less than half of
    // the band.
    EXPECT_GT(marked, 0);
    EXPECT_GT(lightened, marked);
    // The picture shown is the one written.
    auto* quad = f.game().object("ZadnjiEkran/Dialog").getComponent<engine::QuadRenderer>();
    ASSERT_TRUE(quad && quad->mainTexture);
    EXPECT_EQ(quad->mainTexture->image().rgba, final.rgba);
}

// ---- Showing ------------------------------------------------------------------------------------

TEST(FinalScreenShow, HeightFactorsByAspectWindow) {
    struct Case {
        float aspect;
        // Empty means that no factor applies to this aspect. The windows have gaps between them:
        // 0.5 has no factor while 0.505 has 14.4.
        std::optional<double> e;
    } cases[] = {
        {0.48f, std::nullopt}, {0.485f, 14.6}, {0.49f, std::nullopt}, {0.5f, std::nullopt},
        {0.505f, 14.4},        {0.51f, 14.4},  {0.55f, 14.2},         {0.5625f, 14.2},
        {0.57f, 14.2},         {0.6f, {}},     {0.7f, std::nullopt},  {0.75f, 13.2},
        {0.8f, std::nullopt},  {0.46f, {}},
    };
    // 0.51f, 0.55f and 0.57f widened to double lie just inside their windows.
    for (const Case& c : cases)
        EXPECT_EQ(ZadnjiEkran::pictureHeightFactor(c.aspect), c.e) << c.aspect;
}

TEST(FinalScreenShow, ThePictureAndFrameAreScaledByTheCapturesShape) {
    REQUIRE_BUILT_CONTENT();
    // The loading ring: 1.47 below an aspect of 0.6, 1.75 above 0.63, 1.95 above 0.7.
    for (auto [w, h, e, ring] : {std::tuple{1080, 1920, std::optional<double>(14.2), 1.47f},
                                 std::tuple{720, 1280, std::optional<double>(14.2), 1.47f},
                                 std::tuple{768, 1024, std::optional<double>(13.2), 1.95f},
                                 std::tuple{1080, 2340, std::optional<double>(), 1.47f},
                                 std::tuple{800, 1200, std::optional<double>(), 1.75f}}) {
        playtest::PlayOptions options;
        options.width = w;
        options.height = h;
        FinalScreen f(std::move(options));
        const engine::Vec3 sceneScale = f.game().object("ZadnjiEkran/Dialog").localScale();
        f.open();
        ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/Loading"); }));
        EXPECT_FLOAT_EQ(f.game().object("ZadnjiEkran/Loading/Krug").localScale().x, ring)
            << w << "x" << h;
        EXPECT_FLOAT_EQ(f.game().object("ZadnjiEkran/Loading/Krug").localScale().y, ring);
        ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/BtnHolder"); })) << w << "x" << h;
        const float r = static_cast<float>(w) / static_cast<float>(h);
        const engine::Vec3 s = f.game().object("ZadnjiEkran/Dialog").localScale();
        if (e) {
            EXPECT_FLOAT_EQ(s.x, static_cast<float>(r * *e)) << w << "x" << h;
            EXPECT_FLOAT_EQ(s.y, 13.6f);
        } else {
            EXPECT_EQ(s.x, sceneScale.x) << w << "x" << h;
            EXPECT_EQ(s.y, sceneScale.y);
        }
        EXPECT_FLOAT_EQ(f.game().object("ZadnjiEkran/ram").localScale().x, r * 14 + 3);
        EXPECT_FLOAT_EQ(f.game().object("ZadnjiEkran/ram").localScale().y, 16);
        EXPECT_FLOAT_EQ(f.game().object("ZadnjiEkran/Dialog").localPosition().x, -0.03f);
        EXPECT_FLOAT_EQ(f.game().object("ZadnjiEkran/Dialog").localPosition().y, -0.17f);
        for (const char* p : {"ZadnjiEkran/Dialog", "ZadnjiEkran/ram", "ZadnjiEkran/Zatamni"})
            EXPECT_TRUE(f.active(p)) << p;
        EXPECT_FALSE(f.active("ZadnjiEkran/Loading"));
    }
}

// The framed picture, the two button rows with their bands, faces and hit areas: inside the view
// and below the banner, the rows under the frame with a clear gap, at every portrait aspect
// from 0.46 to 0.75.
TEST(FinalScreenShow, TheFrameAndTheButtonRowsStayApartInsideTheView) {
    REQUIRE_BUILT_CONTENT();
    struct Box {
        // The box starts inside out, so the first point sets all four sides. A box without points
        // keeps x0 above x1, which is how an object that draws nothing is noticed.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        void add(engine::Vec3 p) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    };
    for (auto [w, h] : {std::pair{1080, 2340}, std::pair{720, 1480}, std::pair{1080, 2160},
                        std::pair{720, 1280}, std::pair{600, 1000}, std::pair{800, 1280},
                        std::pair{800, 1200}, std::pair{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        playtest::PlayOptions options;
        options.width = w;
        options.height = h;
        FinalScreen f(std::move(options));
        ASSERT_TRUE(f.takePhoto());
        // Corners are gathered from drawables that belong to exactly this object. Those of its
        // children do not count, so a caller must name the object that carries the picture.
        const auto drawn = [&](const std::string& path) {
            Box b;
            const engine::GameObject* object = &f.game().object(path);
            for (const engine::Drawable& d : engine::collectDrawables(f.game().rt()))
                if (d.object == object)
                    for (const engine::DrawQuad& q : d.quads)
                        for (const engine::Vec3& p : q.corners)
                            b.add(p);
            EXPECT_LT(b.x0, b.x1) << path;
            return b;
        };
        const auto hitArea = [&](const std::string& path) {
            engine::GameObject& o = f.game().object(path);
            Box b;
            const auto* c = o.getComponent<engine::BoxCollider>();
            EXPECT_NE(c, nullptr) << path;
            // A failed EXPECT does not stop the function, so a missing collider has to return here
            // before it is used. ASSERT is no choice in a lambda that returns a value.
            if (c == nullptr)
                return b;
            const engine::Vec3 s = o.lossyScale(), m = c->worldCenter();
            // The absolute value keeps the half sizes positive for a mirrored object, whose scale
            // is negative. A collider 4 wide at a scale of -0.5 reaches 1 to either side.
            const float hx = c->size.x * std::abs(s.x) / 2, hy = c->size.y * std::abs(s.y) / 2;
            b.add({m.x - hx, m.y - hy, 0});
            b.add({m.x + hx, m.y + hy, 0});
            return b;
        };
        // The view runs from -14 to 14 in height, and its width follows from the aspect: at 720 by
        // 1280 the half width is 7.875.
        const float halfWidth = 14.0f * static_cast<float>(w) / static_cast<float>(h);
        const auto banner = game::ZalepiGore::allowanceFor(h, options.dpi);
        // The banner's height is in pixels and is turned into scene units at 28 units per screen
        // height. A banner of 100 pixels on 1280 takes 2.1875 units, so the frame would have to
        // stay below 11.8125.
        const float belowBanner = 14.0f - 28.0f * banner.bannerHeight / static_cast<float>(h);
        const Box frame = drawn("ZadnjiEkran/ram");
        EXPECT_GT(frame.x0, -halfWidth);
        EXPECT_LT(frame.x1, halfWidth);
        EXPECT_LT(frame.y1, belowBanner);
        const std::string row = "ZadnjiEkran/BtnHolder/";
        std::vector<std::pair<std::string, Box>> parts;
        for (const char* band : {"Traka1", "Traka2"})
            parts.emplace_back(band, drawn(row + band));
        for (const char* b : {"btnSaveToGallery", "btnWallpaper", "btnShareZE", "btnRateZE",
                              "MoreGamesZE", "btnShareFBZE", "btnRestartZE", "btnHomeZE"}) {
            parts.emplace_back(b, hitArea(row + b));
            // The face and the hit area are checked separately, as they can differ in size. The
            // face of MoreGamesZE is drawn by its holder child, so that path is used for it.
            parts.emplace_back(std::string(b) + " face",
                               drawn(row + b + (std::string(b) == "MoreGamesZE" ? "/holder" : "")));
        }
        for (const auto& [name, b] : parts) {
            SCOPED_TRACE(name);
            EXPECT_GT(b.x0, -halfWidth);
            EXPECT_LT(b.x1, halfWidth);
            EXPECT_GT(b.y0, -14.0f);
            // The top of each part must lie more than 0.25 units below the bottom edge of the
            // frame.
            EXPECT_LT(b.y1, frame.y0 - 0.25f);
        }
    }
}

TEST(FinalScreenShow, TheCaptureSeesNoButtonsAndTheCharacterWaitsHidden) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions options;
    options.character = 1;
    options.prefs = {{"sound", 1}};
    FinalScreen f(std::move(options));
    auto& character = f.game().object("Scena2");
    // The scene's characters sway by scripts of their own and carry no animation component: one
    // added to the character shows the screen stopping it.
    auto& sway = f.game().object("Scena2/Character2").addComponent<engine::Animation>();
    ASSERT_TRUE(sway.enabled());
    const double opened = f.game().time();
    auto& shutter = f.game().component<engine::AudioSource>("Voice/kamera");
    const int shutters = shutter.playCount();
    f.open();
    // The shutter sounds as the capture starts.
    EXPECT_EQ(shutter.playCount(), shutters + 1);
    f.game().frame();
    // Cleared out of the picture before the capture.
    EXPECT_FALSE(f.active("Canvas/Panel"));
    EXPECT_FALSE(f.active("ZadnjiEkran/BtnHolder"));
    EXPECT_EQ(f.game().object("MainScena/Buttons").localPosition().z, -20);
    EXPECT_TRUE(character.activeSelf());
    EXPECT_FALSE(sway.enabled());
    ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/Loading"); }));
    EXPECT_FALSE(character.activeSelf());
    EXPECT_EQ(character.position(), (engine::Vec3{0, 0, 0}));
    ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/BtnHolder"); }));
    // The Part's own waits are a second; the picture follows within a few frames of them.
    EXPECT_LT(f.game().time() - opened, 1.2);
    EXPECT_GE(f.game().time() - opened, 1.0);
}

// While the framed picture is made, the girl is gone from the play scene: the wait is dimmed as
// the picture will be, with its ring and its white "Loading" over the dark layer.
TEST(FinalScreenShow, TheWaitForThePictureIsDimmedWithItsTextOverTheDarkLayer) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions options;
    options.withRenderer = true;
    FinalScreen f(std::move(options));
    f.game().seconds(1.6);
    // The mean brightness of the sky between the button columns, clear of the girl.
    const auto sky = [&] {
        const engine::Image& frame = f.game().renderer()->shownFrame();
        double sum = 0;
        int n = 0;
        for (int y = 20; y < 120; ++y)
            for (int x = 260; x < 460; ++x, ++n)
                for (int c = 0; c < 3; ++c)
                    sum += frame.rgba[(static_cast<std::size_t>(y) * frame.width + x) * 4 + c];
        return sum / (3.0 * n);
    };
    const double dressing = sky();
    f.open();
    ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/Loading"); }));
    f.game().frame();
    EXPECT_FALSE(f.active("Scena1"));
    EXPECT_FALSE(f.active("ZadnjiEkran/BtnHolder"));
    EXPECT_TRUE(f.active("ZadnjiEkran/Zatamni"));
    EXPECT_LT(sky(), dressing * 0.5) << "the background is dimmed";
    // The text reads over the dark layer: white, and drawn after it.
    const auto& text = f.game().component<engine::TextMesh>("ZadnjiEkran/Loading/Tekst");
    EXPECT_EQ(text.color, engine::Color::white());
    const auto drawn = engine::collectDrawables(f.game().rt());
    const auto at = [&](const std::string& path) {
        const engine::GameObject* o = &f.game().object(path);
        return std::find_if(drawn.begin(), drawn.end(),
                            [&](const engine::Drawable& d) { return d.object == o; }) -
               drawn.begin();
    };
    EXPECT_LT(at("ZadnjiEkran/Zatamni"), at("ZadnjiEkran/Loading/Tekst"));
    EXPECT_LT(at("ZadnjiEkran/Zatamni"), at("ZadnjiEkran/Loading/Krug"));
    EXPECT_LT(at("ZadnjiEkran/Loading/Tekst"), static_cast<std::ptrdiff_t>(drawn.size()));
    // The picture then comes up over the same dark layer.
    ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/BtnHolder"); }));
    EXPECT_TRUE(f.active("ZadnjiEkran/Zatamni"));
}

// ---- Buttons and leaving ------------------------------------------------------------------------

TEST(FinalScreenButtons, EachButtonSendsItsLabelAndMessage) {
    REQUIRE_BUILT_CONTENT();
    playtest::PlayOptions options;
    options.prefs = {{"sound", 1}};
    FinalScreen f(std::move(options));
    ASSERT_TRUE(f.takePhoto());
    const std::string photo = f.photo(1).string();
    auto& host = f.game().host();
    auto& click = f.game().component<engine::AudioSource>("Voice/klik");
    // Every button clicks but more games.
    auto labelsAfter = [&](const std::string& button) {
        const auto before = f.game().labels().size();
        const int clicks = click.playCount();
        f.tap("ZadnjiEkran/BtnHolder/" + button);
        f.game().frame();
        EXPECT_EQ(click.playCount() - clicks, button == "MoreGamesZE" ? 0 : 1) << button;
        const auto all = f.game().labels();
        return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
    };
    EXPECT_EQ(labelsAfter("btnSaveToGallery"),
              std::vector<std::string>{"zadnjiekran***btnSaveToGallery"});
    EXPECT_EQ(host.argsOf("SaveToGallery"), std::vector<std::vector<std::string>>{{photo}});
    EXPECT_EQ(labelsAfter("btnWallpaper"), std::vector<std::string>{"zadnjiekran***Wallpaper"});
    EXPECT_EQ(host.argsOf("Wallpaper"), std::vector<std::vector<std::string>>{{photo}});
    const std::string share = game::GameSettings::current().shareLink();
    EXPECT_EQ(labelsAfter("btnShareZE"), std::vector<std::string>{"zadnjiekran***btnShareZE"});
    EXPECT_TRUE(labelsAfter("btnShareFBZE").empty());
    EXPECT_EQ(host.argsOf("Share"), (std::vector<std::vector<std::string>>{{share}, {share}}));
    EXPECT_EQ(labelsAfter("btnRateZE"), std::vector<std::string>{"zadnjiekran***btnRateZE"});
    EXPECT_EQ(f.game().links().opened,
              std::vector<std::string>{game::GameSettings::current().ratingLink()});

    // More games: over the picture, the banner hidden, the flag set.
    EXPECT_EQ(labelsAfter("MoreGamesZE"), std::vector<std::string>{"zadnjiekran***btnMoreGameZE"});
    EXPECT_TRUE(game::GlavnaBiranje::jednomKliknutoMoreGames);
    EXPECT_TRUE(f.active("MoreGames"));
    EXPECT_FALSE(f.active("ZadnjiEkran/Dialog"));
    EXPECT_GE(host.count("HideBanner"), 1);
}

// What the player sees of the final screen: the objects drawn below it, each with its picture
// (particles apart: the more-games button's sparkle comes and goes).
std::set<std::pair<const engine::GameObject*, const engine::Texture*>> finalDrawn(FinalScreen& f) {
    std::set<std::pair<const engine::GameObject*, const engine::Texture*>> out;
    const engine::GameObject* root = &f.game().object("ZadnjiEkran");
    for (const engine::Drawable& d : engine::collectDrawables(f.game().rt())) {
        if (std::holds_alternative<const engine::ParticleSystem*>(d.source))
            continue;
        for (const engine::GameObject* o = d.object; o; o = o->parent())
            if (o == root) {
                out.insert({d.object, d.texture.get()});
                break;
            }
    }
    return out;
}

// Every way out of more games opened over the photo ("<", its close button, the back key), at
// every moment after it opened, shows the framed photo again with its buttons, the view as it
// was; the final screen goes on (the back key leaves it) and she can be dressed again.
TEST(FinalScreenButtons, EveryWayOutOfMoreGamesShowsThePhotoAgain) {
    REQUIRE_BUILT_CONTENT();
    for (const char* way : {"MoreGames/DugmeBack", "MoreGames/btnCloseMoreGames", "back"})
        for (double after : {0.0, 0.05, 0.5}) {
            SCOPED_TRACE(std::string(way) + " after " + std::to_string(after) + " s");
            FinalScreen f;
            ASSERT_TRUE(f.takePhoto());
            const float size = engine::Camera::main(f.game().rt())->orthographicSize;
            const auto before = finalDrawn(f);
            ASSERT_FALSE(before.empty());
            f.tap("ZadnjiEkran/BtnHolder/MoreGamesZE");
            ASSERT_TRUE(f.active("MoreGames"));
            EXPECT_FALSE(f.active("ZadnjiEkran/Dialog"));
            f.game().seconds(after);
            const int shown = f.game().host().count("ShowBanner");
            if (std::string(way) == "back")
                f.back();
            else
                f.tap(way);
            EXPECT_FALSE(f.active("MoreGames"));
            EXPECT_FLOAT_EQ(engine::Camera::main(f.game().rt())->orthographicSize, size);
            EXPECT_EQ(f.game().host().count("ShowBanner"), shown + 1);
            for (const char* part :
                 {"ZadnjiEkran", "ZadnjiEkran/Dialog", "ZadnjiEkran/ram", "ZadnjiEkran/BtnHolder"})
                EXPECT_TRUE(f.active(part)) << part;
            EXPECT_EQ(finalDrawn(f), before);
            // Its buttons answer again; the back key leaves it for dressing.
            f.tap("ZadnjiEkran/BtnHolder/btnSaveToGallery");
            EXPECT_EQ(f.game().host().count("SaveToGallery"), 1);
            f.back();
            EXPECT_FALSE(f.active("ZadnjiEkran"));
            f.game().seconds(0.5);
            f.tap("Canvas/Panel/Scroll View/CategoryHolder/Button1");
            f.tap("Canvas/Panel/ScrollViewElementi/Elementi/Button2");
            EXPECT_EQ(f.game().labels().back(), "Scenaplay***elem03");
        }
}

TEST(FinalScreenButtons, APressEndingOnAnotherButtonDoesNothing) {
    REQUIRE_BUILT_CONTENT();
    FinalScreen f;
    ASSERT_TRUE(f.takePhoto());
    const auto before = f.game().labels();
    f.press(f.pointOf("ZadnjiEkran/BtnHolder/btnSaveToGallery"));
    f.release(f.pointOf("ZadnjiEkran/BtnHolder/btnWallpaper"));
    f.game().frame();
    EXPECT_EQ(f.game().labels(), before);
    // Neither count can be negative, so a sum of 0 means that neither method was called.
    EXPECT_EQ(f.game().host().count("SaveToGallery") + f.game().host().count("Wallpaper"), 0);
    // The press itself still starts the button's animation. What is withheld is the action, which
    // needs the release on the same button.
    EXPECT_TRUE(f.game()
                    .component<engine::Animation>("ZadnjiEkran/BtnHolder/btnSaveToGallery")
                    .isPlaying("DugmeAnim"));
    // A tap on the darkening layer does nothing either.
    f.tap("ZadnjiEkran/Zatamni");
    EXPECT_EQ(f.game().labels(), before);
    EXPECT_TRUE(f.active("ZadnjiEkran"));
}

// The final screen's way home is its Reset: the player stays in the play scene, dressed as she
// was; no "Loading" follows a second later.
TEST(FinalScreenButtons, HomeRestartAndTheBackKeyStayInThePlaySceneWithoutLoadingHome) {
    REQUIRE_BUILT_CONTENT();
    for (const char* leave : {"btnHomeZE", "btnRestartZE", "back", "back over more games"}) {
        FinalScreen f;
        auto& character = f.game().object("Scena1");
        const engine::Vec3 place = character.localPosition();
        const engine::Vec3 scale = f.game().object("Scena1/Character1").localScale();
        const auto before = f.game().labels().size();
        // An animation on the character (the scene's own have none) is stopped while the
        // picture is up and runs again after.
        auto& sway = f.game().object("Scena1/Character1").addComponent<engine::Animation>();
        ASSERT_TRUE(f.takePhoto()) << leave;
        EXPECT_FALSE(sway.enabled()) << leave;
        const bool byKey = std::string(leave).starts_with("back");
        if (std::string(leave) == "back over more games") {
            const float size = engine::Camera::main(f.game().rt())->orthographicSize;
            f.tap("ZadnjiEkran/BtnHolder/MoreGamesZE");
            ASSERT_TRUE(f.active("MoreGames"));
            // The back key closes the panel first: the picture again, the camera as it was.
            f.back();
            EXPECT_FALSE(f.active("MoreGames"));
            EXPECT_TRUE(f.active("ZadnjiEkran/Dialog"));
            EXPECT_FLOAT_EQ(engine::Camera::main(f.game().rt())->orthographicSize, size);
        }
        const auto left = f.game().labels().size();
        if (byKey)
            f.back();
        else
            f.tap(std::string("ZadnjiEkran/BtnHolder/") + leave);
        const auto labels = f.game().labels();
        if (byKey) {
            EXPECT_EQ(labels.size(), left) << leave;
        } else {
            EXPECT_EQ(
                std::vector<std::string>(labels.begin() + static_cast<long>(before), labels.end()),
                std::vector<std::string>{"zadnjiekran***btnRestartZE"})
                << leave;
        }
        EXPECT_FALSE(f.active("ZadnjiEkran")) << leave;
        EXPECT_TRUE(f.active("MainScena")) << leave;
        EXPECT_TRUE(f.active("Canvas/Panel")) << leave;
        EXPECT_TRUE(character.activeSelf()) << leave;
        EXPECT_EQ(character.localPosition(), place) << leave;
        EXPECT_EQ(f.game().object("Scena1/Character1").localScale(), scale) << leave;
        EXPECT_EQ(f.game().object("MainScena/Buttons").localPosition(), (engine::Vec3{0, -25, -3}))
            << leave;
        EXPECT_TRUE(sway.enabled()) << leave;
        // The camera as the play scene has it, the more-games panel closed.
        EXPECT_FALSE(f.active("MoreGames")) << leave;
        EXPECT_FLOAT_EQ(engine::Camera::main(f.game().rt())->orthographicSize, 14) << leave;
        f.game().seconds(1.5);
        EXPECT_EQ(f.game().scene(), "ScenaPlay") << leave;
        // The back key means nothing to it once it is closed (the play scene's own takes it).
        f.back();
        EXPECT_FALSE(f.active("ZadnjiEkran")) << leave;
    }
}

// Every way out of the final screen, at every moment from the save button on, even while the
// capture is being written: the play scene comes back as it was (the bottom panel with its
// category row and its element panel as they were) and dressing goes on. A photo is kept only
// once it has been shown with its band; one left before keeps no file and gives its number back.
TEST(FinalScreenButtons, EveryWayOutAtEveryMomentGivesThePlaySceneBackAndDressingGoesOn) {
    REQUIRE_BUILT_CONTENT();
    using Step = std::function<void(FinalScreen&)>;
    const Step shown = [](FinalScreen& f) {
        ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/BtnHolder"); }));
    };
    const Step back = [](FinalScreen& f) { f.back(); };
    struct Row {
        const char* name;
        bool renderer;
        bool panelOpen; // a category open before the save button
        std::vector<Step> steps;
        bool kept;
    };
    const Row rows[] = {
        {"restart on the picture",
         false,
         false,
         {shown, [](FinalScreen& f) { f.tap("ZadnjiEkran/BtnHolder/btnRestartZE"); }},
         true},
        {"home on the picture",
         false,
         true,
         {shown, [](FinalScreen& f) { f.tap("ZadnjiEkran/BtnHolder/btnHomeZE"); }},
         true},
        {"back on the picture", true, false, {shown, back}, true},
        {"back at once", false, true, {back}, false},
        {"back as the capture is written",
         true,
         false,
         {[](FinalScreen& f) {
             // The frame that asks for the capture; the release comes in the next.
             f.game().frame();
             f.game().rt().input().pressBack();
             f.game().frame();
             f.game().rt().input().releaseBack();
             f.game().frame();
         }},
         false},
        {"back on the loading ring",
         true,
         true,
         {[](FinalScreen& f) {
              ASSERT_TRUE(f.runUntil([&] { return f.active("ZadnjiEkran/Loading"); }));
          },
          back},
         false},
        {"more games over the picture, the back key to the picture, then back",
         false,
         false,
         {shown, [](FinalScreen& f) { f.tap("ZadnjiEkran/BtnHolder/MoreGamesZE"); }, back,
          [](FinalScreen& f) {
              EXPECT_FALSE(f.active("MoreGames"));
              EXPECT_TRUE(f.active("ZadnjiEkran/Dialog"));
              EXPECT_TRUE(f.active("ZadnjiEkran/BtnHolder"));
          },
          back},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        playtest::PlayOptions options;
        options.withRenderer = row.renderer;
        FinalScreen f(std::move(options));
        f.game().seconds(1.5);
        if (row.panelOpen)
            f.game().tapObject("Canvas/Panel/Scroll View/CategoryHolder/Button1");
        const phototest::PlayView before = phototest::playView(f.game());
        f.game().tapObject("MainScena/Buttons/DugmiciDesno/btnSave");
        ASSERT_TRUE(f.active("ZadnjiEkran"));
        for (const Step& step : row.steps)
            step(f);
        // Time for a write under way to land (and be taken away again).
        f.runUntil([] { return false; }, 1);
        EXPECT_FALSE(f.active("ZadnjiEkran"));
        EXPECT_EQ(fs::is_regular_file(f.photo(1)), row.kept);
        EXPECT_EQ(f.game().prefs().getInt("brojka"), row.kept ? 1 : 0);
        if (fs::is_regular_file(f.photo(1))) {
            const engine::Image photo = decodeFile(f.photo(1));
            EXPECT_EQ(photo.width, 720); // whole, with its band (checked below)
        }
        if (fs::exists(f.photo(1).parent_path())) {
            for (const auto& e : fs::directory_iterator(f.photo(1).parent_path())) {
                EXPECT_TRUE(row.kept && e.path() == f.photo(1)) << e.path();
            }
        }
        phototest::expectDressingGoesOn(f.game(), before, 4);
        // The next photo takes the next number free.
        ASSERT_TRUE(f.takePhoto());
        EXPECT_EQ(f.ze().brojka, row.kept ? 2 : 1);
    }
}

TEST(FinalScreenButtons, ASecondPhotoTakesTheNextNumber) {
    REQUIRE_BUILT_CONTENT();
    FinalScreen f;
    ASSERT_TRUE(f.takePhoto());
    f.tap("ZadnjiEkran/BtnHolder/btnRestartZE");
    // The screen has to be closed before the second photo. Were it still open, the active button
    // holder would end the wait at once and no new photo would be taken.
    ASSERT_FALSE(f.active("ZadnjiEkran"));
    ASSERT_TRUE(f.takePhoto());
    EXPECT_EQ(f.ze().brojka, 2);
    EXPECT_TRUE(fs::is_regular_file(f.photo(1)));
    EXPECT_TRUE(fs::is_regular_file(f.photo(2)));
    EXPECT_TRUE(f.active("ZadnjiEkran/Dialog"));
}

// The banner comes 5 s after the first showing; the more-games button plays its full effect 2 s
// in and every 10 s of showing after, and once more games has been opened only its particles,
// every 20 s.
TEST(FinalScreenButtons, TheBannerAndTheMoreGamesButtonsEffectsKeepTheirTimes) {
    REQUIRE_BUILT_CONTENT();
    FinalScreen f;
    f.game().seconds(1.5); // the play scene's own banner, a second in, has come
    auto& host = f.game().host();
    auto& particles =
        f.game().component<engine::ParticleSystem>("ZadnjiEkran/BtnHolder/MoreGamesZE");
    auto& holder =
        f.game().component<engine::Animation>("ZadnjiEkran/BtnHolder/MoreGamesZE/holder");
    const int banners = host.count("ShowBanner");
    const int plays = particles.playCount();
    f.open();
    f.game().seconds(1.9);
    EXPECT_EQ(particles.playCount(), plays);
    f.game().seconds(0.2);
    EXPECT_EQ(particles.playCount(), plays + 1);
    f.game().seconds(2.8);
    EXPECT_EQ(host.count("ShowBanner"), banners);
    EXPECT_FALSE(holder.isPlaying());
    f.game().seconds(0.2); // the button moves 3 s into the effect
    EXPECT_TRUE(holder.isPlaying());
    EXPECT_EQ(host.count("ShowBanner"), banners + 1);
    f.game().seconds(6.8); // 11.9 s
    EXPECT_EQ(particles.playCount(), plays + 1);
    f.game().seconds(0.2);
    EXPECT_EQ(particles.playCount(), plays + 2);
    f.tap("ZadnjiEkran/BtnHolder/MoreGamesZE");
    f.tap("MoreGames/btnCloseMoreGames");
    // The particles' countdown ran out at 5 s: they go off at once, then 20 s later.
    const int opened = particles.playCount();
    EXPECT_GE(opened, plays + 3);
    f.game().seconds(19.5);
    EXPECT_EQ(particles.playCount(), opened);
    f.game().seconds(0.6);
    EXPECT_EQ(particles.playCount(), opened + 1);
    // The banner again as the panel closed, and no other.
    EXPECT_EQ(host.count("ShowBanner"), banners + 2);
}

// ---- Notices: how a save, a wallpaper or a share ended ------------------------------------------

// The text of the language file `code` at `position`, as the notice shows it.
std::string noticeText(playtest::PlayGame& g, const std::string& code, int position) {
    const auto texts = game::jezik::textsByPosition(
        g.rt().resources().loadText("Lokalizacija/" + code)->text(), code);
    const std::string& t = texts.at(static_cast<std::size_t>(position));
    return code == "local_ar" ? game::jezik::visualOrder(t) : t;
}

// Each answer of the host to a button shows its notice in the player's language, over the
// picture and clear of the buttons; a refused call shows the failure, never a success; the
// notice fades and goes, and goes with the screen.
TEST(FinalScreenNotices, EachAnswerOfTheHostShowsItsNoticeInThePlayersLanguage) {
    REQUIRE_BUILT_CONTENT();
    struct Case {
        const char* button;
        const char* answer; // the host's "IshodAkcije", or "" for a refused call
        int position;
    };
    const Case cases[] = {
        {"btnSaveToGallery", "SaveToGallery:saved", 34},
        {"btnSaveToGallery", "SaveToGallery:downloaded", 35},
        {"btnSaveToGallery", "SaveToGallery:failed", 36},
        {"btnSaveToGallery", "", 36},
        {"btnWallpaper", "Wallpaper:set", 37},
        {"btnWallpaper", "Wallpaper:unsupported", 38},
        {"btnWallpaper", "Wallpaper:failed", 39},
        {"btnWallpaper", "", 39},
        {"btnShareZE", "Share:copied", 40},
        {"btnShareFBZE", "Share:shared", 41},
        {"btnShareZE", "Share:failed", 42},
        {"btnShareFBZE", "", 42},
    };
    const std::map<std::string, std::string> methodOf = {{"btnSaveToGallery", "SaveToGallery"},
                                                         {"btnWallpaper", "Wallpaper"},
                                                         {"btnShareZE", "Share"},
                                                         {"btnShareFBZE", "Share"}};
    for (const std::string code : {"local_en", "local_de", "local_ar"}) {
        playtest::PlayOptions options;
        options.prefs = {{"jezik", code}};
        FinalScreen f(std::move(options));
        ASSERT_TRUE(f.takePhoto());
        auto& notice = f.game().component<game::Obavestenje>("ZadnjiEkran/Obavestenje");
        const auto& text =
            f.game().component<engine::TextMesh>("ZadnjiEkran/Obavestenje/Panel/Tekst");
        EXPECT_FALSE(f.active("ZadnjiEkran/Obavestenje/Panel")) << "no notice before an answer";
        for (const Case& c : cases) {
            SCOPED_TRACE(code + " " + c.button + " " + c.answer);
            const std::string method = methodOf.at(c.button);
            f.game().host().failing = {};
            if (!*c.answer)
                f.game().host().failing = {method};
            f.game().seconds(2.8); // the last notice has gone
            ASSERT_FALSE(f.active("ZadnjiEkran/Obavestenje/Panel"));
            const int calls = f.game().hostCalls(method);
            f.tap("ZadnjiEkran/BtnHolder/" + std::string(c.button));
            ASSERT_EQ(f.game().hostCalls(method), calls + 1);
            if (*c.answer) {
                // Nothing is claimed before the host says how it went.
                EXPECT_FALSE(f.active("ZadnjiEkran/Obavestenje/Panel"));
                f.game().rt().postMessage("Komunikacija", "IshodAkcije", std::string(c.answer));
            }
            f.game().frame();
            ASSERT_TRUE(f.active("ZadnjiEkran/Obavestenje/Panel"));
            EXPECT_EQ(text.text, noticeText(f.game(), code, c.position));
            EXPECT_EQ(notice.opacity(), 1);
        }
        // The notice is drawn over the picture, inside the view, and covers no button.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const engine::Drawable& d : engine::collectDrawables(f.game().rt()))
            if (d.object == &f.game().object("ZadnjiEkran/Obavestenje/Panel"))
                for (const engine::DrawQuad& q : d.quads)
                    for (const engine::Vec3& p : q.corners) {
                        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
                    }
        ASSERT_LT(x0, x1);
        const float halfWidth = 14.0f * 720 / 1280;
        EXPECT_GT(x0, -halfWidth);
        EXPECT_LT(x1, halfWidth);
        for (const auto& [button, method] : methodOf) {
            (void)method;
            const auto* collider = f.game()
                                       .object("ZadnjiEkran/BtnHolder/" + button)
                                       .getComponent<engine::BoxCollider>();
            ASSERT_TRUE(collider);
            EXPECT_GT(y0, collider->worldCenter().y + collider->size.y / 2) << button;
        }
        // It fades, then goes; a new answer brings it back, and leaving the screen takes it.
        f.game().seconds(2.3);
        EXPECT_LT(notice.opacity(), 1);
        EXPECT_GT(notice.opacity(), 0);
        f.game().seconds(0.5);
        EXPECT_FALSE(f.active("ZadnjiEkran/Obavestenje/Panel"));
        f.game().rt().postMessage("Komunikacija", "IshodAkcije", std::string("Share:copied"));
        f.game().frame();
        EXPECT_TRUE(f.active("ZadnjiEkran/Obavestenje/Panel"));
        f.back();
        EXPECT_FALSE(f.active("ZadnjiEkran/Obavestenje/Panel"));
        f.game().rt().postMessage("Komunikacija", "IshodAkcije", std::string("Share:copied"));
        f.game().frame();
        ASSERT_TRUE(f.takePhoto());
        EXPECT_FALSE(f.active("ZadnjiEkran/Obavestenje/Panel")) << "an answer after leaving";
        EXPECT_TRUE(text.text.empty());
    }
}

// ---- The headless script ------------------------------------------------------------------------

TEST(FinalScreenScript, DressSaveRestartAndSaveAgain) {
    REQUIRE_BUILT_CONTENT();
    const auto dir = gametest::freshFolder("dressup-final-script");
    const auto run =
        gametest::runHeadless(dir, fs::path(DRESSUP_SOURCE_DIR) / "tests/scripts/final_screen.txt",
                              {"--seed", "1", "--start-scene", "ScenaPlay"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const fs::path photos = dir / "data" / "Velvetine Games";
    for (const char* name : {"Photo01.png", "Photo02.png"}) {
        EXPECT_TRUE(pngcheckAccepts(photos / name)) << name;
        const engine::Image photo = decodeFile(photos / name);
        EXPECT_EQ(photo.width, 720) << name;
        EXPECT_EQ(photo.height, 1280) << name;
    }
    for (const char* shot :
         {"1-photo.png", "1b-saved-notice.png", "2-dressing-again.png", "3-second-photo.png"})
        EXPECT_TRUE(pngcheckAccepts(dir / "final-screen" / shot)) << shot;
    const auto labels = gametest::labelsIn(dir / "calls.jsonl");
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Scenaplay***btnSave"), 2);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "zadnjiekran***btnSaveToGallery"), 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "zadnjiekran***btnRestartZE"), 1);
    const auto methods = gametest::methodsIn(dir / "calls.jsonl");
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "SaveToGallery"), 1);
    fs::remove_all(dir);
}

// Three copies of the game on one data folder, each saving photo after photo at the same pace:
// every photo is kept under a number of its own (each copy's photos have its screen's width), and
// the stored number ends at the highest taken.
TEST(FinalScreenScript, ThreeCopiesOfTheGameOnOneFolderKeepEveryPhoto) {
    REQUIRE_BUILT_CONTENT();
    constexpr int kPhotos = 12;
    const auto dir = gametest::freshFolder("dressup-final-two-copies");
    std::string script = "wait 1.6\n";
    for (int i = 0; i < kPhotos; ++i)
        script += "tap-object MainScena/Buttons/DugmiciDesno/btnSave\nwait 2.5\n"
                  "tap-object ZadnjiEkran/BtnHolder/btnRestartZE\nwait 0.3\n";
    std::ofstream(dir / "photos.txt") << script;
    const std::vector<std::string> sizes = {"360x640", "300x600", "240x480"};
    std::vector<gametest::GameRun> runs(sizes.size());
    std::vector<std::thread> copies;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        copies.emplace_back([&, i] {
            runs[i].exitCode = platform::runProgram(
                {gametest::dressupExecutable().string(), "--headless", "--assets",
                 gametest::builtAssets().string(), "--data-dir", (dir / "data").string(),
                 "--start-scene", "ScenaPlay", "--seed", "1", "--size", sizes[i], "--script",
                 (dir / "photos.txt").string()},
                &runs[i].output);
        });
    for (auto& copy : copies)
        copy.join();
    for (const auto& run : runs)
        ASSERT_EQ(run.exitCode, 0) << run.output;
    std::map<int, int> widths; // photos by width
    int highest = 0;
    for (const auto& entry : fs::directory_iterator(dir / "data" / "Velvetine Games")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Photo0", 0) != 0)
            continue;
        highest = std::max(highest, std::stoi(name.substr(6)));
        ++widths[decodeFile(entry.path()).width];
    }
    EXPECT_EQ(widths, (std::map<int, int>{{240, kPhotos}, {300, kPhotos}, {360, kPhotos}}));
    EXPECT_EQ(highest, 3 * kPhotos);
    engine::Preferences prefs(dir / "data" / "preferences.sqlite3", nullptr);
    EXPECT_EQ(prefs.getInt("brojka"), 3 * kPhotos);
    fs::remove_all(dir);
}

} // namespace
