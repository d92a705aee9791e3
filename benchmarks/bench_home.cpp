// The home scene at 1080x1920 in the software renderer, with the built content and texts: a
// frame of the scene standing still (the carousel, the right-hand column, the particles of the
// more-games button), a frame while the strip glides between pages, and the way from a chosen
// character to the play scene's first frame with the one-second and two-second waits of the
// home and loading scenes taken out (the loads, wakes and first frames that remain).

#include "bench_fixture.h"
#include "core/LoadingScript.h"
#include "dressup/ButtonManager.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "home/GlavnaBiranje.h"
#include "home/ScrollSnapRect.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using bench::kFrame;

struct HomeScene {
    bench::SceneRuntime rt;
    bool ok = false;

    explicit HomeScene(const char* scene = "ScenaMain") {
        const std::filesystem::path assets = DRESSUP_ASSET_DIR;
        if (!std::filesystem::exists(assets / "Resources" / "UI" / "Home"))
            return;
        rt = bench::sceneRuntime("dressup-bench-home", true);
        rt->scenes().loadSceneNow(scene);
        for (int i = 0; i < 150; ++i) // past the opening, into the attention effect
            rt->frame(kFrame);
        ok = true;
    }
};

void BM_HomeSceneFrame(benchmark::State& state) {
    HomeScene scene;
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    for (auto _ : state)
        scene.rt->frame(kFrame);
}
BENCHMARK(BM_HomeSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of the strip gliding from page to page (every frame moves the four pictures).
void BM_HomeSceneGlidingFrame(benchmark::State& state) {
    HomeScene scene;
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    auto* strip =
        scene.rt->find("Characters/Holder/ScrollRect")->getComponent<game::ScrollSnapRect>();
    int page = 0;
    for (auto _ : state) {
        if (!strip->isGliding())
            strip->LerpToPage(page = (page + 1) % 4);
        scene.rt->frame(kFrame);
    }
}
BENCHMARK(BM_HomeSceneGlidingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// From Aria's button to the play scene's first drawn frame, the waits taken out: the choice,
// loading "Loading" and its first frame, loading "ScenaPlay" and its first frame.
void BM_ChoiceToPlaySceneFirstFrame(benchmark::State& state) {
    HomeScene scene;
    if (!scene.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    auto& rt = *scene.rt;
    for (auto _ : state) {
        state.PauseTiming();
        rt.scenes().loadSceneNow("ScenaMain");
        rt.frame(kFrame);
        auto* home = rt.find("GlavnaBiranje")->getComponent<game::GlavnaBiranje>();
        state.ResumeTiming();
        home->Character2Click();
        rt.scenes().loadSceneNow("Loading");
        rt.frame(kFrame);
        rt.scenes().loadSceneNow(game::LoadingScript::NextLevel);
        rt.frame(kFrame);
        if (rt.scenes().activeSceneName() != "ScenaPlay" || game::ButtonManager::redBrojLika != 1)
            state.SkipWithError("the play scene did not open with Aria");
    }
}
BENCHMARK(BM_ChoiceToPlaySceneFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same the first time in a run: the loading and play scenes' files and art not read yet.
void BM_ChoiceToPlaySceneFirstFrameCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        HomeScene scene;
        if (!scene.ok) {
            state.SkipWithError("the game's content has not been built");
            return;
        }
        auto& rt = *scene.rt;
        auto* home = rt.find("GlavnaBiranje")->getComponent<game::GlavnaBiranje>();
        state.ResumeTiming();
        home->Character2Click();
        rt.scenes().loadSceneNow("Loading");
        rt.frame(kFrame);
        rt.scenes().loadSceneNow(game::LoadingScript::NextLevel);
        rt.frame(kFrame);
        state.PauseTiming();
        if (rt.scenes().activeSceneName() != "ScenaPlay")
            state.SkipWithError("the play scene did not open");
        scene.rt.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChoiceToPlaySceneFirstFrameCold)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
