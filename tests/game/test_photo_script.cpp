// Both photo shoots played through by the built game (tests/scripts/photo_shoots.txt): the
// camera shoot over the synthetic camera and the gallery shoot over a photo the host's picker
// answers with, once as PNG and once as JPEG. In each the girl is dragged, pinched and turned,
// and the photos written by the final screen show her there: turned on her side, at 0.8 of her
// height, moved up and to the right, over the frozen camera picture or the picked photo.

#include "game_fixture.h"
#include "game_run.h"
#include "platform/ImageCodecs.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;
using engine::Image;

constexpr std::uint8_t kPhoto[3] = {40, 150, 70}; // the picked photo's one colour

std::vector<std::uint8_t> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
Image readPng(const fs::path& file) {
    return platform::ImageCodecs().decode(readFile(file), file.string());
}

std::vector<std::uint8_t> solidPng(int w, int h) {
    Image image(w, h);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        std::copy(kPhoto, kPhoto + 3, image.rgba.begin() + static_cast<std::ptrdiff_t>(i));
        image.rgba[i + 3] = 255;
    }
    return platform::ImageCodecs().encodePng(image);
}

std::vector<std::uint8_t> solidJpeg(int w, int h) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row;
    for (int x = 0; x < w; ++x)
        row.insert(row.end(), kPhoto, kPhoto + 3);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

bool isPhotoColour(const std::uint8_t* p) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - kPhoto[i]) > 12)
            return false;
    return true;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
};

// The photo's colour, or the shoot's white hint drawn over it (a blend of the two).
bool isPhotoOrHint(const std::uint8_t* p) {
    const double t = (p[0] - kPhoto[0]) / (255.0 - kPhoto[0]);
    const double g = kPhoto[1] + t * (255 - kPhoto[1]), b = kPhoto[2] + t * (255 - kPhoto[2]);
    return t > -0.05 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
}

// Where the picture shows her: neither the photo's colour nor the hint, in rows [from, rows).
Box notPhoto(const Image& img, int rows, int from = 0) {
    Box b;
    for (int y = from; y < rows; ++y)
        for (int x = 0; x < img.width; ++x)
            if (!isPhotoOrHint(img.at(x, y))) {
                b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
            }
    return b;
}

// Rows above the watermark band at the bottom of a photo, and above the shoot's buttons on a
// screenshot.
constexpr int kAboveBand = 1050;
// On a screenshot of a shoot, the rows below the hint's dark band (world y 8.1 and up, 270
// pixels from the top at 720 x 1280), which stands above her head.
constexpr int kBelowHint = 285;

// `photoName` is the picture's path below the run's working folder; `relative` gives it to
// --pick-image as it is, else made absolute.
void playBothShoots(const std::string& photoName, const std::vector<std::uint8_t>& photo,
                    bool relative = false) {
    const auto dir = gametest::freshFolder("dressup-photo-shoots");
    struct RemovedAtEnd {
        fs::path dir;
        ~RemovedAtEnd() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } removed{dir};
    {
        fs::create_directories((dir / photoName).parent_path());
        std::ofstream(dir / photoName, std::ios::binary)
            .write(reinterpret_cast<const char*>(photo.data()),
                   static_cast<std::streamsize>(photo.size()));
    }
    const auto run = gametest::runHeadless(
        dir, fs::path(DRESSUP_SOURCE_DIR) / "tests/scripts/photo_shoots.txt",
        {"--start-scene", "ScenaPlay", "--size", "720x1280", "--camera", "synthetic",
         "--pick-image", relative ? photoName : (dir / photoName).string(), "--seed", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Slika: cannot read"), std::string::npos) << run.output;

    // The girl as the gallery shoot first shows her, over the photo: upright, her full height.
    const Box upright =
        notPhoto(readPng(dir / "photo-shoots/4-gallery.png"), kAboveBand, kBelowHint);
    ASSERT_GT(upright.height() * 2, upright.width() * 3) << photoName;

    const fs::path photos = dir / "data" / "Velvetine Games";
    const Image camera = readPng(photos / "Photo01.png");
    const Image gallery = readPng(photos / "Photo02.png");
    ASSERT_EQ(camera.width, 720);
    ASSERT_EQ(gallery.width, 720);

    // Over the photo: turned on her side, 0.8 of her height long, moved up and to the right.
    // (Her width is no measure: her wings flap.)
    const Box posed = notPhoto(gallery, kAboveBand);
    EXPECT_GT(posed.width(), posed.height()) << photoName;
    EXPECT_NEAR(posed.width(), 0.8 * upright.height(), 0.05 * upright.height()) << photoName;
    EXPECT_LT(posed.cy(), upright.cy() - 60) << photoName;
    EXPECT_GT(posed.cx(), upright.cx() + 5) << photoName;
    // The photo fills the rest.
    int photoPixels = 0;
    for (int y = 0; y < kAboveBand; ++y)
        for (int x = 0; x < gallery.width; ++x)
            photoPixels += isPhotoColour(gallery.at(x, y));
    EXPECT_GT(photoPixels, 720 * kAboveBand / 2) << photoName;

    // Over the frozen camera picture she stands exactly as over the photo: where the gallery
    // photo shows her, the camera photo mostly shows the same pixels (her wings flap); elsewhere
    // it shows the camera's test picture, saturated bars and stripes, not the photo's colour.
    const auto testPicture = [](const std::uint8_t* p) {
        return std::all_of(p, p + 3, [](std::uint8_t v) { return v < 40 || v > 200; });
    };
    int herPixels = 0, same = 0, camPixels = 0, notPhotoColour = 0, bars = 0;
    for (int y = 0; y < kAboveBand; ++y)
        for (int x = 0; x < 720; ++x) {
            const std::uint8_t* g = gallery.at(x, y);
            const std::uint8_t* c = camera.at(x, y);
            if (isPhotoColour(g)) {
                ++camPixels;
                notPhotoColour += !isPhotoColour(c);
                bars += testPicture(c);
            } else {
                ++herPixels;
                same += std::abs(g[0] - c[0]) <= 3 && std::abs(g[1] - c[1]) <= 3 &&
                        std::abs(g[2] - c[2]) <= 3;
            }
        }
    EXPECT_GT(same, herPixels * 7 / 10) << photoName;
    EXPECT_GT(notPhotoColour, camPixels * 9 / 10) << photoName;
    EXPECT_GT(bars, camPixels * 7 / 10) << photoName;

    const auto labels = gametest::labelsIn(dir / "calls.jsonl");
    for (const char* label :
         {"Scenaplay***btnTakePhoto", "kamera***btnSlikaj", "kamera***btnDone",
          "Scenaplay***btnLoadPhoto", "ucitajslikumenu***UcitajSliku", "ucitajslikumenu***btnDone"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
}

TEST(PhotoShootsScript, BothShootsPutThePosedGirlOverTheCameraAndAPickedPng) {
    playBothShoots("picked.png", solidPng(600, 800));
}

TEST(PhotoShootsScript, BothShootsPutThePosedGirlOverTheCameraAndAPickedJpeg) {
    playBothShoots("picked photo.jpg", solidJpeg(800, 600));
}

// As the README's example gives it: a path relative to the working folder.
TEST(PhotoShootsScript, APickedPictureNamedRelativeToTheWorkingFolderIsShown) {
    playBothShoots("pics/picked.png", solidPng(600, 800), true);
}

} // namespace
