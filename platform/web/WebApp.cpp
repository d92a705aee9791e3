/*
 * Starts the game once the stored data has arrived, then drives it frame by frame and passes
 * changed pixels to the page's canvas. start() waits for the storage's answer and calls begin(),
 * which reads the page's options, builds the runtime with its services, loads the first scene and
 * registers the browser's main loop. Frames then come from animationFrame(), step() or
 * runScript(), and whichever ran them goes on to afterFrames(), which shows the picture, flushes
 * the storage and ends the game when it has asked to quit. runtime_ is null until begin() makes
 * it, so step(), runScript(), sceneName() and logContains() check it first.
 */
#include "platform/web/WebApp.h"

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/ScriptPlayer.h"
#include "platform/FontChain.h"
#include "platform/ImageCodecs.h"
#include "platform/Letterbox.h"
#include "platform/SdlAudioBackend.h"
#include "platform/ShootCameraService.h"
#include "platform/SilentAudioBackend.h"
#include "platform/SoftwareRenderBackend.h"
#include "platform/TextRasterizer.h"
#include "platform/web/FetchWebClient.h"
#include "platform/web/WebCameraService.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebHost.h"
#include "platform/web/WebLinkOpener.h"
#include "platform/web/WebStorage.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <optional>
#include <sstream>

namespace platform {

namespace {

constexpr const char* kAssets = "/assets";      // packed with the page (dressup.data)
constexpr const char* kDataFolder = "/dressup"; // kept in IndexedDB
constexpr double kStep = 1.0 / 60.0;            // stepped frames, as the desktop's scripts
// Bounds only the size taken from the viewport; a size given in the address has sizeOption()'s
// limits instead.
constexpr int kMaxSide = 1600;                  // the drawn frame's longer side at most
constexpr const char* kStartScene = "Splash";

// clang-format off
EM_JS(char*, web_query, (const char* nameText), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(nameText));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});
// Leaves the app's address on Module, where page scripts can find the first argument that the
// exported functions below expect.
EM_JS(void, web_register_app, (void* app), { Module.dressupApp = app; });
// performance.now() counts from the start of the page's navigation, so the figure includes
// download and start-up, not just the game's own work.
EM_JS(double, web_since_navigation, (), { return performance.now(); });
// The time is stored as well as announced, so a script that looks after the event still finds it.
EM_JS(void, web_first_frame, (double ms), {
    Module.dressupFirstFrameMs = ms;
    if (Module.onFirstFrame) Module.onFirstFrame(ms);
});
// Uses the hook emscripten itself calls when a program aborts, so one handler in the page can show
// both kinds of failure.
EM_JS(void, web_failed, (const char* whyText), {
    if (Module.onAbort) Module.onAbort(UTF8ToString(whyText));
});
EM_JS(void, web_ended, (), { if (Module.onGameEnded) Module.onGameEnded(); });
// clang-format on

std::optional<std::string> query(const char* name) {
    // Null means the address lacks the option. An option that is there but empty comes back as an
    // empty string: "?seed=" reaches number(), fails there and gives a warning.
    char* text = web_query(name);
    if (!text) {
        return std::nullopt;
    }
    std::string out = text;
    // The script side allocated this copy with _malloc on the same heap, so it is freed here once
    // the string holds the text.
    std::free(text);
    return out;
}

// Accepts a text only when the whole of it is one number that fits T. "12px" stops early at "p",
// "" has no digits, and "-1" fails for an unsigned T; each gives nullopt.
template <class T> std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first "x": "720x1280" gives 720 and 1280, while "720x1280x2" leaves "1280x2" for
// the height, which number() refuses. Both sides must lie within 16 to 4096.
std::optional<std::pair<int, int>> sizeOption(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto w = number<int>(std::string_view(text).substr(0, x));
    const auto h = number<int>(std::string_view(text).substr(x + 1));
    if (!w || !h || *w < 16 || *h < 16 || *w > 4096 || *h > 4096) {
        return std::nullopt;
    }
    return std::pair{*w, *h};
}

} // namespace

// Only prepares the storage object; loading begins in start().
WebApp::WebApp(GameSetup setup)
    : setup_(std::move(setup)), storage_(std::make_unique<WebStorage>(kDataFolder)) {}

// Defined here because the header only forward-declares the classes the unique_ptr members own,
// and deleting them needs the full types.
WebApp::~WebApp() = default;

// The app is registered before loading begins, so the page can reach it while the data is still on
// its way. The callback keeps a plain this, so the app must outlive the load.
void WebApp::start() {
    web_register_app(this);
    storage_->load([this](bool persistent) {
        try {
            begin(persistent);
        } catch (const std::exception& e) {
            // Nothing to play without a runtime; the page says why.
            const std::string why = std::string("The game could not start: ") + e.what();
            // The runtime's log may not exist yet at this point, so the reason goes to the error
            // output and to the page.
            std::fprintf(stderr, "%s\n", why.c_str());
            web_failed(why.c_str());
        }
    });
}

// The order matters: options that shape the RuntimeConfig come first, services are set before the
// game's setup and the first scene, and the main loop is registered last, so no animation frame
// meets a half-built app.
void WebApp::begin(bool persistent) {
    engine::RuntimeConfig config;
    config.assetsDir = kAssets;
    config.dataDir = kDataFolder;
    // The log belongs to the runtime, which is not built yet, so complaints about the options wait
    // here until it is.
    std::vector<std::string> warnings;
    auto [width, height] = WebCanvas::gameSizeForViewport(kMaxSide);
    if (auto size = query("size")) {
        if (auto parsed = sizeOption(*size)) {
            const GameSize played = supportedGameSize(parsed->first, parsed->second);
            std::tie(width, height) = std::pair{played.width, played.height};
        } else {
            warnings.push_back("Page: size '" + *size + "' is not WxH (16 to 4096 each)");
        }
    }
    config.screen.width = width;
    config.screen.height = height;
    if (auto seed = query("seed")) {
        if (auto value = number<std::uint64_t>(*seed)) {
            // The flag is kept apart from the number, so "?seed=0" counts as a seed given and the
            // start line ends in ", seed 0".
            config.seed = *value;
            config.seeded = true;
        } else {
            warnings.push_back("Page: seed '" + *seed + "' is no whole number");
        }
    }
    stepped_ = query("step").value_or("0") == "1";

    runtime_ = std::make_unique<engine::Runtime>(config);
    engine::Runtime& runtime = *runtime_;
    engine::registerEngineComponents(runtime.components());
    engine::Log& log = runtime.log();
    // storage_ is declared before runtime_ and so is destroyed after it. The weak pointer lets the
    // storage report without keeping the log alive, and its messages are dropped once the log is
    // gone.
    storage_->setLog([weak = std::weak_ptr<engine::Log>(runtime.sharedLog())](
                         engine::LogLevel level, std::string_view text) {
        if (auto lg = weak.lock()) {
            lg->write(level, text);
        }
    });
    for (const auto& w : warnings) {
        log.warning(w);
    }
    if (!persistent) {
        log.warning("Storage: the browser keeps no data for this page; settings and photos last "
                    "only for this visit");
    }
    auto logLine = [weak = std::weak_ptr<engine::Log>(runtime.sharedLog())](const std::string& l) {
        if (auto lg = weak.lock()) {
            lg->info(l);
        }
    };

    engine::PlatformServices services;
    services.images = std::make_shared<ImageCodecs>();
    services.web = std::make_shared<FetchWebClient>();
    services.links = std::make_shared<WebLinkOpener>(logLine);
    services.cameras = std::make_shared<ShootCameraService>(
        std::make_shared<WebCameraService>(width, height), width, height);

    HostOptions host;
    host.language = query("lang");
    host.dataDir = runtime.paths().dataPath();
    host.interactive = true;
    // Captures the runtime by reference, unlike the log callbacks, so the clock may be asked only
    // while the runtime lives.
    host.clock = [&runtime] {
        return HostClockReading{runtime.time().frameCount(), runtime.time().timeAsDouble()};
    };
    host.log = [weak = std::weak_ptr<engine::Log>(runtime.sharedLog())](engine::LogLevel l,
                                                                        std::string_view t) {
        if (auto lg = weak.lock()) {
            lg->write(l, t);
        }
    };
    host.links = services.links;
    host_ = std::make_shared<WebHost>(host);
    services.host = host_;

    std::shared_ptr<TextRasterizer> text;
    try {
        text = std::make_shared<TextRasterizer>(std::make_shared<FontChain>(FontChain::discover()));
    } catch (const std::exception& e) {
        // Not fatal: text stays null, the renderer is built with that, and the game goes on
        // without drawn texts.
        log.error(std::string("Texts will not be drawn: ") + e.what());
    }
    SoftwareRenderBackend::Options render;
    render.threads = 1;                                         // the page has one thread
    render.fullRedraw = query("redraw").value_or("") == "full"; // for comparisons, as the desktop's
    render.text = text;
    render.dataFolder = runtime.paths().persistentDataPath();
    // No ad network in the browser: the ad slots stay empty unless ?ads=placeholder asks for
    // the marked boxes (layout checks).
    if (query("ads").value_or("") == "placeholder") {
        // The renderer reaches the host only weakly; once the host is gone the answer is nullopt.
        render.ads = [weak = std::weak_ptr<WebHost>(host_)]() -> std::optional<AdView> {
            auto h = weak.lock();
            return h ? std::optional<AdView>(h->adView()) : std::nullopt;
        };
    }
    renderer_ = std::make_shared<SoftwareRenderBackend>(render);
    services.renderer = renderer_;
    try {
        services.audio = std::make_shared<SdlAudioBackend>();
    } catch (const std::exception& e) {
        log.warning(std::string("No sound: ") + e.what());
        services.audio = std::make_shared<SilentAudioBackend>();
    }

    // Set before setup_ runs, so the game's own setup already finds the services in place.
    runtime.setPlatform(services);
    if (setup_) {
        setup_(runtime);
    }
    std::ostringstream line;
    line << "Web: " << width << "x" << height << (stepped_ ? ", stepped frames" : "")
         << (config.seeded ? ", seed " + std::to_string(config.seed) : std::string());
    log.info(line.str());

    // Made after the runtime, whose input it refers to, and before any frame, because
    // afterFrames() presents through it.
    canvas_ = std::make_unique<WebCanvas>(runtime.input(), width, height);
    std::string first = query("scene").value_or(kStartScene);
    if (!runtime.scenes().sceneExists(first)) {
        log.warning("Page: no scene named '" + first + "'; starting with " + kStartScene);
        first = kStartScene;
    }
    try {
        runtime.scenes().loadSceneNow(first);
    } catch (const std::exception& e) {
        // Returning here leaves the main loop unregistered, but the runtime stays, so the page can
        // still search the log for the reason.
        log.error("Cannot load the scene '" + first + "': " + e.what());
        return;
    }
    // Taken right before the loop starts; otherwise the first frame would count the loading time
    // as game time.
    lastTime_ = emscripten_get_now();
    // A rate of 0 ties the loop to the browser's animation frames. The final false makes the call
    // return normally instead of unwinding the stack by a thrown exception, which would go through
    // the storage callback and its caller.
    emscripten_set_main_loop_arg(&WebApp::onAnimationFrame, this, 0, false);
}

void WebApp::onAnimationFrame(void* app) {
    static_cast<WebApp*>(app)->animationFrame();
}

void WebApp::animationFrame() {
    const double now = emscripten_get_now();
    // Limits a frame to a tenth of a second: after 5 seconds in a hidden tab the game advances by
    // 0.1, not 5. A clock that steps back gives 0.
    const double seconds = std::clamp((now - lastTime_) / 1000.0, 0.0, 0.1);
    lastTime_ = now;
    if (stepped_ || ended_) {
        return;
    }
    runtime_->frame(seconds);
    afterFrames();
}

// Also usable without "?step=1"; the frames then come on top of the browser's own. A quit request
// ends the loop early, and a count of 0 or less runs no frame but still goes through
// afterFrames().
double WebApp::step(int count) {
    if (!runtime_ || ended_) {
        return 0;
    }
    const double start = emscripten_get_now();
    for (int i = 0; i < count && !runtime_->quitRequested(); ++i) {
        runtime_->frame(kStep);
    }
    const double spent = emscripten_get_now() - start;
    afterFrames();
    return spent;
}

// Compares the renderer's frame counter with the last one handled, so step(60) leads to at most
// one canvas update, whose changed area has to span all those frames.
void WebApp::afterFrames() {
    if (renderer_->framesDrawn() != shownFrames_) {
        shownFrames_ = renderer_->framesDrawn();
        // Only what changed is shown again, and nothing when nothing did: a still screen costs
        // the page no copy and no canvas update.
        const SoftwareRasterizer::Area changed = renderer_->takeChangedSinceAsked();
        if (!firstShown_ || !changed.empty()) {
            canvas_->present(renderer_->shownFrame(),
                             firstShown_ ? changed
                                         : SoftwareRasterizer::Area{0, 0, renderer_->frame().width,
                                                                    renderer_->frame().height});
        }
        if (!firstShown_) {
            firstShown_ = true;
            const double ms = web_since_navigation();
            std::ostringstream line;
            line.precision(1);
            line << std::fixed << "First frame drawn " << ms << " ms after the page opened";
            runtime_->log().info(line.str());
            web_first_frame(ms);
        }
    }
    storage_->flushIfChanged();
    if (runtime_->quitRequested() && !ended_) {
        // Set before the clean-up so that a later runScript(), which also ends up here, does not
        // repeat it.
        ended_ = true;
        runtime_->log().info("Quitting");
        // Captures are finished before the last flush, so anything they leave in the data folder
        // is still stored, and the storage is released only after that flush.
        renderer_->finishCaptures();
        storage_->flushIfChanged();
        storage_->release();
        emscripten_cancel_main_loop();
        web_ended();
    }
}

// The player advances the runtime itself, so the picture is shown once, after the whole script.
// Failures come back as text, not as exceptions from here.
std::string WebApp::runScript(const std::string& text) {
    if (!runtime_) {
        return "the game has not started";
    }
    engine::ScriptPlayer player(*runtime_, kStep);
    const engine::ScriptResult result = player.runText(text);
    afterFrames();
    return result.ok ? std::string() : result.message;
}

std::string WebApp::sceneName() const {
    return runtime_ ? runtime_->scenes().activeSceneName() : std::string();
}

bool WebApp::logContains(const std::string& text) const {
    return runtime_ && runtime_->log().contains(text);
}

} // namespace platform

// The page's `dressup` object calls these (see page/index.html).
extern "C" {
// KEEPALIVE keeps the function in the build although no C++ code calls it. app is used unchecked
// and must be the registered, living object.
EMSCRIPTEN_KEEPALIVE double dressup_web_step(platform::WebApp* app, int count) {
    return app->step(count);
}
// A copy the page frees.
EMSCRIPTEN_KEEPALIVE char* dressup_web_scene(platform::WebApp* app) {
    // sceneName() returns a temporary string, so its characters must be copied before this
    // function ends.
    return strdup(app->sceneName().c_str());
}
// Runs script commands in the page (expectations, messages); "" when they passed, else the
// failure (a copy the page frees).
EMSCRIPTEN_KEEPALIVE char* dressup_web_run(platform::WebApp* app, const char* text) {
    return strdup(app->runScript(text ? text : "").c_str());
}
// A null text is searched for as an empty one.
EMSCRIPTEN_KEEPALIVE int dressup_web_log_contains(platform::WebApp* app, const char* text) {
    return app->logContains(text ? text : "") ? 1 : 0;
}
}
