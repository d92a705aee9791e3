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
#include "home/GlavnaBiranje.h"
#include "platform/ImageCodecs.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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
    // Web requests (none when unset).
    std::shared_ptr<engine::WebClient> web;
    // The data folder; empty: one of the run's own.
    std::filesystem::path dataDir;
};

class HomeGame : public gametest::Harness {
public:
    explicit HomeGame(HomeOptions options = {}) : dir_(gametest::freshFolder("dressup-home")) {
        removeAtEnd(dir_);
        gametest::resetGameStatics();
        namespace fs = std::filesystem;
        useScenes(dir_, options.scenes);
        if (options.resources.empty()) {
            if (fs::exists(builtResources()))
                fs::create_directory_symlink(builtResources(), dir_ / "Resources");
        } else {
            for (const auto& [path, text] : options.resources)
                writeFile(dir_ / "Resources" / path, text);
        }
        Setup setup;
        setup.assetsDir = dir_;
        setup.dataDir = options.dataDir.empty() ? dir_ / "data" : options.dataDir;
        setup.web = options.web;
        setup.width = options.width;
        setup.height = options.height;
        setup.dpi = options.dpi;
        if (options.withHost)
            setup.host = platform::HostOptions{};
        setup.withImages = options.withImages;
        setup.frameSeconds = options.frameSeconds;
        if (options.withLinks) {
            links_ = std::make_shared<RecordingLinks>();
            setup.links = links_;
        }
        setup.prefs = std::move(options.prefs);
        start(std::move(setup));
    }

    RecordingLinks& links() { return *links_; }

    // Labels sent to the analytics host method, in order.
    std::vector<std::string> labels() const { return analyticsLabels(true); }
    int hostCalls(const std::string& method) const { return host().count(method); }

    // The pointer in screen pixels from the bottom-left corner.
    void press(engine::Vec2 p) {
        rt().input().press(0, p);
        frame();
    }
    void moveTo(engine::Vec2 p) {
        rt().input().move(0, p);
        frame();
    }
    void releaseAt(engine::Vec2 p) {
        rt().input().release(0, p);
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
        rt().input().pressBack();
        frame();
        rt().input().releaseBack();
        frame();
    }

    // The screen point over an object (its collider or rectangle), or of a world point.
    engine::Vec2 screenPointOf(const std::string& path) {
        auto p = engine::Physics::screenPointOf(rt(), object(path));
        if (!p)
            throw std::runtime_error("no screen point for " + path);
        return *p;
    }
    engine::Vec2 screenPointOfWorld(engine::Vec3 world) {
        return engine::Camera::main(rt())->worldToScreenPoint(world).xy();
    }

private:
    std::filesystem::path dir_;
    std::shared_ptr<RecordingLinks> links_;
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

// A test on the real home scene: open() loads "ScenaMain" with the given preferences and runs its
// first frame; g() is the game, home() its controller.
class HomeSceneTest : public ::testing::Test {
protected:
    void SetUp() override { HOME_SCENE_OR_SKIP(); }
    HomeGame& open(std::vector<std::pair<std::string, std::variant<int, std::string>>> prefs = {}) {
        game_ = std::make_unique<HomeGame>(homeOptions(std::move(prefs)));
        game_->load("ScenaMain");
        game_->frame();
        return *game_;
    }
    HomeGame& g() { return *game_; }
    game::GlavnaBiranje& home() { return g().component<game::GlavnaBiranje>("GlavnaBiranje"); }

    std::unique_ptr<HomeGame> game_;
};

} // namespace hometest
