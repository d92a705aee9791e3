// The play scene's collider buttons at 1080x1920 with the built content: one touch's dispatch
// (the touch test's two 30-unit raycasts, the ray that gathers every hit, the table lookup)
// beside a single raycast, and a shuffle's wardrobe changes (eight categories and the default
// background) beside one wardrobe change.

#include "bench_fixture.h"
#include "core/TapDispatch.h"
#include "dressup/ButtonManager.h"
#include "dressup/MenjajTeksturu.h"
#include "dressup/PromeniPozadinu.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Runtime.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

using bench::kFrame;

struct Play {
    bench::SceneRuntime rt;
    bool ok = false;
    Play() {
        if (!std::filesystem::exists(std::filesystem::path(DRESSUP_ASSET_DIR) / "Resources" /
                                     "Odeca"))
            return;
        rt = bench::sceneRuntime("dressup-bench-taps", false);
        rt->prefs().setInt("sound", 1);
        rt->prefs().setInt("zvuk", 1);
        game::ButtonManager::redBrojLika = 0;
        rt->scenes().loadSceneNow("ScenaPlay");
        for (int i = 0; i < 120; ++i)
            rt->frame(kFrame);
        ok = true;
    }
    engine::Vec2 pointOf(const std::string& path) {
        return *engine::Physics::screenPointOf(*rt, *rt->find(path));
    }
};

// The play table's 31 names, each row counting its touches.
game::TapDispatch playTable(int& touches) {
    game::TapDispatch taps;
    for (const char* name : {"btnMenu",      "btnHome",           "btnPozadina",
                             "btnSave",      "btnKamera",         "btnCloseMenuChoose",
                             "btnTakePhoto", "btnLoadPhoto",      "Character1",
                             "Character2",   "Character3",        "Character4",
                             "btnRate",      "btnShareGame",      "btnSettings",
                             "btnShuffle",   "btnCloseMoreGames", "btnPoz1",
                             "btnPoz2",      "btnPoz3",           "btnPoz4",
                             "btnPoz5",      "btnPoz6",           "btnMusicON",
                             "btnMusicOFF",  "btnSoundON",        "btnSoundOFF",
                             "btnMoreGames", "btnAbout",          "btnCloseAbout",
                             "btnFinish"})
        taps.add(name, [&touches](engine::GameObject*) { ++touches; });
    return taps;
}

// Arg 0: a release over the shuffle button; 1: over the character (the tallest collider, in
// front of the background). The label counts the rows run.
void BM_PlayTouchDispatch(benchmark::State& state) {
    Play play;
    if (!play.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    int touches = 0;
    const game::TapDispatch taps = playTable(touches);
    const engine::Vec2 point = play.pointOf(
        state.range(0) == 0 ? "MainScena/Buttons/btnDesno/btnShuffle" : "Scena1/Character1");
    std::string rez;
    for (auto _ : state)
        benchmark::DoNotOptimize(taps.release(*play.rt, point, rez));
    state.SetLabel(rez);
    if (touches == 0)
        state.SkipWithError("the touch found no row");
}
BENCHMARK(BM_PlayTouchDispatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The anchor: one 30-unit raycast through the same points.
void BM_PlayOneRaycast(benchmark::State& state) {
    Play play;
    if (!play.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    const engine::Vec2 point = play.pointOf(
        state.range(0) == 0 ? "MainScena/Buttons/btnDesno/btnShuffle" : "Scena1/Character1");
    for (auto _ : state)
        benchmark::DoNotOptimize(game::TapDispatch::RaycastFunct(*play.rt, point));
}
BENCHMARK(BM_PlayOneRaycast)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A shuffle's wardrobe changes without its waits: one drawn element for each of the eight
// categories it dresses, then the default background, as the routine does them.
void BM_ShuffleWardrobeChanges(benchmark::State& state) {
    Play play;
    if (!play.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    auto* wardrobe = play.rt->find("Scena1/Character1")->getComponent<game::MenjajTeksturu>();
    auto* background = play.rt->find("MainScena/Background")->getComponent<game::PromeniPozadinu>();
    static constexpr int kDressed[] = {0, 4, 5, 6, 7, 9, 11, 13};
    for (auto _ : state) {
        for (int c : kDressed)
            wardrobe->PromeniOdecu(0, c, play.rt->random().range(1, 12), true);
        background->Promeni(true);
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_ShuffleWardrobeChanges)->Unit(benchmark::kMillisecond);

// The anchor: one wardrobe change in the dress category, going round its elements.
void BM_ShuffleOneChange(benchmark::State& state) {
    Play play;
    if (!play.ok) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    auto* wardrobe = play.rt->find("Scena1/Character1")->getComponent<game::MenjajTeksturu>();
    int n = 0;
    for (auto _ : state) {
        n = n % 11 + 1;
        wardrobe->PromeniOdecu(0, 0, n, true);
    }
}
BENCHMARK(BM_ShuffleOneChange)->Unit(benchmark::kMillisecond);

} // namespace
