// The picture scaler on one thread, for the same outputs: a 1200x2000 background to a
// 1080x2340 screen and a 600x1200 garment to 900x1800, in fixed point (the game's scaler), in
// floating point (the filter it replaced) and by SDL2's own bilinear stretch
// (SDL_SoftStretchLinear, which neither premultiplies nor area-averages, so it does less).
// The same two side by side, taking turns. Then the frame of a background change at 1080x2340 on
// one thread: the new background scaled and the whole frame drawn, which has to fit in one 60 Hz
// frame (16.7 ms).

#include "engine/Image.h"
#include "engine/Texture.h"
#include "platform/PictureScaler.h"
#include "platform/ScaledSpriteCache.h"
#include "platform/SoftwareRasterizer.h"
#include "tests/platform/scale_reference.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

std::uint8_t byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

engine::Image background(int variant) {
    engine::Image img(1200, 2000);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = byte(110 + 90.0 * y / img.height + variant * 10);
            p[1] = byte(160 + 30 * std::sin(x / 90.0 + variant));
            p[2] = byte(230 - 40.0 * y / img.height);
            p[3] = 255;
        }
    }
    return img;
}

// A garment on the 600x1200 body canvas: a soft-edged shape, transparent around it.
engine::Image garment() {
    engine::Image img(600, 1200);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const double dx = (x - 300) / 170.0, dy = (y - 520) / 260.0;
            const double a = std::clamp((1.0 - std::sqrt(dx * dx + dy * dy)) * 40.0, 0.0, 1.0);
            std::uint8_t* p = img.at(x, y);
            p[0] = 200;
            p[1] = byte(120 + 60 * std::sin(y / 20.0));
            p[2] = 90;
            p[3] = byte(a * 255);
        }
    }
    return img;
}

struct Target {
    int w, h;
};
constexpr Target kBackgroundOut{1080, 2340};
constexpr Target kGarmentOut{900, 1800};

const engine::Image& source(bool isBackground) {
    static const engine::Image bg = background(0);
    static const engine::Image piece = garment();
    return isBackground ? bg : piece;
}

void BM_Scale_FixedPoint(benchmark::State& state) {
    const bool bg = state.range(0) == 0;
    const engine::Image& img = source(bg);
    const Target t = bg ? kBackgroundOut : kGarmentOut;
    for (auto _ : state) {
        auto s = platform::ScaledSpriteCache::scale(img, 0, 0, img.width, img.height, t.w, t.h,
                                                    false, false);
        benchmark::DoNotOptimize(s.premultiplied.data());
    }
    state.SetLabel(std::string(bg ? "background" : "garment") + ", " +
                   platform::PictureScaler::best());
}
BENCHMARK(BM_Scale_FixedPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Scale_FloatingPoint(benchmark::State& state) {
    const bool bg = state.range(0) == 0;
    const engine::Image& img = source(bg);
    const Target t = bg ? kBackgroundOut : kGarmentOut;
    for (auto _ : state) {
        auto s =
            scaletest::referenceScale(img, 0, 0, img.width, img.height, t.w, t.h, false, false);
        benchmark::DoNotOptimize(s.rgba.data());
    }
    state.SetLabel(bg ? "background" : "garment");
}
BENCHMARK(BM_Scale_FloatingPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

void BM_Scale_Sdl2SoftStretchLinear(benchmark::State& state) {
    const bool bg = state.range(0) == 0;
    const engine::Image& img = source(bg);
    const Target t = bg ? kBackgroundOut : kGarmentOut;
    Surface src(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.rgba.data()),
                                                   img.width, img.height, 32, img.width * 4,
                                                   SDL_PIXELFORMAT_ABGR8888));
    for (auto _ : state) {
        // A new picture each time, as the scaler makes one.
        Surface dst(SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, 32, SDL_PIXELFORMAT_ABGR8888));
        if (!src || !dst || SDL_SoftStretchLinear(src.get(), nullptr, dst.get(), nullptr) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        benchmark::DoNotOptimize(dst->pixels);
    }
    state.SetLabel(bg ? "background" : "garment");
}
BENCHMARK(BM_Scale_Sdl2SoftStretchLinear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The two taking turns, one call each per iteration, so that both meet the same machine (on a
// shared one the load changes from second to second): the time of each and how many times
// faster the fixed-point scaler is.
void BM_Scale_SideBySideWithSdl2(benchmark::State& state) {
    const bool bg = state.range(0) == 0;
    const engine::Image& img = source(bg);
    const Target t = bg ? kBackgroundOut : kGarmentOut;
    Surface src(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.rgba.data()),
                                                   img.width, img.height, 32, img.width * 4,
                                                   SDL_PIXELFORMAT_ABGR8888));
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    // Each picture is made and let go before the other is made: with both alive at once, the
    // allocator hands their memory back to the system after every turn, and the two would be
    // measuring page faults.
    for (auto _ : state) {
        const auto a = Clock::now();
        {
            auto s = platform::ScaledSpriteCache::scale(img, 0, 0, img.width, img.height, t.w, t.h,
                                                        false, false);
            benchmark::DoNotOptimize(s.premultiplied.data());
        }
        const auto b = Clock::now();
        {
            Surface dst(SDL_CreateRGBSurfaceWithFormat(0, t.w, t.h, 32, SDL_PIXELFORMAT_ABGR8888));
            if (!src || !dst ||
                SDL_SoftStretchLinear(src.get(), nullptr, dst.get(), nullptr) != 0) {
                state.SkipWithError(SDL_GetError());
                return;
            }
            benchmark::DoNotOptimize(dst->pixels);
        }
        const auto c = Clock::now();
        ours += b - a;
        theirs += c - b;
    }
    const double n = static_cast<double>(state.iterations());
    const double oursMs = std::chrono::duration<double, std::milli>(ours).count() / n;
    const double theirsMs = std::chrono::duration<double, std::milli>(theirs).count() / n;
    state.counters["fixed_ms"] = oursMs;
    state.counters["sdl2_ms"] = theirsMs;
    state.counters["times_faster"] = theirsMs / oursMs;
    state.SetLabel(std::string(bg ? "background" : "garment") + ", " +
                   platform::PictureScaler::best());
}
BENCHMARK(BM_Scale_SideBySideWithSdl2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One thread, 1080x2340: the character's layers are cached, the background is a picture never
// drawn before (scaled in this frame), then the whole frame is drawn.
void BM_BackgroundChangeFrame_1080x2340(benchmark::State& state) {
    std::vector<std::shared_ptr<engine::Texture>> backgrounds;
    for (int i = 0; i < 4; ++i) {
        backgrounds.push_back(std::make_shared<engine::Texture>(background(i)));
    }
    const auto piece = std::make_shared<engine::Texture>(garment());
    auto quadOf = [](std::shared_ptr<engine::Texture> t, float x, float y, float w, float h) {
        platform::ScreenQuad q;
        q.srcW = t->width();
        q.srcH = t->height();
        q.texture = std::move(t);
        q.origin = {x, y};
        q.right = {w, 0};
        q.down = {0, h};
        return q;
    };
    std::vector<platform::ScreenQuad> quads;
    quads.push_back(quadOf(backgrounds[0], 0, 0, 1080, 2340));
    for (int i = 0; i < 6; ++i) {
        quads.push_back(quadOf(piece, 90, 300, 900, 1800));
    }
    platform::SoftwareRasterizer raster(1);
    engine::Image frame;
    platform::SoftwareRasterizer::clear(frame, 1080, 2340, {0, 0, 0, 255});
    raster.draw(quads, frame);
    raster.endFrame();
    std::size_t next = 1;
    for (auto _ : state) {
        quads[0].texture = backgrounds[next++ % backgrounds.size()];
        raster.cache().clear(); // the background was never drawn before
        // The character's layers stay cached: draw them once, unmeasured.
        state.PauseTiming();
        auto warm = quads;
        warm.erase(warm.begin());
        raster.draw(warm, frame);
        state.ResumeTiming();
        platform::SoftwareRasterizer::clear(frame, 1080, 2340, {0, 0, 0, 255});
        raster.draw(quads, frame);
        raster.endFrame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
}
BENCHMARK(BM_BackgroundChangeFrame_1080x2340)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
