// The final screen's photo pipeline at 1080x1920, from the capture request to the final file,
// beside the same steps done with libpng's default settings, in the same run:
//   photoPipeline/game     the drawn play scene captured through the renderer as the runtime asks
//                          for it (a copy of the frame kept, encoded in parallel bands and written
//                          by the capture writer: temporary name, fsync, rename), the band laid
//                          over the kept frame (handed over, not copied) in 8-bit pixels, the rows from the band
//                          down encoded again over the capture's own bands, one more such write;
//   photoPipeline/libpng   libpng's defaults (zlib level 6, adaptive filters, RGBA): the same copy
//                          of the frame written, read back and decoded, the band laid as four
//                          floats a pixel through a texture, the picture encoded and written again.
// Both write through engine::writeFileAtomically into a temporary folder. final_bytes is the size
// of the final file; reused the share of photos made over the capture's bands. The encoders alone
// are compared on a synthetic frame below.

#include "bench_fixture.h"
#include "engine/AtomicFile.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/SceneManager.h"
#include "engine/Texture.h"
#include "photo/WatermarkBand.h"
#include "platform/ImageCodecs.h"
#include "platform/PngFastEncoder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>

namespace {

using engine::Image;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

std::uint8_t clamp8(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Small deterministic grain, like painted and scaled art has.
int grain(int x, int y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % 5) - 2;
}

// A frame like the play scene's: a painted background (sky gradient, hills, flat floor), a
// character with shading and outlines in the middle, flat interface buttons at the edges.
Image gameFrame() {
    Image img(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = img.at(x, y);
            double r, g, b;
            const double hill = 1150 + 80 * std::sin(x / 160.0) + 40 * std::sin(x / 53.0);
            if (y < hill) {
                r = 110 + 90.0 * y / kHeight;
                g = 160 + 40.0 * y / kHeight + 10 * std::sin(x / 300.0);
                b = 235 - 30.0 * y / kHeight;
            } else if (y < 1500) {
                r = 90 + 20 * std::sin((x + y) / 90.0);
                g = 150 + 15 * std::sin(x / 70.0);
                b = 80;
            } else {
                r = 205;
                g = 170;
                b = 130; // floor
                if ((x / 120 + y / 120) % 2 == 0) {
                    r -= 12;
                    g -= 10;
                }
            }
            if (y < 1500) {
                const int n = grain(x, y);
                r += n;
                g += n;
                b += n;
            }
            // Character: head, body and skirt with shading and a dark outline.
            const double hx = (x - 540) / 120.0, hy = (y - 520) / 140.0;
            const double bx = (x - 540) / (170.0 + (y - 700) * 0.35), by = (y - 1050) / 420.0;
            const double head = hx * hx + hy * hy, body = bx * bx + by * by;
            if (head < 1.0 || (body < 1.0 && y > 660)) {
                const double d = head < 1.0 ? head : body;
                if (d > 0.93) {
                    r = g = b = 40;
                } else if (head < 1.0) {
                    r = 245 - 30 * hx;
                    g = 205 - 25 * hy;
                    b = 180;
                } else {
                    r = 210 - 40 * bx;
                    g = 60 + 30 * by;
                    b = 140 + 20 * std::sin(y / 12.0); // folds of the dress
                }
            }
            // Hair: strands over the head's top.
            if (hy < -0.2 && hx * hx + hy * hy < 1.25 && head >= 0.0) {
                const double strand = std::sin(x / 6.0 + hy * 4);
                r = 120 + 30 * strand;
                g = 70 + 20 * strand;
                b = 40;
            }
            // Interface: flat round buttons along the right edge and a bar at the top.
            for (int i = 0; i < 5; ++i) {
                const int cx = 980, cy = 400 + i * 220;
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 70 * 70) {
                    r = 250;
                    g = 120 + i * 20;
                    b = 90;
                }
            }
            if (y < 110) {
                r = 60;
                g = 40;
                b = 90;
            }
            p[0] = clamp8(r);
            p[1] = clamp8(g);
            p[2] = clamp8(b);
            p[3] = 255;
        }
    }
    return img;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The play scene as the final screen captures it: Aria dressed over the default background, the
// buttons cleared away (drawn once, at 1080x1920), in a runtime kept for the whole run.
bench::SceneRuntime& playScene() {
    static bench::SceneRuntime rt = [] {
        auto made = bench::sceneRuntime("dressup-bench-photo-scene", true);
        made->scenes().loadSceneNow("ScenaPlay");
        for (int i = 0; i < 100; ++i)
            made->frame(bench::kFrame);
        if (auto* buttons = made->find("MainScena/Buttons"))
            buttons->setLocalPosition({0, 0, -20});
        if (auto* panel = made->find("Canvas/Panel"))
            panel->setActive(false);
        made->frame(bench::kFrame);
        return made;
    }();
    return rt;
}

platform::SoftwareRenderBackend* playRenderer() {
    return dynamic_cast<platform::SoftwareRenderBackend*>(playScene()->platform().renderer.get());
}

const Image& playFrame() {
    static const Image fallback = gameFrame();
    const auto* renderer = playRenderer();
    return renderer ? renderer->frame() : fallback;
}

// The game's watermark at the screen's width.
Image gameWatermark() {
    const auto file =
        std::filesystem::path(DRESSUP_ASSET_DIR) / "Resources" / "UI" / "watermark.png";
    engine::Texture mark(platform::ImageCodecs().decode(readFile(file), file.string()));
    if (mark.width() != kWidth)
        mark.resize(kWidth, static_cast<int>(static_cast<float>(mark.height()) /
                                             static_cast<float>(mark.width()) * kWidth));
    return mark.image();
}

struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / name) {
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// ---- libpng with its defaults -------------------------------------------------------------------

void pngWriteTo(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng's encode; by default at its default settings (zlib level 6, its own choice of filter per
// row, RGBA). `level`, Up-only filtering and RGB (the alpha dropped by libpng as it writes) set
// it as the game's encoder is set for an opaque frame.
struct LibpngSettings {
    int level = -1; // zlib's default, 6
    bool upFilter = false;
    bool rgb = false;
};

std::vector<std::uint8_t> libpngEncode(const Image& image, const LibpngSettings& settings = {}) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng encode failed");
    }
    png_set_write_fn(png, &out, pngWriteTo, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 settings.rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (settings.level >= 0)
        png_set_compression_level(png, settings.level);
    if (settings.upFilter)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    if (settings.rgb)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // the rows given are RGBA

    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Image libpngDecode(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error("libpng decode failed");
    image.format = PNG_FORMAT_RGBA;
    Image out(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        throw std::runtime_error("libpng decode failed");
    return out;
}

// The band as four floats a pixel through a texture (rows from the bottom edge).
void floatBand(engine::Texture& picture, const engine::Texture& mark) {
    auto P = picture.getPixels();
    const auto M = mark.getPixels();
    const int W = picture.width(), H = picture.height(), w = mark.width(), h = mark.height();
    for (int i = 0; i < h; ++i) {
        const int row = i - (H - h) / 2 + H / 2 - h / 2;
        for (int k = 0; k < w; ++k) {
            auto& d = P[static_cast<std::size_t>(row * W + k + W / 2 - w / 2)];
            const auto& m = M[static_cast<std::size_t>(i * w + k)];
            if (m.a < 1)
                d = {d.r + 0.3f, d.g + 0.3f, d.b + 0.3f, d.a + 1};
            else
                d = m;
        }
    }
    picture.setPixels(P);
}

void photoPipelineLibpng(benchmark::State& state) {
    // The same drawn frame, copied as the renderer copies it for a capture.
    const Image& drawn = playFrame();
    const engine::Texture mark(gameWatermark());
    const TempFolder dir("dressup-bench-photo-libpng");
    const auto path = dir.path / "Photo01.png";
    std::size_t finalBytes = 0;
    for (auto _ : state) {
        const Image frame = drawn;
        engine::writeFileAtomically(path, libpngEncode(frame));
        engine::Texture picture(libpngDecode(readFile(path)));
        floatBand(picture, mark);
        const auto final = libpngEncode(picture.image());
        engine::writeFileAtomically(path, final);
        finalBytes = final.size();
    }
    state.counters["final_bytes"] = static_cast<double>(finalBytes);
}

// ---- The game's pipeline ------------------------------------------------------------------------

void photoPipelineGame(benchmark::State& state) {
    auto* renderer = playRenderer();
    if (!renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    const engine::Texture mark(gameWatermark());
    const platform::ImageCodecs codecs;
    const TempFolder dir("dressup-bench-photo-game");
    const auto path = (dir.path / "Photo01.png").string();
    std::size_t finalBytes = 0, reused = 0;
    for (auto _ : state) {
        // The capture as the runtime asks for it after the frame is drawn: the renderer keeps a
        // copy of the frame and its capture writer encodes and writes it on its own thread.
        renderer->captureScreen(path);
        renderer->finishCaptures();
        // The final screen (ZadnjiEkran::Watermark): the band over the kept frame in 8-bit
        // pixels, the rows from the band down encoded again, one durable write.
        Image picture = *renderer->takeCapturedFrame(path);
        game::combineWatermarkBand(picture, mark.image());
        auto final = renderer->encodeOverCapture(path, picture,
                                                 game::bandTopRow(picture.height, mark.height()));
        if (!final.empty())
            ++reused;
        else
            final = codecs.encodePng(picture);
        engine::writeFileAtomically(path, final);
        finalBytes = final.size();
    }
    state.counters["final_bytes"] = static_cast<double>(finalBytes);
    state.counters["reused"] = static_cast<double>(reused) /
                               static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

// The PNG encode of one frame alone, for the codec comparison.
void encodeOnly(benchmark::State& state, engine::PngEffort effort) {
    const Image frame = gameFrame();
    const platform::ImageCodecs codecs;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = codecs.encodePng(frame, effort);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

// The capture encoder's deflaters on the drawn play frame: zlib or ISA-L in parallel bands (as many
// threads as given) and one libdeflate stream at a level.
void encodeDeflaters(benchmark::State& state) {
    const Image& frame = playFrame();
    platform::PngFastEncoder::Settings settings;
    settings.threads = static_cast<unsigned>(state.range(0));
    settings.libdeflateLevel = static_cast<int>(state.range(1));
    settings.isalLevel = static_cast<int>(state.range(2));
    if (settings.isalLevel > 0 && !platform::PngFastEncoder::hasIsal()) {
        state.SkipWithError("this build deflates without ISA-L");
        return;
    }
    const platform::PngFastEncoder encoder(settings);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = encoder.encode(frame);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

// libpng on the drawn play frame, one thread. Args: zlib level, Up filter only (else libpng's own
// choice per row), RGB (else RGBA). Beside encodeDeflaters/threads:1: the encoders like for like.
void encodeLibpng(benchmark::State& state) {
    const Image& frame = playFrame();
    const LibpngSettings settings{static_cast<int>(state.range(0)), state.range(1) != 0,
                                  state.range(2) != 0};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = libpngEncode(frame, settings);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

// The capture writer's encoder held to one thread, for machines with few cores.
void encodeOneThread(benchmark::State& state) {
    const Image frame = gameFrame();
    platform::PngFastEncoder::Settings settings;
    settings.threads = 1;
    const platform::PngFastEncoder encoder(settings);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = encoder.encode(frame);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(encodeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(photoPipelineGame)
    ->Name("photoPipeline/game")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(photoPipelineLibpng)
    ->Name("photoPipeline/libpng")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// threads, libdeflate level (0: zlib bands)
BENCHMARK(encodeDeflaters)
    ->ArgNames({"threads", "libdeflate", "isal"})
    ->Args({8, 0, 0})
    ->Args({2, 0, 2})
    ->Args({4, 0, 2})
    ->Args({8, 0, 1})
    ->Args({8, 0, 2})
    ->Args({8, 0, 3})
    ->Args({1, 0, 0})
    ->Args({1, 0, 2})
    ->Args({1, 1, 0})
    ->Args({1, 2, 0})
    ->Args({1, 4, 0})
    ->Args({1, 6, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(encodeLibpng)
    ->ArgNames({"level", "up", "rgb"})
    ->Args({6, 0, 0}) // libpng's defaults
    ->Args({2, 1, 1}) // the game's settings: level 2, Up, RGB
    ->Args({3, 1, 1}) // the browser build's zlib level
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodeOnly, fast, engine::PngEffort::Fast)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodeOnly, default_settings, engine::PngEffort::Default)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
