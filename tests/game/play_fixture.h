#pragma once

// Runtimes for the play scene's tests: every game component, a memory-only preferences store,
// the recording host, pictures read by the platform's decoders, and an assets folder of its own
// whose "scenes" are the source tree's scenes or files a test writes, and whose "Resources" are
// the built content or small pictures a test asks for.

#include "dressup/ButtonManager.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "game_fixture.h"
#include "platform/ImageCodecs.h"
#include "platform/SoftwareRenderBackend.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
    std::shared_ptr<engine::CameraService> cameras;
    std::shared_ptr<engine::WebClient> web;
    std::set<std::string> deny;    // permissions the host refuses ("camera", "storage")
    std::set<std::string> failing; // host methods that throw
    bool refuseLinks = false;      // the link opener refuses every address
    // The software renderer (without texts), writing captures below the data folder.
    bool withRenderer = false;
    // A renderer of the test's own (it sees each frame as it is drawn); takes withRenderer's place.
    std::shared_ptr<engine::RenderBackend> renderer;
};

// A link opener that keeps what it was asked to open (and refuses it when told to).
class PlayLinks : public engine::LinkOpener {
public:
    std::vector<std::string> opened;
    bool refuse = false;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return !refuse;
    }
};

class PlayGame : public gametest::Harness {
public:
    explicit PlayGame(PlayOptions options = {}) : dir_(gametest::freshFolder("dressup-play")) {
        removeAtEnd(dir_);
        gametest::resetGameStatics();
        game::ButtonManager::redBrojLika = options.character;
        game::ButtonManager::komadOdece = 0;
        game::ButtonManager::hasCameraPremission = false;
        game::ButtonManager::HasReadWritePremission = false;
        namespace fs = std::filesystem;
        useScenes(dir_, options.scenes);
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
        Setup setup;
        setup.assetsDir = dir_;
        setup.dataDir = dir_ / "data";
        setup.width = options.width;
        setup.height = options.height;
        setup.dpi = options.dpi;
        setup.withImages = true;
        if (options.withHost) {
            setup.host = platform::HostOptions{};
            setup.host->deny = options.deny;
        }
        links_->refuse = options.refuseLinks;
        setup.links = links_;
        setup.prefs = std::move(options.prefs);
        setup.cameras = std::move(options.cameras);
        setup.web = std::move(options.web);
        if (options.withRenderer) {
            platform::SoftwareRenderBackend::Options render;
            render.threads = 2;
            render.dataFolder = setup.dataDir;
            renderer_ = std::make_shared<platform::SoftwareRenderBackend>(render);
            setup.renderer = renderer_;
        }
        if (options.renderer)
            setup.renderer = std::move(options.renderer);
        start(std::move(setup));
        if (hasHost())
            host().failing = options.failing;
    }
    ~PlayGame() {
        stop();
        game::ButtonManager::redBrojLika = 0;
        game::ButtonManager::komadOdece = 0;
    }

    // The analytics labels the host received, in order.
    std::vector<std::string> labels() const { return analyticsLabels(false); }
    std::shared_ptr<engine::Sprite> sprite(const std::string& path) {
        return rt().resources().loadSprite(path);
    }
    // The renderer, when the options asked for one.
    platform::SoftwareRenderBackend* renderer() const { return renderer_.get(); }
    const std::filesystem::path& dir() const { return dir_; }

    PlayLinks& links() { return *links_; }
    int hostCalls(const std::string& method) const { return host().count(method); }
    // The host methods called since call number `from`, in order.
    std::vector<std::string> methodsSince(std::size_t from) const {
        const auto all = host().methods();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }

    // The pointer in screen pixels from the bottom-left corner.
    void press(engine::Vec2 p) {
        rt().input().press(0, p);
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
    // A tap on the collider (or rectangle) of the object at `path`.
    void tapObject(const std::string& path) { tap(screenPointOf(path)); }
    void back() {
        rt().input().pressBack();
        frame();
        rt().input().releaseBack();
        frame();
    }
    engine::Vec2 screenPointOf(const std::string& path) {
        auto p = engine::Physics::screenPointOf(rt(), object(path));
        if (!p)
            throw std::runtime_error("no screen point for " + path);
        return *p;
    }

private:
    std::shared_ptr<PlayLinks> links_ = std::make_shared<PlayLinks>();

    void write(const std::string& path, const std::string& bytes) {
        writeFile(dir_ / "Resources" / path, bytes);
    }

    std::filesystem::path dir_;
    std::shared_ptr<platform::SoftwareRenderBackend> renderer_;
};

} // namespace playtest
