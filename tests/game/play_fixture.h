#pragma once

// Runtimes for the play scene's tests: every game component, a memory-only preferences store,
// the recording host, pictures read by the platform's decoders, and an assets folder of its own
// whose "scenes" are the source tree's scenes or files a test writes, and whose "Resources" are
// the built content or small pictures a test asks for.

#include "dressup/ButtonManager.h"
#include "engine/Image.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "game_fixture.h"
#include "platform/ImageCodecs.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace playtest {

inline std::filesystem::path builtResources() {
    return std::filesystem::path(DRESSUP_ASSET_DIR) / "Resources";
}
// The built content holds the pictures and sounds the real play scene names.
inline bool haveBuiltResources() {
    return std::filesystem::exists(builtResources() / "Odeca" / "Character1" / "Haljine" /
                                   "1.png") &&
           std::filesystem::exists(builtResources() / "Pozadine" / "0") &&
           std::filesystem::exists(builtResources() / "Lokalizacija" / "local_en.xml");
}

#define REQUIRE_BUILT_CONTENT()                                                                    \
    if (!::playtest::haveBuiltResources())                                                         \
    GTEST_SKIP() << "the game's content has not been built"

// A small PNG of one colour (w x h pixels).
inline std::vector<std::uint8_t> png(int w = 4, int h = 4, std::uint8_t r = 200) {
    engine::Image image(w, h);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r;
        image.rgba[i + 3] = 255;
    }
    return platform::ImageCodecs().encodePng(image);
}

struct PlayOptions {
    int width = 720, height = 1280;
    float dpi = 320;
    bool withHost = true;
    // Scene files by name; empty: the source tree's scenes.
    std::map<std::string, std::string> scenes;
    // Pictures to write below Resources, by resource path ("Pozadine/0/a"), as small PNGs;
    // with none (and no texts) the built content is used.
    std::vector<std::string> pictures;
    std::map<std::string, std::string> texts; // other files by path below Resources
    std::vector<std::pair<std::string, std::variant<int, std::string>>> prefs;
    int character = 0; // the home scene's choice
};

class PlayGame {
public:
    explicit PlayGame(PlayOptions options = {}) : dir_(gametest::freshFolder("dressup-play")) {
        gametest::resetGameStatics();
        game::ButtonManager::redBrojLika = options.character;
        game::ButtonManager::komadOdece = 0;
        game::ButtonManager::buttonsDole = 0;
        namespace fs = std::filesystem;
        if (options.scenes.empty()) {
            fs::create_directory_symlink(fs::path(DRESSUP_SOURCE_DIR) / "assets" / "scenes",
                                         dir_ / "scenes");
        } else {
            fs::create_directories(dir_ / "scenes");
            for (const auto& [name, text] : options.scenes)
                std::ofstream(dir_ / "scenes" / (name + ".yaml")) << text;
        }
        if (options.pictures.empty() && options.texts.empty()) {
            if (fs::exists(builtResources()))
                fs::create_directory_symlink(builtResources(), dir_ / "Resources");
        } else {
            const auto bytes = png();
            for (const auto& path : options.pictures)
                write(path + ".png", std::string(bytes.begin(), bytes.end()));
            for (const auto& [path, text] : options.texts)
                write(path, text);
        }
        engine::RuntimeConfig config;
        config.assetsDir = dir_;
        config.dataDir = dir_ / "data";
        config.openPreferences = false;
        config.seeded = true;
        config.headless = true;
        config.screen.width = options.width;
        config.screen.height = options.height;
        config.screen.dpi = options.dpi;
        engine::PlatformServices platform;
        platform.images = std::make_shared<platform::ImageCodecs>();
        if (options.withHost) {
            platform::HostOptions h;
            h.log = [](engine::LogLevel, std::string_view) {};
            host_ = std::make_shared<gametest::TestHost>(h);
            platform.host = host_;
        }
        runtime_ = std::make_unique<engine::Runtime>(config, platform);
        runtime_->log().setEcho(false);
        engine::registerEngineComponents(runtime_->components());
        game::prepareGame(*runtime_);
        for (const auto& [key, value] : options.prefs) {
            if (std::holds_alternative<int>(value))
                runtime_->prefs().setInt(key, std::get<int>(value));
            else
                runtime_->prefs().setString(key, std::get<std::string>(value));
        }
    }
    ~PlayGame() {
        runtime_.reset();
        host_.reset();
        gametest::resetGameStatics();
        game::ButtonManager::redBrojLika = 0;
        game::ButtonManager::komadOdece = 0;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PlayGame(const PlayGame&) = delete;
    PlayGame& operator=(const PlayGame&) = delete;

    engine::Runtime& rt() { return *runtime_; }
    gametest::TestHost& host() { return *host_; }
    engine::Preferences& prefs() { return runtime_->prefs(); }

    void load(const std::string& scene) { runtime_->scenes().loadSceneNow(scene); }
    void frame() { runtime_->frame(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* o = runtime_->find(path);
        if (!o)
            throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T> T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (!c)
            throw std::runtime_error("no " + std::string(T::kTypeName) + " on " + path);
        return *c;
    }
    bool logHas(const std::string& text) const { return runtime_->log().contains(text); }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& e : runtime_->log().entries())
            n += e.text == text;
        return n;
    }
    // The analytics labels the host received, in order.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        if (host_)
            for (const auto& args : host_->argsOf("callFlurry"))
                if (!args.empty())
                    out.push_back(args.front());
        return out;
    }
    std::shared_ptr<engine::Sprite> sprite(const std::string& path) {
        return runtime_->resources().loadSprite(path);
    }

    static constexpr double kFrame = 1.0 / 60.0;

private:
    void write(const std::string& path, const std::string& bytes) {
        const auto file = dir_ / "Resources" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::filesystem::path dir_;
    std::shared_ptr<gametest::TestHost> host_;
    std::unique_ptr<engine::Runtime> runtime_;
};

} // namespace playtest
