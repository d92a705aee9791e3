// The frame loop and the scene tree: one frame of 2,000 active objects with one component each,
// and a path lookup in a 2,000-object tree.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public engine::Component {
public:
    DRESSUP_COMPONENT(Spinner)
    float angle = 0;

protected:
    void update() override { angle += 90.0f * runtime().time().deltaTime(); }
};

engine::RuntimeConfig quietConfig() {
    engine::RuntimeConfig c;
    c.openPreferences = false;
    c.seeded = true;
    c.headless = true;
    return c;
}

// 20 roots, each with 10 children of 10 children: 20 + 200 + 2,000 objects; 2,000 with components.
engine::Scene& buildTree(engine::Runtime& rt, bool withComponents) {
    engine::Scene& s = rt.scenes().createEmptyScene("Bench");
    for (int r = 0; r < 20; ++r) {
        engine::GameObject& root = s.createObject("Root" + std::to_string(r));
        for (int c = 0; c < 10; ++c) {
            engine::GameObject& child = s.createObject("Child" + std::to_string(c), &root);
            for (int g = 0; g < 10; ++g) {
                engine::GameObject& leaf = s.createObject("Leaf" + std::to_string(g), &child);
                if (withComponents)
                    leaf.addComponent<Spinner>();
            }
        }
    }
    return s;
}

void BM_FrameOf2000Objects(benchmark::State& state) {
    engine::Runtime rt(quietConfig());
    rt.log().setEcho(false);
    buildTree(rt, true);
    rt.frame(1.0 / 60.0); // starts everything, takes the snapshot
    for (auto _ : state)
        rt.frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_FrameOf2000Objects)->Unit(benchmark::kMicrosecond);

void BM_PathLookupIn2000Objects(benchmark::State& state) {
    engine::Runtime rt(quietConfig());
    rt.log().setEcho(false);
    buildTree(rt, false);
    for (auto _ : state) {
        engine::GameObject* o = rt.find("Root19/Child9/Leaf9"); // the last one in tree order
        benchmark::DoNotOptimize(o);
    }
}
BENCHMARK(BM_PathLookupIn2000Objects)->Unit(benchmark::kNanosecond);

} // namespace
