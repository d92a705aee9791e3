// Messages and their arguments as the native host sends them, to the game's own scenes with every
// game component: each input holds up to eight messages, three lines each ("<object>",
// "<message>", "<argument>"), sent as text and, when the argument reads as an integer, as that
// integer too, with a few frames after each. Unknown objects, unknown messages and arguments out
// of range are logged; nothing may crash, leak or hang. Which scene gets them is chosen by the
// input's first byte; a scene is loaded afresh every 64 inputs (or when the game left it).

#include "FuzzScratch.h"
#include "app/GameStart.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Operations.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::array<const char*, 4> kScenes = {"ScenaPlay", "ScenaMain", "Splash", "Loading"};

engine::Runtime& runtime() {
    static fuzzsupport::Scratch scratch;
    static std::unique_ptr<engine::Runtime> rt = [] {
        engine::RuntimeConfig config;
        config.assetsDir = std::filesystem::path(DRESSUP_SOURCE_DIR) / "assets";
        config.dataDir = scratch.path() / "data";
        config.openPreferences = false;
        config.seeded = true;
        config.headless = true;
        config.screen = {720, 1280, 320};
        auto made = std::make_unique<engine::Runtime>(config);
        made->log().setEcho(false);
        made->log().setMemoryLimit(1u << 20);
        engine::registerEngineComponents(made->components());
        game::prepareGame(*made);
        return made;
    }();
    return *rt;
}

std::string_view nextLine(std::string_view& text) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::size_t inputs = 0;
    if (size == 0)
        return 0;
    engine::Runtime& rt = runtime();
    const std::string scene = kScenes[data[0] % kScenes.size()];
    if (inputs++ % 64 == 0 || rt.scenes().activeSceneName() != scene) {
        rt.scenes().loadSceneNow(scene);
        rt.frame(1.0 / 60.0);
    }
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (int i = 0; i < 8 && !text.empty(); ++i) {
        const std::string object(nextLine(text));
        const std::string message(nextLine(text));
        const std::string argument(nextLine(text));
        rt.postMessage(object, message, argument);
        if (const auto number = engine::parseIntArgument(argument))
            rt.postMessage(object, message, *number);
        for (int f = 0; f < 3; ++f)
            rt.frame(1.0 / 60.0);
    }
    rt.log().clear();
    return 0;
}
