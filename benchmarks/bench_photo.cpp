// The camera photo shoot at 1080x1920 in the software renderer, with the built content: one
// frame of the play scene with the live camera picture up, turned and scaled over the screen,
// the feed delivering a new frame every frame.

#include "bench_fixture.h"
#include "dressup/ButtonManager.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "platform/SyntheticCameraService.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace {

using bench::kFrame;

// A feed with a new picture at every hand-over: the buffers that come back carry older frames
// and are handed over again in turn (three different frames after the first two hand-overs),
// so the main thread pays only what a real camera costs it; the capture thread's work of
// filling frames is not measured.
class EveryFrameFeed : public engine::CameraFeed {
public:
    EveryFrameFeed(int w, int h) : w_(w), h_(h), next_(render()) {}
    void play() override { playing_ = true; }
    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    int width() const override { return w_; }
    int height() const override { return h_; }
    std::uint64_t frameNumber() const override { return number_; }
    const engine::Image& frame() const override { return next_; }
    bool takeFrame(engine::Image& buffer, std::uint64_t& taken) override {
        std::swap(buffer, next_);
        if (next_.width != w_ || next_.height != h_)
            next_ = render(); // warming up: what came back is no frame yet
        taken = ++number_;
        return true;
    }

private:
    engine::Image render() {
        return platform::SyntheticCameraService::renderFrame(w_, h_, ++made_ * 10);
    }
    int w_, h_;
    std::uint64_t made_ = 0;
    engine::Image next_;
    bool playing_ = false;
    std::uint64_t number_ = 0;
};

class EveryFrameCamera : public engine::CameraService {
public:
    EveryFrameCamera(int w, int h) : w_(w), h_(h) {}
    std::vector<engine::CameraDevice> devices() override { return {{"bench camera", false}}; }
    std::unique_ptr<engine::CameraFeed> open(const std::string&, int, int, int) override {
        return std::make_unique<EveryFrameFeed>(w_, h_);
    }

private:
    int w_, h_;
};

void BM_CameraShootFrame(benchmark::State& state) {
    if (!std::filesystem::exists(std::filesystem::path(DRESSUP_ASSET_DIR) / "Resources" /
                                 "Odeca")) {
        state.SkipWithError("the game's content has not been built");
        return;
    }
    auto rt = bench::sceneRuntime("dressup-bench-photo", false, false,
                                  static_cast<unsigned>(state.range(2)));
    rt->platform().cameras = std::make_shared<EveryFrameCamera>(static_cast<int>(state.range(0)),
                                                                static_cast<int>(state.range(1)));
    game::ButtonManager::redBrojLika = 0;
    rt->scenes().loadSceneNow("ScenaPlay");
    for (int i = 0; i < 120; ++i) // past the opening scroll
        rt->frame(kFrame);
    rt->find("MenuSlikanje")->setActive(true);
    rt->find("MenuSlikanje/Slikanje")->setActive(true);
    for (int i = 0; i < 10; ++i) // the feed is up and the picture placed
        rt->frame(kFrame);
    for (auto _ : state)
        rt->frame(kFrame);
}
// Args: the camera's picture size, drawing threads (0: one per hardware thread).
BENCHMARK(BM_CameraShootFrame)
    ->ArgNames({"w", "h", "threads"})
    ->Args({640, 480, 0})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
