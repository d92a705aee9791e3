#pragma once

// A small game runtime for the tests: the game's start-up scenes (from assets/scenes of the
// source tree) with stand-in home and play scenes, every engine and game component registered, a
// memory-only preferences store (or a real one in a fresh data folder), and either no host or an
// in-memory recording host.

#include "core/GameSettings.h"
#include "core/GameStartup.h"
#include "core/LoadingScript.h"
#include "core/Splash.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "home/GlavnaBiranje.h"
#include "host/Adtools_3.h"
#include "platform/RecordingHost.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace gametest {

inline std::filesystem::path freshFolder(const std::string& prefix) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The recording host, refusing the methods listed in `failing` (a host that throws) and, when
// `silent`, never answering "prikaziContinue" (a host that forgets to answer).
class TestHost : public platform::RecordingHost {
public:
    explicit TestHost(platform::HostOptions options) : RecordingHost(std::move(options)) {}

    std::set<std::string> failing;
    bool silent = false;

    std::optional<engine::HostValue> call(std::string_view method,
                                          const std::vector<engine::HostValue>& args) override {
        calls.push_back({std::string(method), args});
        if (failing.count(std::string(method)))
            throw engine::ServiceError("test host refuses " + std::string(method));
        if (silent && method == "prikaziContinue")
            return std::nullopt;
        return RecordingHost::call(method, args);
    }

    struct Call {
        std::string method;
        std::vector<engine::HostValue> args;
    };
    std::vector<Call> calls;

    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            out.push_back(c.method);
        return out;
    }
    int count(const std::string& method) const {
        int n = 0;
        for (const auto& c : calls)
            n += c.method == method;
        return n;
    }
    // Text arguments of every call of `method`.
    std::vector<std::vector<std::string>> argsOf(const std::string& method) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& c : calls) {
            if (c.method != method)
                continue;
            std::vector<std::string> texts;
            for (const auto& a : c.args)
                texts.push_back(std::holds_alternative<std::string>(a) ? std::get<std::string>(a)
                                                                       : "<not text>");
            out.push_back(texts);
        }
        return out;
    }
};

inline void resetGameStatics() {
    game::Splash::NextLevel.clear();
    game::LoadingScript::NextLevel.clear();
    game::GlavnaBiranje::loadingScene.reset();
    game::GlavnaBiranje::jednomKliknutoMoreGames = false;
    game::Adtools_3::hasCameraPremission = false;
    game::Adtools_3::hasReadGalleryPremission = false;
}

struct GameOptions {
    bool withHost = true;
    bool persistentPrefs = false;
    std::filesystem::path dataDir; // for persistent prefs; a fresh folder when empty
    int width = 720, height = 1280;
    std::set<std::string> deny;
    std::optional<std::filesystem::path> pickImage;
};

class Game {
public:
    explicit Game(GameOptions options = {}) {
        resetGameStatics();
        ownsData_ = options.dataDir.empty();
        dataDir_ = ownsData_ ? freshFolder("dressup-game") : options.dataDir;
        assetsDir_ = makeAssets();
        engine::RuntimeConfig config;
        config.assetsDir = assetsDir_;
        config.dataDir = dataDir_;
        config.openPreferences = options.persistentPrefs;
        config.seeded = true;
        config.headless = true;
        config.screen.width = options.width;
        config.screen.height = options.height;
        engine::PlatformServices platform;
        if (options.withHost) {
            platform::HostOptions h;
            h.deny = options.deny;
            h.pickImage = options.pickImage;
            h.log = [](engine::LogLevel, std::string_view) {};
            host_ = std::make_shared<TestHost>(h);
            platform.host = host_;
        }
        runtime_ = std::make_unique<engine::Runtime>(config, platform);
        runtime_->log().setEcho(false);
        if (host_)
            host_->setClock([rt = runtime_.get()] {
                return platform::HostClockReading{rt->time().frameCount(),
                                                  rt->time().timeAsDouble()};
            });
        engine::registerEngineComponents(runtime_->components());
        game::prepareGame(*runtime_);
    }
    ~Game() {
        runtime_.reset();
        host_.reset();
        resetGameStatics();
        std::error_code ec;
        std::filesystem::remove_all(assetsDir_, ec);
        if (ownsData_)
            std::filesystem::remove_all(dataDir_, ec);
    }

    // The start-up scenes as shipped, with stand-ins for the home and play scenes (which have
    // tests of their own), so these tests see only the scene flow.
    static std::filesystem::path makeAssets() {
        const std::filesystem::path source = std::filesystem::path(DRESSUP_SOURCE_DIR) / "assets";
        const std::filesystem::path dir = freshFolder("dressup-game-assets");
        std::filesystem::create_directories(dir / "scenes");
        for (const char* scene : {"Splash", "Loading", "SplashLoader", "HomeWork"})
            std::filesystem::copy_file(source / "scenes" / (std::string(scene) + ".yaml"),
                                       dir / "scenes" / (std::string(scene) + ".yaml"));
        for (const char* scene : {"ScenaMain", "ScenaPlay"})
            std::ofstream(dir / "scenes" / (std::string(scene) + ".yaml"))
                << "objects:\n  - name: Adtools\n    components: [{type: Adtools_3}]\n"
                << "  - name: Title\n    components: [{type: UIText, text: " << scene << "}]\n";
        std::filesystem::copy_file(source / "settings.yaml", dir / "settings.yaml");
        return dir;
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Runtime& rt() { return *runtime_; }
    TestHost& host() { return *host_; }
    bool hasHost() const { return host_ != nullptr; }

    void load(const std::string& scene) { runtime_->scenes().loadSceneNow(scene); }
    void frame() { runtime_->frame(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Runs frames until the scene is `name` (or `maxFrames` pass); returns the frames run.
    // Headless frames take microseconds, so each one also gives a scene being preloaded in the
    // background a moment of real time.
    int framesUntilScene(const std::string& name, int maxFrames = 2000) {
        int n = 0;
        while (scene() != name && n < maxFrames) {
            frame();
            ++n;
            if (scene() != name)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return n;
    }
    // Waits (real time, no frames) until a preload has been read; false after 10 seconds.
    template <class P> static bool waitUntilRead(const P& preload) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (preload->progress() < 0.9f && preload->error().empty()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return preload->error().empty();
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    std::string scene() const { return runtime_->scenes().activeSceneName(); }
    double time() const { return runtime_->time().timeAsDouble(); }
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
    std::filesystem::path assetsDir_, dataDir_;
    bool ownsData_ = true;
    std::shared_ptr<TestHost> host_;
    std::unique_ptr<engine::Runtime> runtime_;
};

} // namespace gametest
