// The play scene at 1080x1920 in the software renderer, with the built content: one element
// touch from the tap to the dressed frame (wardrobe change, release of unused art, drawing),
// the wardrobe change on its own, and a full frame of the scene standing still.

#include "bench_fixture.h"
#include "dressup/ButtonManager.h"
#include "dressup/MenjajTeksturu.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <benchmark/benchmark.h>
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

    explicit PlayScene(bool fullRedraw = false, unsigned threads = 0) {
        const std::filesystem::path assets = DRESSUP_ASSET_DIR;
        if (!std::filesystem::exists(assets / "Resources" / "Odeca"))
            return;
        rt = bench::sceneRuntime("dressup-bench-play", false, fullRedraw, threads);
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
};

const std::string kRow = "Canvas/Panel/Scroll View/CategoryHolder/Button";
const std::string kElements = "Canvas/Panel/ScrollViewElementi/Elementi/Button";

// A frame of the scene standing still, as opened. Arg 0: drawing what changed (nothing is
// drawn); 1: every frame drawn whole. Arg 1: drawing threads (0: one per hardware thread).
void BM_PlaySceneFrame(benchmark::State& state) {
    PlayScene scene(state.range(0) == 1, static_cast<unsigned>(state.range(1)));
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    auto* renderer =
        dynamic_cast<platform::SoftwareRenderBackend*>(scene.rt->platform().renderer.get());
    const std::uint64_t pixels = renderer ? renderer->pixelsRedrawn() : 0;
    for (auto _ : state)
        scene.rt->frame(kFrame);
    // What the scene's own animations (sparkles, pulsing buttons) make it draw again.
    if (renderer && state.iterations() > 0)
        state.counters["redrawn_px"] = static_cast<double>(renderer->pixelsRedrawn() - pixels) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlaySceneFrame)
    ->ArgNames({"whole", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The girl dressed in a piece of each of six categories and a background chosen, every frame
// drawn whole on one thread: what a frame costs where everything has to be drawn again, beside
// one frame copy (BM_FrameCopy_1080x1920).
void BM_DressedPlaySceneFrameWholeOneThread(benchmark::State& state) {
    PlayScene scene(true, 1);
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    for (int category = 1; category <= 6; ++category) {
        scene.button(kRow + std::to_string(category)).click();
        scene.rt->frame(kFrame);
        scene.button(kElements + "2").click();
        for (int i = 0; i < 30; ++i) // the piece's effects pass
            scene.rt->frame(kFrame);
    }
    scene.button(kRow + "15").click();
    scene.rt->frame(kFrame);
    scene.button(kElements + "1").click();
    for (int i = 0; i < 60; ++i)
        scene.rt->frame(kFrame);
    for (auto _ : state)
        scene.rt->frame(kFrame);
}
BENCHMARK(BM_DressedPlaySceneFrameWholeOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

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
