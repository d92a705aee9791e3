// A wardrobe change as the play scene makes it: load a whole 12-picture folder of 512x512 PNGs,
// show (decode) one sprite of it, and release what nothing shows any more.

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/ImageCodecs.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kSide = 512;
constexpr int kPictures = 12;

// Dress-up art: a garment shape with shading, an outline and a little grain, on transparency.
engine::Image garment(int variant) {
    engine::Image img(kSide, kSide);
    std::mt19937 grain(static_cast<std::uint32_t>(variant));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = img.at(x, y);
            const double dx = (x - 256.0) / (120.0 + y * 0.25 + variant * 4);
            const double dy = (y - 280.0) / 210.0;
            const double d = dx * dx + dy * dy;
            if (d >= 1.0) {
                continue; // transparent
            }
            const int n = static_cast<int>(grain() % 5) - 2;
            const bool outline = d > 0.94;
            const double shade = 1.0 - 0.35 * d;
            p[0] = static_cast<std::uint8_t>(outline ? 40 : 60 + 150 * shade + n);
            p[1] = static_cast<std::uint8_t>(outline ? 30 : (40 + variant * 13) % 200 + n + 20);
            p[2] = static_cast<std::uint8_t>(outline ? 50 : 120 + 90 * shade * std::sin(y / 40.0));
            p[3] = 255;
        }
    }
    return img;
}

struct Fixture {
    std::filesystem::path root;
    std::shared_ptr<const platform::ImageCodecs> codec = std::make_shared<platform::ImageCodecs>();
    std::shared_ptr<engine::Log> log = std::make_shared<engine::Log>();

    Fixture() {
        root = std::filesystem::temp_directory_path() /
               ("dressup-bench-resources-" + std::to_string(std::random_device{}()));
        const auto folder = root / "Odeca" / "Character1" / "Haljine";
        std::filesystem::create_directories(folder);
        for (int i = 1; i <= kPictures; ++i) {
            const auto png = codec->encodePng(garment(i), engine::PngEffort::Default);
            std::ofstream out(folder / (std::to_string(i) + ".png"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()),
                      static_cast<std::streamsize>(png.size()));
        }
        log->setEcho(false);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The steady state of play: the store lives with the runtime, every change loads the folder
// again, shows a different element than before (so one PNG is decoded each time) and releases
// the rest.
void BM_WardrobeChange(benchmark::State& state) {
    auto& f = fixture();
    engine::Resources resources(f.root / "", f.codec, f.log);
    std::shared_ptr<engine::Sprite> shown;
    int element = 0;
    for (auto _ : state) {
        auto all = resources.loadAllSprites("Odeca/Character1/Haljine/");
        shown = all[static_cast<std::size_t>(element++ % kPictures)];
        benchmark::DoNotOptimize(shown->texture()->image().rgba.data());
        all.clear();
        benchmark::DoNotOptimize(resources.unloadUnused());
    }
}
BENCHMARK(BM_WardrobeChange)->Unit(benchmark::kMillisecond);

// The first change after start: a new store lists the folder and reads all twelve headers.
void BM_WardrobeChangeCold(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        engine::Resources resources(f.root, f.codec, f.log);
        auto all = resources.loadAllSprites("Odeca/Character1/Haljine/");
        benchmark::DoNotOptimize(all[3]->texture()->image().rgba.data());
    }
}
BENCHMARK(BM_WardrobeChangeCold)->Unit(benchmark::kMillisecond);

// Loading the folder alone, nothing shown: what a folder load costs without decoding.
void BM_FolderLoadOnly(benchmark::State& state) {
    auto& f = fixture();
    engine::Resources resources(f.root, f.codec, f.log);
    for (auto _ : state) {
        auto all = resources.loadAllSprites("Odeca/Character1/Haljine");
        benchmark::DoNotOptimize(all.data());
        all.clear();
        resources.unloadUnused();
    }
}
BENCHMARK(BM_FolderLoadOnly)->Unit(benchmark::kMicrosecond);

// One 512x512 PNG of the folder decoded by itself, for comparison.
void BM_DecodeOnePng(benchmark::State& state) {
    auto& f = fixture();
    const auto file = f.root / "Odeca" / "Character1" / "Haljine" / "5.png";
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    state.counters["png_bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        auto image = f.codec->decode(bytes, "5.png");
        benchmark::DoNotOptimize(image.rgba.data());
    }
}
BENCHMARK(BM_DecodeOnePng)->Unit(benchmark::kMillisecond);

} // namespace
