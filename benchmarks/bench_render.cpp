// A play-scene-like frame at 1080x1920: a full-screen background, fourteen 600x1200 character
// layers scaled by the camera, forty interface sprites and ten texts. The project's software
// path (pictures scaled once, clipped runs, integer blending, bands in parallel) side by side
// with SDL2's own software renderer drawing the same frame naively (every sprite scaled and
// blended by SDL_RenderCopy in every frame).

#include "engine/Image.h"
#include "engine/Texture.h"
#include "platform/ScreenQuad.h"
#include "platform/SoftwareRasterizer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Both the project's rasterizer and SDL draw into a target of this size, so their times cover the
// same number of pixels.
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr float kCharacterScale = 1.5f; // camera: 600x1200 art drawn at 900x1800

// Clamps before the cast, because converting a double outside 0..255 to a byte is undefined. The
// cast drops the fraction, so 199.95 becomes 199.
std::uint8_t byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Alpha is 255 at every pixel: an opaque picture over the whole frame is what lets the fill
// beneath it be left out. Red runs from 110 at the top to 199 in the last row.
engine::Image background() {
    engine::Image img(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = byte(110 + 90.0 * y / kHeight);
            p[1] = byte(160 + 30 * std::sin(x / 90.0));
            p[2] = byte(230 - 40.0 * y / kHeight);
            p[3] = 255;
        }
    }
    return img;
}

// A piece of clothing: a soft-edged ellipse in a band of the 600x1200 layer, transparent around.
engine::Image layer(int index) {
    engine::Image img(600, 1200);
    // The remainders spread the pieces over the layer without random numbers, so runs draw the
    // same art. Index 0 is centred at y 150, index 13 at 150 + 871 = 1021. rx is at most 289, so
    // an ellipse never reaches the left or right edge.
    const double cy = 150 + (index * 67) % 900;
    const double ry = 120 + (index * 37) % 200;
    const double rx = 140 + (index * 53) % 150;
    for (int y = 0; y < 1200; ++y) {
        for (int x = 0; x < 600; ++x) {
            const double dx = (x - 300) / rx, dy = (y - cy) / ry;
            const double d = std::sqrt(dx * dx + dy * dy);
            // d is 1 on the rim. Alpha is full up to d = 0.975 and falls to 0 at the rim, about
            // 3.5 pixels of fade where rx is 140; the clamp keeps everything outside at 0.
            const double a = std::clamp((1.0 - d) * 40.0, 0.0, 1.0);
            std::uint8_t* p = img.at(x, y);
            // Colour is written even where alpha is 0, so a filter that mixes neighbouring pixels
            // finds no black around the edge.
            p[0] = byte(40 + index * 15);
            p[1] = byte(200 - index * 9 + 20 * std::sin(y / 20.0));
            p[2] = byte(120 + index * 7);
            p[3] = byte(a * 255);
        }
    }
    return img;
}

// A disc that fills the square. With the seeds 0 to 39 used here the colours stay in range: blue
// reaches exactly 60 + 39 * 5 = 255.
engine::Image icon(int size, int seed) {
    engine::Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The half pixel measures from pixel centres: at size 128, x runs from -63.5 to 63.5,
            // so the disc is symmetric. Radius minus distance then gives an edge one pixel wide.
            const double dx = x - size / 2.0 + 0.5, dy = y - size / 2.0 + 0.5;
            const double a = std::clamp(size / 2.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            std::uint8_t* p = img.at(x, y);
            p[0] = byte(200 + seed);
            p[1] = byte(90 + seed * 3);
            p[2] = byte(60 + seed * 5);
            p[3] = byte(a * 255);
        }
    }
    return img;
}

// A line of text as the text cache makes it: white glyph coverage in the alpha channel.
engine::Image textImage(int seed) {
    engine::Image img(320, 56);
    for (int y = 0; y < 56; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Bars 9 pixels wide in every 21, in rows 11 to 45, cut by a gap of 6 columns in every
            // 24 like spaces between letters. A seed one higher moves the bars 3 pixels to the
            // left.
            const bool stroke = ((x / 3 + seed) % 7 < 3) && y > 10 && y < 46 && (x % 24) < 18;
            std::uint8_t* p = img.at(x, y);
            // White, so that multiplying by the tint yields the tint's own colour.
            p[0] = p[1] = p[2] = 255;
            p[3] = stroke ? 255 : 0;
        }
    }
    return img;
}

// One picture and its place on screen, the common input of both renderers: quads() turns it into a
// ScreenQuad, while the SDL cases pass dst straight to SDL_RenderCopy.
struct Placed {
    std::shared_ptr<engine::Texture> texture;
    SDL_Rect dst;
    platform::Rgba8 tint;
};

// Back to front: item 0 is the background, 1 to 14 the character, 15 to 54 the icons, 55 to 64 the
// texts. The resizing and turning cases address the character by those indices, so a change of
// order here must be carried over there.
struct Frame {
    std::vector<Placed> items;
};

Frame makeFrame() {
    Frame f;
    f.items.push_back(
        {std::make_shared<engine::Texture>(background()), {0, 0, kWidth, kHeight}, {}});
    // 900x1800, centred with 90 pixels left on both sides.
    const int cw = static_cast<int>(600 * kCharacterScale),
              ch = static_cast<int>(1200 * kCharacterScale);
    for (int i = 0; i < 14; ++i) {
        f.items.push_back(
            {std::make_shared<engine::Texture>(layer(i)), {(kWidth - cw) / 2, 40, cw, ch}, {}});
    }
    for (int i = 0; i < 40; ++i) {
        // Sizes go round 96, 112 and 128; the last is the icon's own size, so a third of the icons
        // or slightly fewer need no scaling.
        const int size = 96 + (i % 3) * 16;
        // Eight columns, the last ending at 942 + 128 = 1070 at most. The first 24 icons fill
        // three rows from y 20, the other 16 two rows from y 1500.
        const int x = (i % 8) * 134 + 4,
                  y = i < 24 ? 20 + (i / 8) * 130 : 1500 + ((i - 24) / 8) * 130;
        f.items.push_back(
            {std::make_shared<engine::Texture>(icon(128, i)), {x, y, size, size}, {}});
    }
    // Placed at their own 320x56, so the texts cost blending and tinting but no scaling.
    for (int i = 0; i < 10; ++i) {
        f.items.push_back({std::make_shared<engine::Texture>(textImage(i)),
                           {40 + (i % 3) * 340, 420 + i * 100, 320, 56},
                           {60, 30, 20, 255}});
    }
    return f;
}

// right and down are whole edges in screen pixels, not unit vectors. A layer's 900 over srcW 600
// gives its scale of 1.5, and the turning case can tilt the same two edges.
std::vector<platform::ScreenQuad> quads(const Frame& f) {
    std::vector<platform::ScreenQuad> out;
    for (const Placed& p : f.items) {
        platform::ScreenQuad q;
        q.texture = p.texture;
        q.srcW = p.texture->width();
        q.srcH = p.texture->height();
        q.origin = {static_cast<float>(p.dst.x), static_cast<float>(p.dst.y)};
        q.right = {static_cast<float>(p.dst.w), 0};
        q.down = {0, static_cast<float>(p.dst.h)};
        q.tint = p.tint;
        out.push_back(std::move(q));
    }
    return out;
}

void BM_Frame_SoftwarePath(benchmark::State& state) {
    const Frame f = makeFrame();
    const auto list = quads(f);
    // Kept for all iterations, so the timed frames find the pictures already scaled by the untimed
    // frame below.
    platform::SoftwareRasterizer raster(static_cast<unsigned>(state.range(0)));
    engine::Image frame(kWidth, kHeight);
    const platform::SoftwareRasterizer::Area whole{0, 0, kWidth, kHeight};
    // The scene's first frame scales every picture once (see the cold-cache case).
    raster.drawAreas(list, frame, std::span(&whole, 1), {0, 0, 0, 255});
    raster.endFrame();
    for (auto _ : state) {
        // A whole frame as the game draws one: the background fill is left out where the
        // background picture covers it.
        raster.drawAreas(list, frame, std::span(&whole, 1), {0, 0, 0, 255});
        raster.endFrame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    // Reports the count in use, which the argument 0 does not tell.
    state.counters["threads"] = raster.threads();
}
// Wall time, because the main thread's CPU time would leave out work done on the other threads.
BENCHMARK(BM_Frame_SoftwarePath)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first frame of a scene: every picture is scaled while drawing.
void BM_Frame_SoftwarePathColdCache(benchmark::State& state) {
    const Frame f = makeFrame();
    const auto list = quads(f);
    engine::Image frame;
    for (auto _ : state) {
        // Built anew in each iteration so that no scaled picture is carried over; setting it up
        // and tearing it down is therefore part of the time.
        platform::SoftwareRasterizer raster(0);
        platform::SoftwareRasterizer::clear(frame, kWidth, kHeight, {0, 0, 0, 255});
        raster.draw(list, frame);
        benchmark::DoNotOptimize(frame.rgba.data());
    }
}
BENCHMARK(BM_Frame_SoftwarePathColdCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pinch on the character: its fourteen layers change size in every frame.
void BM_Frame_SoftwarePathCharacterResizing(benchmark::State& state) {
    const Frame f = makeFrame();
    auto list = quads(f);
    platform::SoftwareRasterizer raster(0);
    engine::Image frame;
    int step = 0;
    for (auto _ : state) {
        // Grows from 1.0 to 1.098 in 50 steps, then starts over, so consecutive frames never share
        // a size. The origin stays put: at the largest step the right edge is at 90 + 988.2 =
        // 1078.2, still on screen, while the bottom runs past the frame.
        const float s = 1.0f + 0.002f * static_cast<float>(step++ % 50);
        for (std::size_t i = 1; i <= 14; ++i) {
            list[i].right = {900 * s, 0};
            list[i].down = {0, 1800 * s};
        }
        platform::SoftwareRasterizer::clear(frame, kWidth, kHeight, {0, 0, 0, 255});
        raster.draw(list, frame);
        raster.endFrame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
}
BENCHMARK(BM_Frame_SoftwarePathCharacterResizing)->Unit(benchmark::kMillisecond)->UseRealTime();

// A twist on the character: its fourteen layers turn a little further in every frame.
void BM_Frame_SoftwarePathCharacterTurning(benchmark::State& state) {
    const Frame f = makeFrame();
    auto list = quads(f);
    platform::SoftwareRasterizer raster(0);
    engine::Image frame;
    int step = 0;
    for (auto _ : state) {
        // From 0 to 0.49 radians in 50 steps, then back to upright.
        const float a = 0.01f * static_cast<float>(step++ % 50);
        const float c = std::cos(a), s = std::sin(a);
        for (std::size_t i = 1; i <= 14; ++i) {
            // Keeps the layer's centre at (540, 940): the bracket is half of right plus half of
            // down, the way from the turned corner to the centre. At angle 0 this gives (90, 40),
            // the place set in makeFrame().
            list[i].origin = {90 + 450 - (450 * c - 900 * s), 40 + 900 - (450 * s + 900 * c)};
            list[i].right = {900 * c, 900 * s};
            list[i].down = {-1800 * s, 1800 * c};
        }
        platform::SoftwareRasterizer::clear(frame, kWidth, kHeight, {0, 0, 0, 255});
        raster.draw(list, frame);
        raster.endFrame();
        benchmark::DoNotOptimize(frame.rgba.data());
    }
}
BENCHMARK(BM_Frame_SoftwarePathCharacterTurning)->Unit(benchmark::kMillisecond)->UseRealTime();

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

void BM_Frame_SdlSoftwareRendererNaive(benchmark::State& state) {
    // Set before any texture is made, because SDL takes the scale quality over when it creates a
    // texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    const Frame f = makeFrame();
    std::unique_ptr<SDL_Surface, SurfaceDeleter> target(
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888));
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
        SDL_CreateSoftwareRenderer(target.get()));
    if (!target || !renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // Declared after the renderer so that it is destroyed first: destroying an SDL renderer frees
    // its textures too, and the deleters would then work on dead pointers.
    std::vector<std::unique_ptr<SDL_Texture, TextureDeleter>> textures;
    for (const Placed& p : f.items) {
        const engine::Image& img = p.texture->image();
        // Wraps the picture's pixels without copying or owning them; the cast is needed because
        // SDL takes a non-const pointer, though the surface is only read. The texture gets its own
        // copy, so the surface may go at the end of the pass.
        std::unique_ptr<SDL_Surface, SurfaceDeleter> s(SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(img.rgba.data()), img.width, img.height, 32, img.width * 4,
            SDL_PIXELFORMAT_ABGR8888));
        textures.emplace_back(SDL_CreateTextureFromSurface(renderer.get(), s.get()));
        SDL_SetTextureBlendMode(textures.back().get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(textures.back().get(), p.tint.r, p.tint.g, p.tint.b);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.get());
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            SDL_RenderCopy(renderer.get(), textures[i].get(), nullptr, &f.items[i].dst);
        }
        // SDL may queue the copies until the present, so it has to stay inside the timed loop for
        // the drawing to be counted.
        SDL_RenderPresent(renderer.get());
        benchmark::DoNotOptimize(target->pixels);
    }
}
BENCHMARK(BM_Frame_SdlSoftwareRendererNaive)->Unit(benchmark::kMillisecond)->UseRealTime();

// Like for like with the software path on one thread (BM_Frame_SoftwarePath/1): every picture
// scaled once to its size on screen (SDL_SoftStretchLinear) before the frames, then each frame
// cleared and every picture blended at its own size by SDL's software renderer (one thread).
void BM_Frame_SdlSoftwareRendererPrescaled(benchmark::State& state) {
    const Frame f = makeFrame();
    std::unique_ptr<SDL_Surface, SurfaceDeleter> target(
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888));
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
        SDL_CreateSoftwareRenderer(target.get()));
    if (!target || !renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::vector<std::unique_ptr<SDL_Texture, TextureDeleter>> textures;
    for (const Placed& p : f.items) {
        const engine::Image& img = p.texture->image();
        std::unique_ptr<SDL_Surface, SurfaceDeleter> s(SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(img.rgba.data()), img.width, img.height, 32, img.width * 4,
            SDL_PIXELFORMAT_ABGR8888));
        std::unique_ptr<SDL_Surface, SurfaceDeleter> scaled(
            SDL_CreateRGBSurfaceWithFormat(0, p.dst.w, p.dst.h, 32, SDL_PIXELFORMAT_ABGR8888));
        // Both surfaces share one 32-bit format, which the stretch requires. A failure ends the
        // case here, since a missing texture would make the frame cheaper than the one it is
        // compared with.
        if (!s || !scaled || SDL_SoftStretchLinear(s.get(), nullptr, scaled.get(), nullptr) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        textures.emplace_back(SDL_CreateTextureFromSurface(renderer.get(), scaled.get()));
        SDL_SetTextureBlendMode(textures.back().get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(textures.back().get(), p.tint.r, p.tint.g, p.tint.b);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.get());
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            // The texture already has the size of dst, so this copy blends without scaling.
            SDL_RenderCopy(renderer.get(), textures[i].get(), nullptr, &f.items[i].dst);
        }
        SDL_RenderPresent(renderer.get());
        benchmark::DoNotOptimize(target->pixels);
    }
}
BENCHMARK(BM_Frame_SdlSoftwareRendererPrescaled)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
