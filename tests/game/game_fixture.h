#pragma once

// A small game runtime for the tests: the game's start-up scenes (from assets/scenes of the
// source tree) with stand-in home and play scenes, every engine and game component registered, a
// memory-only preferences store (or a real one in a fresh data folder), and either no host or an
// in-memory recording host.

#include "app/GameStart.h"
#include "core/GameSettings.h"
#include "core/LoadingScript.h"
#include "core/Splash.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "home/GlavnaBiranje.h"
#include "host/Adtools_3.h"
#include "platform/ImageCodecs.h"
#include "platform/RecordingHost.h"
#include "tests/game/static_state.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace gametest {

inline std::filesystem::path freshFolder(const std::string& prefix) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Removes a folder (a freshFolder) with everything in it when the test leaves its scope, however
// it leaves it.
struct RemovedAtEnd {
    std::filesystem::path dir;
    ~RemovedAtEnd() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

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

struct GameOptions {
    bool withHost = true;
    bool persistentPrefs = false;
    std::filesystem::path dataDir; // for persistent prefs; a fresh folder when empty
    int width = 720, height = 1280;
    std::set<std::string> deny;
    std::optional<std::filesystem::path> pickImage;
};

// What the harnesses share: a runtime with every engine and game component, the test host when
// asked for, the statics reset around it, frames of a fixed length and the folders it leaves.
class Harness {
public:
    using Prefs = std::vector<std::pair<std::string, std::variant<int, std::string>>>;

    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    engine::Runtime& rt() { return *runtime_; }
    TestHost& host() { return *host_; }
    const TestHost& host() const { return *host_; }
    bool hasHost() const { return host_ != nullptr; }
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
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& e : runtime_->log().entries())
            n += e.text == text;
        return n;
    }

    static constexpr double kFrame = 1.0 / 60.0;

protected:
    // What a runtime is started with.
    struct Setup {
        std::filesystem::path assetsDir, dataDir;
        bool persistentPrefs = false;
        int width = 720, height = 1280;
        float dpi = 320;
        std::optional<platform::HostOptions> host; // the test host, when set (its log is muted)
        bool hostClock = false;                    // the host reads the runtime's frames and time
        bool withImages = false;                   // the platform's picture decoders
        std::shared_ptr<engine::LinkOpener> links;
        std::shared_ptr<engine::CameraService> cameras;
        std::shared_ptr<engine::WebClient> web;
        std::shared_ptr<engine::RenderBackend> renderer; // null: captures are blank pictures
        Prefs prefs;                                     // stored before anything runs
        double frameSeconds = kFrame;
    };

    Harness() = default;
    ~Harness() {
        stop();
        std::error_code ec;
        for (const auto& dir : folders_)
            std::filesystem::remove_all(dir, ec);
    }

    void start(Setup setup) {
        engine::RuntimeConfig config;
        config.assetsDir = setup.assetsDir;
        config.dataDir = setup.dataDir;
        config.openPreferences = setup.persistentPrefs;
        config.seeded = true;
        config.headless = true;
        config.screen.width = setup.width;
        config.screen.height = setup.height;
        config.screen.dpi = setup.dpi;
        engine::PlatformServices platform;
        if (setup.host) {
            setup.host->log = [](engine::LogLevel, std::string_view) {};
            host_ = std::make_shared<TestHost>(*setup.host);
            platform.host = host_;
        }
        if (setup.withImages)
            platform.images = std::make_shared<platform::ImageCodecs>();
        platform.links = setup.links;
        platform.cameras = setup.cameras;
        platform.web = setup.web;
        platform.renderer = setup.renderer;
        step_ = setup.frameSeconds;
        runtime_ = std::make_unique<engine::Runtime>(config, platform);
        runtime_->log().setEcho(false);
        if (host_ && setup.hostClock)
            host_->setClock([rt = runtime_.get()] {
                return platform::HostClockReading{rt->time().frameCount(),
                                                  rt->time().timeAsDouble()};
            });
        engine::registerEngineComponents(runtime_->components());
        game::prepareGame(*runtime_);
        for (const auto& [key, value] : setup.prefs) {
            if (std::holds_alternative<int>(value))
                runtime_->prefs().setInt(key, std::get<int>(value));
            else
                runtime_->prefs().setString(key, std::get<std::string>(value));
        }
    }
    // Ends the runtime and resets the game's statics; a harness with statics of its own calls it
    // first in its destructor and resets them after.
    void stop() {
        if (!runtime_)
            return;
        runtime_.reset();
        host_.reset();
        resetGameStatics();
    }
    // A folder removed once the runtime has ended.
    void removeAtEnd(const std::filesystem::path& dir) { folders_.push_back(dir); }

    // The source tree's scenes below `dir`/scenes, or the given scene files by name.
    static void useScenes(const std::filesystem::path& dir,
                          const std::map<std::string, std::string>& scenes) {
        namespace fs = std::filesystem;
        if (scenes.empty()) {
            fs::create_directory_symlink(fs::path(DRESSUP_SOURCE_DIR) / "assets" / "scenes",
                                         dir / "scenes");
        } else {
            fs::create_directories(dir / "scenes");
            for (const auto& [name, text] : scenes)
                std::ofstream(dir / "scenes" / (name + ".yaml")) << text;
        }
    }
    // `bytes` written to `file`, its folders made.
    static void writeFile(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // The first text argument of every analytics call, in order; calls without one give "" when
    // `keepEmpty`, nothing otherwise.
    std::vector<std::string> analyticsLabels(bool keepEmpty) const {
        std::vector<std::string> out;
        if (host_)
            for (const auto& args : host_->argsOf("callFlurry"))
                if (!args.empty() || keepEmpty)
                    out.push_back(args.empty() ? "" : args.front());
        return out;
    }

private:
    double step_ = kFrame;
    std::vector<std::filesystem::path> folders_;
    std::shared_ptr<TestHost> host_;
    std::unique_ptr<engine::Runtime> runtime_;
};

class Game : public Harness {
public:
    explicit Game(GameOptions options = {}) {
        resetGameStatics();
        const bool ownsData = options.dataDir.empty();
        const auto dataDir = ownsData ? freshFolder("dressup-game") : options.dataDir;
        const auto assetsDir = makeAssets();
        removeAtEnd(assetsDir);
        if (ownsData)
            removeAtEnd(dataDir);
        Setup setup;
        setup.assetsDir = assetsDir;
        setup.dataDir = dataDir;
        setup.persistentPrefs = options.persistentPrefs;
        setup.width = options.width;
        setup.height = options.height;
        if (options.withHost) {
            platform::HostOptions h;
            h.deny = options.deny;
            h.pickImage = options.pickImage;
            setup.host = h;
            setup.hostClock = true;
        }
        start(std::move(setup));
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

    // Runs frames until the scene is `name` (or `maxFrames` pass); returns the frames run.
    // Headless frames take microseconds, so each one also gives a scene being preloaded in the
    // background a millisecond of real time (enough on a loaded machine too).
    int framesUntilScene(const std::string& name, int maxFrames = 2000) {
        int n = 0;
        while (scene() != name && n < maxFrames) {
            frame();
            ++n;
            if (scene() != name)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
};

} // namespace gametest
