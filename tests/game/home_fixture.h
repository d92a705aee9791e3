#pragma once

// Runtimes for the home scene and ui/ tests: the game's components, a memory-only preferences
// store, the recording host, and an assets folder of its own whose "scenes" are either the
// source tree's scenes or files a test writes, and whose "Resources" are either the built
// content or files a test writes.

#include "engine/Preferences.h"
#include "game_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hometest {

inline std::filesystem::path builtResources() {
    return std::filesystem::path(DRESSUP_ASSET_DIR) / "Resources";
}
// The built content holds the language files, sounds and pictures the real scenes name.
inline bool haveBuiltResources() {
    return std::filesystem::exists(builtResources() / "Lokalizacija" / "local_en.xml") &&
           std::filesystem::exists(builtResources() / "UI" / "Home");
}

struct HomeOptions {
    int width = 720, height = 1280;
    float dpi = 320;
    bool withHost = true;
    // Scene files by name; empty: the source tree's scenes.
    std::map<std::string, std::string> scenes;
    // Resource files by path below Resources ("Lokalizacija/local_en.xml"); empty: the built
    // content.
    std::map<std::string, std::string> resources;
    // Preferences stored before anything runs.
    std::vector<std::pair<std::string, std::variant<int, std::string>>> prefs;
};

class HomeGame {
public:
    explicit HomeGame(HomeOptions options = {}) : dir_(gametest::freshFolder("dressup-home")) {
        gametest::resetGameStatics();
        namespace fs = std::filesystem;
        if (options.scenes.empty()) {
            fs::create_directory_symlink(fs::path(DRESSUP_SOURCE_DIR) / "assets" / "scenes",
                                         dir_ / "scenes");
        } else {
            fs::create_directories(dir_ / "scenes");
            for (const auto& [name, text] : options.scenes)
                std::ofstream(dir_ / "scenes" / (name + ".yaml")) << text;
        }
        if (options.resources.empty()) {
            if (fs::exists(builtResources()))
                fs::create_directory_symlink(builtResources(), dir_ / "Resources");
        } else {
            for (const auto& [path, text] : options.resources) {
                const auto file = dir_ / "Resources" / path;
                fs::create_directories(file.parent_path());
                std::ofstream(file, std::ios::binary) << text;
            }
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
    ~HomeGame() {
        runtime_.reset();
        host_.reset();
        gametest::resetGameStatics();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    HomeGame(const HomeGame&) = delete;
    HomeGame& operator=(const HomeGame&) = delete;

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
    std::string scene() const { return runtime_->scenes().activeSceneName(); }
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

    static constexpr double kFrame = 1.0 / 60.0;

private:
    std::filesystem::path dir_;
    std::shared_ptr<gametest::TestHost> host_;
    std::unique_ptr<engine::Runtime> runtime_;
};

} // namespace hometest
