// Both photo shoots played through by the built game (tests/scripts/photo_shoots.txt): the
// camera shoot over the synthetic camera and the gallery shoot over a photo the host's picker
// answers with, once as PNG and once as JPEG. In each the girl is dragged, pinched and turned,
// and the photos written by the final screen show her there: turned on her side, at 0.8 of her
// height, moved up and to the right, over the frozen camera picture or the picked photo.

#include "game_fixture.h"
#include "game_run.h"
#include "platform/ImageCodecs.h"
#include "platform/SyntheticCameraService.h"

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

// A JPEG of the picture (its colour channels), with an Exif block holding `orientation` when
// it is not 0.
std::vector<std::uint8_t> jpegOf(const Image& image, int orientation = 0) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(image.width);
    c.image_height = static_cast<JDIMENSION>(image.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    if (orientation != 0) {
        // "Exif", a big-endian TIFF header and one directory entry: orientation, a short.
        const std::uint8_t exif[] = {'E',  'x',
                                     'i',  'f',
                                     0,    0,
                                     'M',  'M',
                                     0,    42,
                                     0,    0,
                                     0,    8,
                                     0,    1,
                                     0x01, 0x12,
                                     0,    3,
                                     0,    0,
                                     0,    1,
                                     0,    static_cast<std::uint8_t>(orientation),
                                     0,    0,
                                     0,    0,
                                     0,    0};
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width) * 3);
    while (c.next_scanline < c.image_height) {
        const std::uint8_t* from = image.row(static_cast<int>(c.next_scanline));
        for (int x = 0; x < image.width; ++x)
            std::copy(from + x * 4, from + x * 4 + 3, row.begin() + x * 3);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> solidJpeg(int w, int h) {
    Image image(w, h);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        std::copy(kPhoto, kPhoto + 3, image.rgba.begin() + static_cast<std::ptrdiff_t>(i));
        image.rgba[i + 3] = 255;
    }
    return jpegOf(image);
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
    const gametest::RemovedAtEnd removed{dir};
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

// A picture of cols x rows cells, each of its own colour: red by column, green by row.
struct Grid {
    int width, height, cols, rows;
    int red(int col) const { return 30 + col * 200 / std::max(cols - 1, 1); }
    int green(int row) const { return 30 + row * 200 / std::max(rows - 1, 1); }
    Image picture() const {
        Image image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = image.at(x, y);
                p[0] = static_cast<std::uint8_t>(red(x * cols / width));
                p[1] = static_cast<std::uint8_t>(green(y * rows / height));
                p[2] = 200;
                p[3] = 255;
            }
        return image;
    }
};

// The picture as stored by a camera that records `orientation` 6: turned a quarter
// anticlockwise, so that turning it a quarter clockwise shows it upright.
Image storedForOrientation6(const Image& upright) {
    Image stored(upright.height, upright.width);
    for (int y = 0; y < stored.height; ++y)
        for (int x = 0; x < stored.width; ++x)
            std::copy(upright.at(stored.height - 1 - y, x),
                      upright.at(stored.height - 1 - y, x) + 4, stored.at(x, y));
    return stored;
}

// How many of the screenshot's pixels beside her (the left and right columns, below and above
// the hint's band) show the cell that the picture covering the screen, centred, puts there;
// `checked` counts the pixels looked at (those clear of the cells' edges). The view is 28 units
// high; she and the buttons stand within 4.4 units of its middle, the hint's band from 7.6 to 9.6
// units above it.
int wrongCells(const Image& shot, const Grid& grid, int& checked, std::string& first) {
    const double w = shot.width, h = shot.height, unit = h / 28;
    const double scale = std::max(w / grid.width, h / grid.height);
    const double cellW = double(grid.width) / grid.cols, cellH = double(grid.height) / grid.rows;
    const double margin = std::max(4.0 / scale, 6.0); // picture pixels
    int wrong = 0;
    checked = 0;
    for (int sy = 8; sy < shot.height; sy += 12) {
        const double above = (h / 2 - sy) / unit;
        if (above > 7.6 && above < 9.6)
            continue; // the hint's band
        for (int sx = 8; sx < shot.width; sx += 12) {
            if (std::abs(sx - w / 2) < 4.4 * unit)
                continue; // her (her wings flap) and the buttons
            const double u = (sx + 0.5 - w / 2) / scale + grid.width / 2.0;
            const double v = (sy + 0.5 - h / 2) / scale + grid.height / 2.0;
            const double cu = std::fmod(u, cellW), cv = std::fmod(v, cellH);
            if (u < 0 || v < 0 || u >= grid.width || v >= grid.height || cu < margin ||
                cu > cellW - margin || cv < margin || cv > cellH - margin)
                continue;
            ++checked;
            const int col = static_cast<int>(u / cellW), row = static_cast<int>(v / cellH);
            const std::uint8_t* p = shot.at(sx, sy);
            if (std::abs(p[0] - grid.red(col)) > 8 || std::abs(p[1] - grid.green(row)) > 8 ||
                std::abs(p[2] - 200) > 8) {
                if (wrong++ == 0)
                    first = "at (" + std::to_string(sx) + ", " + std::to_string(sy) + ") cell " +
                            std::to_string(col) + "," + std::to_string(row) + " wanted, shown " +
                            std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                            std::to_string(p[2]);
            }
        }
    }
    return wrong;
}

// Picked pictures of several shapes, each shown in its own proportions covering the screen,
// centred, what falls outside cut: every cell of a grid picture shows where the cover puts it.
TEST(PhotoShootsScript, PickedPicturesCoverTheScreenInTheirOwnProportions) {
    struct Shape {
        const char* file;
        Grid grid;
        int orientation; // 0: a PNG; else a JPEG whose Exif block holds it
    };
    const std::vector<Shape> shapes{
        {"landscape.png", {800, 600, 8, 6}, 0}, {"portrait.png", {600, 800, 6, 8}, 0},
        {"square.png", {600, 600, 6, 6}, 0},    {"wide.png", {1600, 400, 16, 4}, 0},
        {"turned.jpg", {800, 600, 8, 6}, 6}, // stored upright as 600 x 800
    };
    const auto dir = gametest::freshFolder("dressup-picked-shapes");
    const gametest::RemovedAtEnd removed{dir};
    std::string script = "wait 1.5\n"
                         "tap-object MainScena/Buttons/DugmiciDesno/btnKamera\n"
                         "tap-object MenuChoose/btnLoadPhoto\n"
                         "wait 0.2\n"
                         "expect-active MenuSlikanje/UcitajSliku\n";
    for (const Shape& shape : shapes) {
        const Image upright = shape.grid.picture();
        const auto bytes = shape.orientation == 0
                               ? platform::ImageCodecs().encodePng(upright)
                               : jpegOf(storedForOrientation6(upright), shape.orientation);
        std::ofstream(dir / shape.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // The host's picker answers with each picture in turn.
        if (&shape != &shapes.front())
            script += "send Komunikacija PutanjaSlike " + (dir / shape.file).string() + "\n";
        // Shown at its own size, upright.
        script += "wait-log 10 " + std::string(shape.file) + " shown, " +
                  std::to_string(shape.grid.width) + " x " + std::to_string(shape.grid.height) +
                  "\nframes 2\nscreenshot shots/" + shape.file + ".png\n";
    }
    std::ofstream(dir / "shapes.txt") << script;
    for (const char* size : {"720x1280", "1080x2340"}) {
        SCOPED_TRACE(size);
        fs::remove_all(dir / "shots");
        const auto run = gametest::runHeadless(
            dir, dir / "shapes.txt",
            {"--start-scene", "ScenaPlay", "--size", size, "--pick-image", shapes.front().file});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(shape.file);
            const Image shot = readPng(dir / "shots" / (std::string(shape.file) + ".png"));
            ASSERT_EQ(std::to_string(shot.width) + "x" + std::to_string(shot.height), size);
            int checked = 0;
            std::string first;
            EXPECT_EQ(wrongCells(shot, shape.grid, checked, first), 0) << first;
            EXPECT_GT(checked, 1000);
        }
    }
}

// How a picture of the synthetic camera shows on a screenshot or photo of `shot`'s size: the
// camera's frame (`frame`, of the size the camera gives when asked for the screen's longer side
// across) upright, in its own proportions, centred, just as wide as the shoot's picture (22 units
// of a view 28 units high), and for the front camera mirrored as in a mirror. Counts the
// looked-at pixels of rows [0, rows) beside her (her middle strip and the hint's band left out)
// that show something else. Where the frame is still (the bars and flags outside the circle's
// path) the pixel must be the frame's; on the moving counter row and stripes below the bars, one
// of their colours (so that a band the picture leaves uncovered is seen there too).
struct CameraPictureCheck {
    int checked = 0, wrong = 0, wrongAtTheEdges = 0, edges = 0;
    std::string first;
};
CameraPictureCheck checkCameraPicture(const Image& shot, const Image& frame, bool mirrored,
                                      int rows, std::pair<double, double> skipRows = {0, 0}) {
    CameraPictureCheck c;
    const double w = shot.width, h = shot.height, unit = h / 28;
    const double cutWidth = frame.height * w / h; // the frame's part in the screen's proportions
    const double scale = 22 * unit / cutWidth;    // screen pixels per frame pixel
    const int barsBottom = frame.height * 3 / 4;
    const int radius = std::max(2, frame.height / 8), circleY = barsBottom / 2;
    const auto near = [](const std::uint8_t* p, int r, int g, int b, int tolerance) {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    };
    for (int sy = 4; sy < rows; sy += 9) {
        const double above = (h / 2 - sy) / unit;
        if ((above > 7.6 && above < 9.6) || (sy >= skipRows.first * h && sy < skipRows.second * h))
            continue; // the hint's band, the shoot's buttons
        for (int sx = 4; sx < shot.width; sx += 9) {
            if (std::abs(sx - w / 2) < 4.4 * unit)
                continue; // her (her wings flap)
            const double dx = (sx + 0.5 - w / 2) / scale;
            const double u = frame.width / 2.0 + (mirrored ? -dx : dx);
            const double v = frame.height / 2.0 + (sy + 0.5 - h / 2) / scale;
            const std::uint8_t* p = shot.at(sx, sy);
            bool good = false;
            if (u < 2 || v < 2 || u > frame.width - 3 || v > frame.height - 3) {
                good = false; // outside the frame: it cannot be there
            } else if (v < barsBottom - 2) {
                if (v > circleY - radius - 3 && v < circleY + radius + 3)
                    continue; // the circle's path
                // Clear of the flags' and bars' edges.
                const std::uint8_t* e = frame.at(static_cast<int>(u), static_cast<int>(v));
                bool even = true;
                for (const double du : {-1.5, 1.5})
                    for (const double dv : {-1.5, 1.5})
                        even = even && std::equal(e, e + 3,
                                                  frame.at(static_cast<int>(u + du),
                                                           static_cast<int>(v + dv)));
                if (!even)
                    continue;
                good = near(p, e[0], e[1], e[2], 8);
            } else if (v < barsBottom + 2) {
                continue; // the edge between the bars and the counter row
            } else if (v < barsBottom + std::max(1, frame.height / 16) - 2) {
                good = near(p, 255, 255, 255, 8) || near(p, 16, 16, 235, 8) ||
                       (p[2] > 200 && std::abs(p[0] - p[1]) <= 8); // a block's edge
            } else if (v > barsBottom + std::max(1, frame.height / 16) + 2) {
                // Yellow and near-black stripes: a blend of the two.
                const double t = (p[0] - 20) / 230.0;
                good = t > -0.03 && std::abs(p[1] - (20 + 190 * t)) <= 10 &&
                       std::abs(p[2] - (20 - 20 * t)) <= 10;
            } else {
                continue;
            }
            ++c.checked;
            const bool edge = sx < w * 0.03 || sx > w * 0.97 || sy > rows - h * 0.03;
            c.edges += edge;
            if (!good) {
                ++c.wrong;
                c.wrongAtTheEdges += edge;
                if (c.first.empty())
                    c.first = "at (" + std::to_string(sx) + ", " + std::to_string(sy) + ") shown " +
                              std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                              std::to_string(p[2]);
            }
        }
    }
    return c;
}

// The camera shoot over both synthetic cameras, back then front (a photo of each): the live
// picture and the photo show the camera's frame upright and covering the screen in its own
// proportions, the front camera's mirrored.
TEST(PhotoShootsScript, TheCameraPictureIsUprightCoversTheScreenAndTheFrontCameraIsAMirror) {
    const auto dir = gametest::freshFolder("dressup-camera-picture");
    const gametest::RemovedAtEnd removed{dir};
    std::ofstream(dir / "camera.txt") << "wait 1.5\n"
                                         "tap-object MainScena/Buttons/DugmiciDesno/btnKamera\n"
                                         "tap-object MenuChoose/btnTakePhoto\n"
                                         "wait-log 10 Kamera: Synthetic test camera\n"
                                         "wait 0.5\n"
                                         "screenshot shots/back.png\n"
                                         "tap-object MenuSlikanje/Slikanje/btnTake\n"
                                         "tap-object MenuSlikanje/Slikanje/btnDone\n"
                                         "wait 3\n"
                                         "expect-active ZadnjiEkran/ram\n"
                                         "tap-object ZadnjiEkran/BtnHolder/btnRestartZE\n"
                                         "wait 0.5\n"
                                         "tap-object MainScena/Buttons/DugmiciDesno/btnKamera\n"
                                         "tap-object MenuChoose/btnTakePhoto\n"
                                         "wait 1\n"
                                         "tap-object MenuSlikanje/Slikanje/btnFrontKamera\n"
                                         "wait-log 10 Kamera: Synthetic front test camera\n"
                                         "wait 0.5\n"
                                         "screenshot shots/front.png\n"
                                         "tap-object MenuSlikanje/Slikanje/btnTake\n"
                                         "tap-object MenuSlikanje/Slikanje/btnDone\n"
                                         "wait 3\n"
                                         "expect-active ZadnjiEkran/ram\n";
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{720, 1280}, Size{1080, 2340}}) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(name);
        fs::remove_all(dir / "shots");
        fs::remove_all(dir / "data");
        const auto run = gametest::runHeadless(
            dir, dir / "camera.txt",
            {"--start-scene", "ScenaPlay", "--size", name, "--camera", "synthetic"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Asked for the screen's longer side across; the synthetic camera gives at most 1920.
        const Image frame = platform::SyntheticCameraService::renderFrame(
            std::min(size.height, 1920), std::min(size.width, 1920), 0);
        const fs::path photos = dir / "data" / "Velvetine Games";
        struct Picture {
            fs::path file;
            bool mirrored;
            bool photo;
        };
        for (const Picture& picture : {Picture{dir / "shots/back.png", false, false},
                                       Picture{dir / "shots/front.png", true, false},
                                       Picture{photos / "Photo01.png", false, true},
                                       Picture{photos / "Photo02.png", true, true}}) {
            SCOPED_TRACE(picture.file.filename().string());
            const Image shot = readPng(picture.file);
            ASSERT_EQ(shot.width, size.width);
            ASSERT_EQ(shot.height, size.height);
            // A photo above its watermark band; a screenshot without the shoot's buttons' row.
            const CameraPictureCheck c =
                picture.photo
                    ? checkCameraPicture(shot, frame, picture.mirrored, shot.height * 8 / 10)
                    : checkCameraPicture(shot, frame, picture.mirrored, shot.height, {0.82, 0.91});
            EXPECT_GT(c.checked, 2000);
            EXPECT_LT(c.wrong, c.checked / 50) << c.first;
            EXPECT_GT(c.edges, 100);
            EXPECT_EQ(c.wrongAtTheEdges, 0) << c.first;
        }
    }
}

} // namespace

// Every way into and out of the photo screens played through by the built game
// (tests/scripts/photo_screens.txt, which checks each step's screens and that every way out
// dresses her again): the photos left before they were shown keep no file, the four shown are
// whole and numbered 1 to 4, and the screenshots after each way out show the play scene as the
// player left it: the category row and the open element panel where they were, no camera or
// gallery picture behind her.
TEST(PhotoScreensScript, EveryWayInAndOutOfThePhotoScreensAndDressingGoesOn) {
    const auto dir = gametest::freshFolder("dressup-photo-screens");
    const gametest::RemovedAtEnd removed{dir};
    {
        const auto photo = solidPng(600, 800);
        std::ofstream(dir / "picked.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(photo.data()),
                   static_cast<std::streamsize>(photo.size()));
    }
    const auto run = gametest::runHeadless(
        dir, fs::path(DRESSUP_SOURCE_DIR) / "tests/scripts/photo_screens.txt",
        {"--start-scene", "ScenaPlay", "--size", "720x1280", "--camera", "synthetic",
         "--pick-image", (dir / "picked.png").string(), "--seed", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const fs::path photos = dir / "data" / "Velvetine Games";
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(photos))
        kept.push_back(e.path().filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"Photo01.png", "Photo02.png", "Photo03.png",
                                              "Photo04.png"}));
    for (const auto& name : kept) {
        const Image photo = readPng(photos / name);
        EXPECT_EQ(photo.width, 720) << name;
        EXPECT_EQ(photo.height, 1280) << name;
    }
    // The gallery photo (the second) shows the picked photo behind her.
    const Image gallery = readPng(photos / "Photo02.png");
    int photoPixels = 0;
    for (int y = 0; y < kAboveBand; ++y)
        for (int x = 0; x < 720; ++x)
            photoPixels += isPhotoColour(gallery.at(x, y));
    EXPECT_GT(photoPixels, 720 * kAboveBand / 2);

    // Share of the pixels in rows [y0, y1) that two screenshots have alike.
    const auto alike = [](const Image& a, const Image& b, int y0, int y1) {
        int same = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < a.width; ++x)
                same += std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y));
        return static_cast<double>(same) / (a.width * (y1 - y0));
    };
    const fs::path shots = dir / "photo-screens";
    const Image dressed = readPng(shots / "02-dressed.png");
    const Image live = readPng(shots / "03-camera-live.png");
    // The sky above her: the play background, not the camera's test picture.
    EXPECT_LT(alike(dressed, live, 0, 120), 0.5);
    for (const char* after : {"04-after-the-camera.png", "06-after-the-loading-ring.png",
                              "08-after-the-camera-photo.png"}) {
        SCOPED_TRACE(after);
        const Image shot = readPng(shots / after);
        EXPECT_GT(alike(dressed, shot, 0, 120), 0.98);     // no picture behind her
        EXPECT_GT(alike(dressed, shot, 1175, 1265), 0.98); // the category row, as it was
        EXPECT_GT(alike(dressed, shot, 1060, 1150), 0.8);  // the element panel, still open
    }
    for (const char* after : {"11-after-the-gallery.png", "12-dressed-again.png"}) {
        SCOPED_TRACE(after);
        const Image shot = readPng(shots / after);
        EXPECT_GT(alike(dressed, shot, 0, 120), 0.98);
        EXPECT_GT(alike(dressed, shot, 1175, 1265), 0.6); // another category marked
    }
}
