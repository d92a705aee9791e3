#pragma once

// The runtime the scene benchmarks share: the built content at 1080x1920 in the software
// renderer, pictures read by the platform's decoders, a memory-only preferences store and every
// engine and game component.

#include "app/GameStart.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "platform/FontChain.h"
#include "platform/ImageCodecs.h"
#include "platform/SoftwareRenderBackend.h"
#include "platform/TextRasterizer.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace bench {

constexpr double kFrame = 1.0 / 60.0;

// A runtime over the built content, its data in the temporary folder `dataName`; `withText`
// gives the renderer the system's fonts; `fullRedraw` draws every frame whole; `threads` as the
// renderer takes them (0: one per hardware thread); the screen is width x height.
// The runtime owns its data folder: a fresh one, removed with the runtime.
struct RemoveDataFolder {
    std::filesystem::path folder;
    void operator()(engine::Runtime* rt) const {
        delete rt;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};
using SceneRuntime = std::unique_ptr<engine::Runtime, RemoveDataFolder>;

inline SceneRuntime sceneRuntime(const std::string& dataName, bool withText,
                                 bool fullRedraw = false, unsigned threads = 0, int width = 1080,
                                 int height = 1920) {
    engine::RuntimeConfig config;
    config.assetsDir = DRESSUP_ASSET_DIR;
    config.dataDir = std::filesystem::temp_directory_path() /
                     (dataName + "-" + std::to_string(std::random_device{}()));
    config.openPreferences = false;
    config.headless = true;
    config.seeded = true;
    config.screen = {width, height, 420};
    engine::PlatformServices platform;
    platform.images = std::make_shared<platform::ImageCodecs>();
    platform::SoftwareRenderBackend::Options options;
    options.dataFolder = config.dataDir;
    options.fullRedraw = fullRedraw;
    options.threads = threads;
    if (withText)
        options.text = std::make_shared<platform::TextRasterizer>(
            std::make_shared<platform::FontChain>(platform::FontChain::discover()));
    platform.renderer = std::make_shared<platform::SoftwareRenderBackend>(options);
    SceneRuntime rt(new engine::Runtime(config, platform), RemoveDataFolder{config.dataDir});
    rt->log().setEcho(false);
    engine::registerEngineComponents(rt->components());
    game::prepareGame(*rt);
    return rt;
}

} // namespace bench
