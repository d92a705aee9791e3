// Scene files: read and checked, then built with every engine and game component registered.
// Every error is a SceneError (naming the file and line); nothing may crash, hang or grow without
// bound (aliases and templates included).

#include "FuzzScratch.h"
#include "app/GameStart.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

engine::Runtime& runtime() {
    static fuzzsupport::Scratch scratch;
    static std::unique_ptr<engine::Runtime> rt = [] {
        engine::RuntimeConfig config;
        config.assetsDir = scratch.path();
        config.dataDir = scratch.path() / "data";
        config.openPreferences = false;
        config.seeded = true;
        config.headless = true;
        auto made = std::make_unique<engine::Runtime>(config);
        made->log().setEcho(false);
        made->log().setMemoryLimit(1u << 20);
        engine::registerEngineComponents(made->components());
        game::registerGameComponents(made->components());
        return made;
    }();
    return *rt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const engine::SceneData> parsed;
    try {
        parsed = engine::SceneLoader::parseText(text, "Fuzz.yaml");
    } catch (const engine::SceneError&) {
        return 0;
    }
    try {
        auto scene = engine::SceneLoader::build(runtime(), "Fuzz", parsed);
    } catch (const engine::SceneError&) {
    }
    runtime().log().clear();
    return 0;
}
