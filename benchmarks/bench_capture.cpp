// The final screen's capture pipeline at phone resolution: the frame is written as a PNG, read
// back, watermarked (rows read from the bottom edge as four floats a pixel, a band blended over
// the bottom strip, written back) and written again. Fast and default PNG settings side by side.

#include "engine/Image.h"
#include "platform/ImageCodecs.h"
#include "platform/PngFastEncoder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// The watermark: a translucent band with the opaque shape of a logo in it.
Image watermark() {
    Image img(kWidth, 180);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t* p = img.at(x, y);
            const bool logo = (x / 24) % 3 != 0 && y > 50 && y < 130 && x > 240 && x < 840;
            p[0] = logo ? 255 : 0;
            p[1] = logo ? 255 : 0;
            p[2] = logo ? 255 : 0;
            p[3] = logo ? 255 : 0;
        }
    }
    return img;
}

struct Pixel {
    float r, g, b, a;
};

// The game's pixel access: rows counted from the bottom edge, four floats a pixel.
std::vector<Pixel> getPixels(const Image& img) {
    std::vector<Pixel> out(static_cast<std::size_t>(img.width) * img.height);
    for (int row = 0; row < img.height; ++row) {
        const std::uint8_t* src = img.row(img.height - 1 - row);
        Pixel* dst = out.data() + static_cast<std::size_t>(row) * img.width;
        for (int x = 0; x < img.width; ++x) {
            dst[x] = {src[x * 4] / 255.0f, src[x * 4 + 1] / 255.0f, src[x * 4 + 2] / 255.0f,
                      src[x * 4 + 3] / 255.0f};
        }
    }
    return out;
}

void setPixels(Image& img, const std::vector<Pixel>& pixels) {
    auto to8 = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (int row = 0; row < img.height; ++row) {
        std::uint8_t* dst = img.row(img.height - 1 - row);
        const Pixel* src = pixels.data() + static_cast<std::size_t>(row) * img.width;
        for (int x = 0; x < img.width; ++x) {
            dst[x * 4] = to8(src[x].r);
            dst[x * 4 + 1] = to8(src[x].g);
            dst[x * 4 + 2] = to8(src[x].b);
            dst[x * 4 + 3] = to8(src[x].a);
        }
    }
}

// The final screen's band: lighten under translucent watermark pixels, copy opaque ones.
void combine(std::vector<Pixel>& picture, int width, int height, const std::vector<Pixel>& mark,
             int w, int h) {
    for (int i = 0; i < h; ++i) {
        const int j = i - (height - h) / 2;
        const int row = j + height / 2 - h / 2;
        for (int k = 0; k < w; ++k) {
            const int col = k + width / 2 - w / 2;
            Pixel& d = picture[static_cast<std::size_t>(row) * width + col];
            const Pixel& m = mark[static_cast<std::size_t>(i) * w + k];
            if (m.a < 1.0f) {
                d = {d.r + 0.3f, d.g + 0.3f, d.b + 0.3f, d.a + 1.0f};
            } else {
                d = m;
            }
        }
    }
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void capturePipeline(benchmark::State& state, engine::PngEffort effort) {
    const Image frame = gameFrame();
    const Image mark = watermark();
    const std::vector<Pixel> markPixels = getPixels(mark);
    const platform::ImageCodecs codecs;
    const auto dir = std::filesystem::temp_directory_path() / "dressup-bench-capture";
    std::filesystem::create_directories(dir);
    const auto path = dir / (effort == engine::PngEffort::Fast ? "fast.png" : "default.png");
    std::size_t captureBytes = 0, finalBytes = 0;
    for (auto _ : state) {
        // The capture written after the frame is drawn.
        const std::vector<std::uint8_t> capture = codecs.encodePng(frame, effort);
        writeFile(path, capture);
        // The final screen reads it back and watermarks it.
        Image picture = codecs.decode(readFile(path), path.string());
        std::vector<Pixel> pixels = getPixels(picture);
        combine(pixels, picture.width, picture.height, markPixels, mark.width, mark.height);
        setPixels(picture, pixels);
        const std::vector<std::uint8_t> final = codecs.encodePng(picture, effort);
        writeFile(path, final);
        captureBytes = capture.size();
        finalBytes = final.size();
        benchmark::DoNotOptimize(final.data());
    }
    state.counters["capture_bytes"] = static_cast<double>(captureBytes);
    state.counters["final_bytes"] = static_cast<double>(finalBytes);
    std::filesystem::remove_all(dir);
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
BENCHMARK_CAPTURE(capturePipeline, fast, engine::PngEffort::Fast)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(capturePipeline, default_settings, engine::PngEffort::Default)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodeOnly, fast, engine::PngEffort::Fast)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(encodeOnly, default_settings, engine::PngEffort::Default)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
