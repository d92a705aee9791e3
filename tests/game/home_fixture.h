#pragma once

// Runtimes for the home scene and ui/ tests: the game's components, a memory-only preferences
// store, the recording host, and an assets folder of its own whose "scenes" are either the
// source tree's scenes or files a test writes, and whose "Resources" are either the built
// content or files a test writes.

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Preferences.h"
#include "engine/Services.h"
#include "game_fixture.h"
#include "platform/ImageCodecs.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hometest {

// A link opener that keeps what it was asked to open.
class RecordingLinks : public engine::LinkOpener {
public:
    std::vector<std::string> opened;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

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
    bool withLinks = true;
    // Pictures decode (the real codecs) unless a test does without them.
    bool withImages = true;
    // Frame length in seconds (1/64 keeps simulated time exact in binary).
    double frameSeconds = 1.0 / 60.0;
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
        if (options.withImages)
            platform.images = std::make_shared<platform::ImageCodecs>();
        step_ = options.frameSeconds;
        if (options.withLinks) {
            links_ = std::make_shared<RecordingLinks>();
            platform.links = links_;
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
    RecordingLinks& links() { return *links_; }
    engine::Preferences& prefs() { return runtime_->prefs(); }

    void load(const std::string& scene) { runtime_->scenes().loadSceneNow(scene); }
    void frame() { runtime_->frame(step_); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void seconds(double s) { frames(static_cast<int>(s / step_ + 0.5)); }
    double step() const { return step_; }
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
    // Labels sent to the analytics host method, in order.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& args : host_->argsOf("callFlurry"))
            out.push_back(args.empty() ? "" : args[0]);
        return out;
    }
    int hostCalls(const std::string& method) const { return host_->count(method); }

    // The pointer in screen pixels from the bottom-left corner.
    void press(engine::Vec2 p) {
        runtime_->input().press(0, p);
        frame();
    }
    void moveTo(engine::Vec2 p) {
        runtime_->input().move(0, p);
        frame();
    }
    void releaseAt(engine::Vec2 p) {
        runtime_->input().release(0, p);
        frame();
    }
    void tap(engine::Vec2 p) {
        press(p);
        releaseAt(p);
    }
    // A drag in `steps` frames.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps) {
        press(from);
        for (int i = 1; i <= steps; ++i)
            moveTo(engine::Vec2::lerp(from, to, static_cast<float>(i) / steps));
        releaseAt(to);
    }
    void back() {
        runtime_->input().pressBack();
        frame();
        runtime_->input().releaseBack();
        frame();
    }

    // The screen point over an object (its collider or rectangle), or of a world point.
    engine::Vec2 screenPointOf(const std::string& path) {
        auto p = engine::Physics::screenPointOf(*runtime_, object(path));
        if (!p)
            throw std::runtime_error("no screen point for " + path);
        return *p;
    }
    engine::Vec2 screenPointOfWorld(engine::Vec3 world) {
        return engine::Camera::main(*runtime_)->worldToScreenPoint(world).xy();
    }

    static constexpr double kFrame = 1.0 / 60.0;

private:
    std::filesystem::path dir_;
    double step_ = kFrame;
    std::shared_ptr<gametest::TestHost> host_;
    std::shared_ptr<RecordingLinks> links_;
    std::unique_ptr<engine::Runtime> runtime_;
};

// The real home scene with the built content; tests skip while the content is not built.
#define HOME_SCENE_OR_SKIP()                                                                       \
    do {                                                                                           \
        if (!hometest::haveBuiltResources())                                                       \
            GTEST_SKIP() << "the content has not been built (target content_assets)";              \
    } while (false)

inline HomeOptions
homeOptions(std::vector<std::pair<std::string, std::variant<int, std::string>>> prefs = {}) {
    HomeOptions o;
    o.prefs = std::move(prefs);
    return o;
}

} // namespace hometest
