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
#include <string>

namespace bench {

constexpr double kFrame = 1.0 / 60.0;

// A runtime over the built content, its data in the temporary folder `dataName`; `withText`
// gives the renderer the system's fonts; `fullRedraw` draws every frame whole.
inline std::unique_ptr<engine::Runtime> sceneRuntime(const std::string& dataName, bool withText,
                                                     bool fullRedraw = false) {
    engine::RuntimeConfig config;
    config.assetsDir = DRESSUP_ASSET_DIR;
    config.dataDir = std::filesystem::temp_directory_path() / dataName;
    config.openPreferences = false;
    config.headless = true;
    config.seeded = true;
    config.screen = {1080, 1920, 420};
    engine::PlatformServices platform;
    platform.images = std::make_shared<platform::ImageCodecs>();
    platform::SoftwareRenderBackend::Options options;
    options.dataFolder = config.dataDir;
    options.fullRedraw = fullRedraw;
    if (withText)
        options.text = std::make_shared<platform::TextRasterizer>(
            std::make_shared<platform::FontChain>(platform::FontChain::discover()));
    platform.renderer = std::make_shared<platform::SoftwareRenderBackend>(options);
    auto rt = std::make_unique<engine::Runtime>(config, platform);
    rt->log().setEcho(false);
    engine::registerEngineComponents(rt->components());
    game::prepareGame(*rt);
    return rt;
}

} // namespace bench
