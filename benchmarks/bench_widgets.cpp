// The engine's per-frame walks over a play-scene-sized tree: collecting what to draw, the tap
// raycast (first hit and all hits) and a frame with a canvas of buttons watching the pointer.

#include "engine/BoxCollider.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Builds the tree that the benchmarks below walk: a headless runtime and one scene with a camera,
// `objects` sprites with colliders in groups of twenty, and a canvas of 40 buttons. World(2000)
// therefore holds 100 groups besides the 2000 sprite objects.
struct World {
    std::unique_ptr<Runtime> rt;
    std::vector<std::string> layers{"Default", "Pozadina", "Likovi", "dugmici", "text"};

    explicit World(int objects) {
        RuntimeConfig config;
        config.openPreferences = false;
        config.headless = true;
        config.seeded = true;
        rt = std::make_unique<Runtime>(config);
        rt->log().setEcho(false);
        Scene& scene = rt->scenes().createEmptyScene("Bench");
        scene.setSortingLayers(layers);
        GameObject& cam = scene.createObject("Main Camera");
        cam.setPosition({0, 0, -10});
        cam.addComponent<Camera>().orthographicSize = 6.4f;
        // One sprite and its 64x64 texture are shared by the whole tree, so the object count does
        // not multiply the pictures.
        auto sprite = Sprite::create(std::make_shared<Texture>(64, 64));
        GameObject* group = nullptr;
        for (int i = 0; i < objects; ++i) {
            // True for i = 0, so `group` is set before the first object needs a parent. Object 45
            // goes under "Group2".
            if (i % 20 == 0)
                group = &scene.createObject("Group" + std::to_string(i / 20));
            GameObject& o = scene.createObject("btn" + std::to_string(i), group);
            // The three remainders repeat together after 7 * 13 * 5 = 455 objects, so 2000 objects
            // put four or five on each spot. Object 45 gets (0, 0, 0).
            o.setPosition({static_cast<float>(i % 7) - 3, static_cast<float>(i % 13) - 6,
                           static_cast<float>(i % 5)});
            auto& r = o.addComponent<SpriteRenderer>();
            r.sprite = sprite;
            // Layer and depth both follow i % 5, while the order within a layer follows i % 9, so
            // creation order differs from sorting order.
            r.sortingLayerName = layers[static_cast<std::size_t>(i) % layers.size()];
            r.sortingOrder = i % 9;
            o.addComponent<BoxCollider>().size = {0.5f, 0.5f, 1};
        }
        GameObject& canvas = scene.createObject("Canvas");
        canvas.addComponent<Canvas>();
        for (int i = 0; i < 40; ++i) {
            GameObject& b = scene.createObject("Button" + std::to_string(i), &canvas);
            // Four columns and ten rows at a spacing of 1: button 39 gets x = 3 - 2 = 1 and y = 9
            // - 5 = 4.
            b.setPosition({static_cast<float>(i % 4) - 2, static_cast<float>(i / 4) - 5, 0});
            b.addComponent<UIRect>().size = {0.8f, 0.8f};
            b.addComponent<UIImage>();
            b.addComponent<Button>();
        }
    }
};

void BM_CollectDrawables2000(benchmark::State& state) {
    // Built before the timing loop, so the cost of making the scene is not measured.
    World w(2000);
    for (auto _ : state) {
        auto d = collectDrawables(*w.rt, w.layers);
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(BM_CollectDrawables2000)->Unit(benchmark::kMicrosecond);

void BM_TapRaycast2000(benchmark::State& state) {
    World w(2000);
    for (auto _ : state) {
        auto hit = Physics::raycastFromScreen(*w.rt, {360, 640}, 30);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_TapRaycast2000)->Unit(benchmark::kMicrosecond);

void BM_TapRaycastAll2000(benchmark::State& state) {
    World w(2000);
    for (auto _ : state) {
        auto hits = Physics::raycastAllFromScreen(*w.rt, {360, 640});
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_TapRaycastAll2000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithCanvasAndPointer(benchmark::State& state) {
    World w(2000);
    // Presses and releases take turns, starting with a press. One click spans two iterations, and
    // the reported time is the mean of both kinds of frame.
    bool down = false;
    for (auto _ : state) {
        if (down)
            w.rt->input().release(0, {400, 300});
        else
            w.rt->input().press(0, {400, 300});
        down = !down;
        // A fixed step of 1/60 s gives each frame the same simulated time, however long the
        // previous one took.
        w.rt->frame(1.0 / 60);
    }
}
BENCHMARK(BM_FrameWithCanvasAndPointer)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

void BM_MainCameraLookup2000(benchmark::State& state) {
    World w(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Camera::main(*w.rt));
}
BENCHMARK(BM_MainCameraLookup2000)->Unit(benchmark::kMicrosecond);

} // namespace
