// The play scene at 1080x1920 in the software renderer, with the built content: one element
// touch from the tap to the dressed frame (wardrobe change, release of unused art, drawing),
// the wardrobe change on its own, a frame of the scene standing still, and frames of the girl
// dressed: drawn whole, drawn as the game draws them, and just after a dress goes on.

#include "bench_fixture.h"
#include "dressup/ButtonManager.h"
#include "dressup/MenjajTeksturu.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::kFrame;

struct PlayScene {
    bench::SceneRuntime rt;
    bool ok = false;

    explicit PlayScene(bool fullRedraw = false, unsigned threads = 0, int width = 1080,
                       int height = 1920) {
        const std::filesystem::path assets = DRESSUP_ASSET_DIR;
        if (!std::filesystem::exists(assets / "Resources" / "Odeca"))
            return;
        rt = bench::sceneRuntime("dressup-bench-play", false, fullRedraw, threads, width, height);
        rt->prefs().setInt("sound", 1);
        rt->prefs().setInt("zvuk", 1);
        game::ButtonManager::redBrojLika = 0;
        rt->scenes().loadSceneNow("ScenaPlay");
        for (int i = 0; i < 120; ++i) // past the opening scroll
            rt->frame(kFrame);
        ok = true;
    }
    engine::Button& button(const std::string& path) {
        return *rt->find(path)->getComponent<engine::Button>();
    }
    // The girl dressed in a piece of each of six categories and a background chosen, every
    // effect of the choices passed.
    void dress();
};

const std::string kRow = "Canvas/Panel/Scroll View/CategoryHolder/Button";
const std::string kElements = "Canvas/Panel/ScrollViewElementi/Elementi/Button";

void PlayScene::dress() {
    for (int category = 1; category <= 6; ++category) {
        button(kRow + std::to_string(category)).click();
        rt->frame(kFrame);
        button(kElements + "2").click();
        for (int i = 0; i < 30; ++i) // the piece's effects pass
            rt->frame(kFrame);
    }
    button(kRow + "15").click();
    rt->frame(kFrame);
    button(kElements + "1").click();
    for (int i = 0; i < 60; ++i)
        rt->frame(kFrame);
}

// Pixels the software renderer has drawn since it started (0 for another renderer).
std::uint64_t pixelsRedrawn(const PlayScene& scene) {
    auto* renderer =
        dynamic_cast<platform::SoftwareRenderBackend*>(scene.rt->platform().renderer.get());
    return renderer ? renderer->pixelsRedrawn() : 0;
}

// The pixels drawn per iteration of `state` since the count stood at `from`.
void countRedrawn(benchmark::State& state, const PlayScene& scene, std::uint64_t from) {
    if (state.iterations() > 0)
        state.counters["redrawn_px"] = static_cast<double>(pixelsRedrawn(scene) - from) /
                                       static_cast<double>(state.iterations());
}

// A frame of the scene standing still, as opened. Arg 0: drawing what changed (nothing is
// drawn); 1: every frame drawn whole. Arg 1: drawing threads (0: one per hardware thread).
void BM_PlaySceneFrame(benchmark::State& state) {
    PlayScene scene(state.range(0) == 1, static_cast<unsigned>(state.range(1)));
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    // What the scene's own animations (sparkles, pulsing buttons) make it draw again.
    const std::uint64_t from = pixelsRedrawn(scene);
    for (auto _ : state)
        scene.rt->frame(kFrame);
    countRedrawn(state, scene, from);
}
BENCHMARK(BM_PlaySceneFrame)
    ->ArgNames({"whole", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The still frame of BM_PlaySceneFrame on one thread, drawn as the game draws it, by screen
// size: how its cost grows with the pixels. Besides the pixels drawn again, the pictures scaled
// per frame (scaled_per_frame: 0 when the hair's and wings' frames stay cached between their
// turns) and the scaled pictures' bytes held at the end (cached_MiB).
void BM_PlaySceneFrameAtSize(benchmark::State& state) {
    PlayScene scene(false, 1, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    auto* renderer =
        dynamic_cast<platform::SoftwareRenderBackend*>(scene.rt->platform().renderer.get());
    if (!renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    const std::uint64_t from = pixelsRedrawn(scene);
    const std::uint64_t misses = renderer->rasterizer().cache().misses();
    for (auto _ : state)
        scene.rt->frame(kFrame);
    countRedrawn(state, scene, from);
    if (state.iterations() > 0) {
        const auto& cache = renderer->rasterizer().cache();
        state.counters["scaled_per_frame"] =
            static_cast<double>(cache.misses() - misses) / static_cast<double>(state.iterations());
        state.counters["cached_MiB"] = static_cast<double>(cache.bytes()) / (1 << 20);
    }
}
BENCHMARK(BM_PlaySceneFrameAtSize)
    ->ArgNames({"w", "h"})
    ->Args({540, 1170})
    ->Args({1080, 2340})
    ->Args({1440, 3200})
    ->Args({2160, 3840})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A background change as a player makes it at 1080x2340: the backgrounds panel open, a tap on
// the next of its six backgrounds (press, release, and the frames after it while the change
// shows). Each iteration's time is the slowest frame of its tap (it has to fit in one 60 Hz
// frame, 16.7 ms); worst_ms is the slowest of all; scaled_per_change the pictures scaled per
// tap. Arg: drawing threads (0: one per hardware thread).
void BM_BackgroundChangeThroughPanel(benchmark::State& state) {
    PlayScene scene(false, static_cast<unsigned>(state.range(0)), 1080, 2340);
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    engine::Runtime& rt = *scene.rt;
    const std::string column = "MainScena/Buttons/btnDesno/";
    const auto tap = [&](const std::string& name, int framesAfter) {
        const engine::GameObject* object = rt.find(column + name);
        const auto point = object ? engine::Physics::screenPointOf(rt, *object) : std::nullopt;
        if (!point)
            return -1.0;
        double slowest = 0;
        const auto timed = [&] {
            const auto a = std::chrono::steady_clock::now();
            rt.frame(kFrame);
            slowest = std::max(
                slowest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
        };
        rt.input().press(0, *point);
        timed();
        rt.input().release(0, *point);
        timed();
        for (int i = 0; i < framesAfter; ++i)
            timed();
        return slowest;
    };
    // The panel slides in from the menu button, as a player opens it.
    if (tap("btnMenu", 60) < 0) {
        state.SkipWithError("no menu button");
        return;
    }
    auto* renderer = dynamic_cast<platform::SoftwareRenderBackend*>(rt.platform().renderer.get());
    if (!renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    const std::uint64_t misses = renderer->rasterizer().cache().misses();
    int next = 1;
    double worst = 0;
    for (auto _ : state) {
        const double slowest = tap("ostliHolder/btnPoz" + std::to_string(next), 10);
        if (slowest < 0) {
            state.SkipWithError("no background button in the panel");
            return;
        }
        state.SetIterationTime(slowest);
        worst = std::max(worst, slowest);
        next = next % 6 + 1;
    }
    state.counters["worst_ms"] = worst * 1000;
    // Pictures scaled per change: at least the new background.
    if (state.iterations() > 0)
        state.counters["scaled_per_change"] =
            static_cast<double>(renderer->rasterizer().cache().misses() - misses) /
            static_cast<double>(state.iterations());
}
BENCHMARK(BM_BackgroundChangeThroughPanel)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The girl dressed in a piece of each of six categories and a background chosen, every frame
// drawn whole on one thread: what a frame costs where everything has to be drawn again, beside
// one frame copy (BM_FrameCopy_1080x1920).
void BM_DressedPlaySceneFrameWholeOneThread(benchmark::State& state) {
    PlayScene scene(true, 1);
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    scene.dress();
    for (auto _ : state)
        scene.rt->frame(kFrame);
}
BENCHMARK(BM_DressedPlaySceneFrameWholeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same dressed scene on one thread drawn as the game draws it: only the rectangles its
// own animations damaged are drawn again.
void BM_DressedPlaySceneFrameOneThread(benchmark::State& state) {
    PlayScene scene(false, 1);
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    scene.dress();
    const std::uint64_t from = pixelsRedrawn(scene);
    for (auto _ : state)
        scene.rt->frame(kFrame);
    countRedrawn(state, scene, from);
}
BENCHMARK(BM_DressedPlaySceneFrameOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dressed scene on one thread, the frame just after a dress goes on (two dresses in turn,
// both held and scaled already). Arg 0: as the game draws it, the dress's rectangle and its
// sparkle drawn again; 1: the same frame drawn whole. The touch and the wardrobe change are left
// out of the time.
void BM_DressedPlaySceneFramePieceOnOneThread(benchmark::State& state) {
    PlayScene scene(state.range(0) == 1, 1);
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    scene.dress();
    const auto held = scene.rt->resources().loadAllSprites("Odeca/Character1/Haljine");
    for (const auto& sprite : held)
        sprite->texture()->image();
    scene.button(kRow + "1").click();
    for (int i = 0; i < 60; ++i)
        scene.rt->frame(kFrame);
    int a = 2;
    const auto putOn = [&] {
        a = a == 2 ? 3 : 2;
        scene.button(kElements + std::to_string(a)).click();
    };
    for (int i = 0; i < 2; ++i) { // both dresses drawn once, their effects passed
        putOn();
        for (int f = 0; f < 30; ++f)
            scene.rt->frame(kFrame);
    }
    const std::uint64_t from = pixelsRedrawn(scene);
    for (auto _ : state) {
        state.PauseTiming();
        putOn();
        state.ResumeTiming();
        scene.rt->frame(kFrame);
    }
    countRedrawn(state, scene, from);
}
BENCHMARK(BM_DressedPlaySceneFramePieceOnOneThread)
    ->ArgName("whole")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The memory-bandwidth floor: one copy of a 1080x1920 frame.
void BM_FrameCopy_1080x1920(benchmark::State& state) {
    std::vector<std::uint8_t> a(std::size_t{1080} * 1920 * 4, 7), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopy_1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

// A touch on an element button, going round the dresses, and the frame that shows it.
// Arg 0: as in play, the dress shown before is released, so each one of the twelve is decoded
// and scaled on its first frame again. Arg 1: three dresses are held (decoded, and scaled once
// drawn: three fit in what the scaled-picture budget keeps beside the frame's own pictures), so
// the figure is the change and the frame without the first decode and scale.
void BM_ElementTouchToDressedFrame(benchmark::State& state) {
    PlayScene scene;
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    std::vector<std::shared_ptr<engine::Sprite>> held;
    if (state.range(0) == 1) {
        held = scene.rt->resources().loadAllSprites("Odeca/Character1/Haljine");
        for (const auto& sprite : held)
            sprite->texture()->image();
    }
    scene.button(kRow + "1").click();
    scene.rt->frame(kFrame);
    const int round = state.range(0) == 1 ? 3 : 12;
    int a = 0;
    for (int i = 0; i < round && state.range(0) == 1; ++i) { // every dress drawn once
        a = (a + 1) % round;
        scene.button(kElements + std::to_string(a)).click();
        scene.rt->frame(kFrame);
    }
    for (auto _ : state) {
        a = (a + 1) % round;
        scene.button(kElements + std::to_string(a)).click();
        scene.rt->frame(kFrame);
    }
}
BENCHMARK(BM_ElementTouchToDressedFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The wardrobe change alone: emptying, loading the folder, the slot, the marks and the release.
void BM_PlayWardrobeChange(benchmark::State& state) {
    PlayScene scene;
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    auto* wardrobe = scene.rt->find("Scena1/Character1")->getComponent<game::MenjajTeksturu>();
    int n = 0;
    for (auto _ : state) {
        n = n % 12 + 1;
        wardrobe->PromeniOdecu(0, static_cast<int>(state.range(0)), n, false);
    }
}
BENCHMARK(BM_PlayWardrobeChange)->Arg(0)->Arg(9)->Unit(benchmark::kMicrosecond);

} // namespace
