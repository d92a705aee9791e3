#pragma once

// The web page's game: the browser's twin of DesktopApp. It keeps the data folder in the
// browser's storage (WebStorage), builds the Runtime with the web platform's services (the
// software renderer shown on the page's canvas, sound through SDL2_mixer on the browser's audio,
// the browser as host, fetch for web requests, new tabs for links, the browser's cameras), loads
// "Splash" and runs a frame on every animation frame of the browser.
//
// The page's address may carry options (all optional):
//   ?seed=N        a fixed random seed (as --seed on the desktop)
//   ?size=WxH      the game's size in pixels (default: the viewport in device pixels, upright)
//   ?lang=CODE     the language to report instead of the browser's (as --language)
//   ?scene=NAME    the first scene (as --start-scene; default "Splash")
//   ?step=1        frames run only when the page asks (dressup.step(n), at 60 frames a second
//                  of game time): scripted runs in the browser see the same frames as headless
//                  desktop runs of the same script
// The page's `dressup` object (see page/index.html) calls the functions at the end of
// WebApp.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Runtime;
}

namespace platform {

class WebCanvas;
class WebHost;
class WebStorage;
class SoftwareRenderBackend;

class WebApp {
public:
    using GameSetup = std::function<void(engine::Runtime&)>;

    explicit WebApp(GameSetup setup);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Starts loading the stored data; the game starts once it is there. Returns at once.
    void start();

    // Runs `count` frames at the fixed step and shows the last; returns the milliseconds the
    // frames took (the game's work and drawing, without showing).
    double step(int count);
    // Runs script commands (ScriptPlayer's language) at the fixed step and shows the last frame;
    // returns "" when they passed, else the failure.
    std::string runScript(const std::string& text);
    // The scene shown now, and whether the debug log has a line containing `text`.
    std::string sceneName() const;
    bool logContains(const std::string& text) const;

private:
    void begin(bool persistent);
    void animationFrame();
    void afterFrames();
    static void onAnimationFrame(void* app);

    GameSetup setup_;
    std::unique_ptr<WebStorage> storage_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<SoftwareRenderBackend> renderer_;
    std::shared_ptr<WebHost> host_;
    std::unique_ptr<WebCanvas> canvas_;
    bool stepped_ = false;
    bool ended_ = false;
    bool firstShown_ = false;
    double lastTime_ = 0;
    std::uint64_t shownFrames_ = 0;
};

} // namespace platform
