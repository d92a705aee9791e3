/*
 * Builds the services of one runtime in dependency order and wires them together. The link opener
 * comes before the host bridge, which is given it, and the host comes before the renderer, whose
 * ad placeholders ask it for their view. Callbacks that outlast the constructor hold the log and
 * the host weakly, but some refer to the runtime directly, so the runtime must outlive the
 * services. A shared function object links the renderer wrapper to setFrameListener(), and
 * shutdown() empties it.
 */
#include "platform/DesktopPlatform.h"

#include "engine/Log.h"
#include "engine/Paths.h"
#include "platform/CombinedCameraService.h"
#include "platform/CurlWebClient.h"
#include "platform/DesktopLinkOpener.h"
#include "platform/FontChain.h"
#include "platform/HostFactory.h"
#include "platform/ImageCodecs.h"
#include "platform/SdlAudioBackend.h"
#include "platform/ShootCameraService.h"
#include "platform/TextRasterizer.h"

#include <chrono>
#include <stdexcept>

namespace platform {

namespace {

// The renderer with a hook after each frame (the window presents it).
class ListenedRenderer final : public engine::RenderBackend {
public:
    ListenedRenderer(std::shared_ptr<SoftwareRenderBackend> inner,
                     std::shared_ptr<std::function<void(SoftwareRenderBackend&)>> listener)
        : inner_(std::move(inner)), listener_(std::move(listener)) {}
    void draw(engine::Runtime& runtime) override {
        inner_->draw(runtime);
        // The function is looked up through the shared pointer on every frame, so a listener set
        // or cleared after construction takes effect at the next draw. An empty function is
        // skipped, as calling it would throw.
        if (*listener_) {
            (*listener_)(*inner_);
        }
    }
    void captureScreen(const std::string& path) override { inner_->captureScreen(path); }
    void finishCaptures() override { inner_->finishCaptures(); }
    std::shared_ptr<const engine::Image> capturedFrame(const std::string& path) const override {
        return inner_->capturedFrame(path);
    }
    std::optional<engine::Image> takeCapturedFrame(const std::string& path) override {
        return inner_->takeCapturedFrame(path);
    }
    std::vector<std::uint8_t> encodeOverCapture(const std::string& path,
                                                const engine::Image& picture,
                                                int firstChangedRow) const override {
        return inner_->encodeOverCapture(path, picture, firstChangedRow);
    }
    std::vector<std::string> reportFailedCaptures(engine::Runtime& runtime) override {
        return inner_->reportFailedCaptures(runtime);
    }
    std::optional<std::string> captureFailure(const std::string& path) const override {
        return inner_->captureFailure(path);
    }
    void discardCapture(const std::string& path) override { inner_->discardCapture(path); }

private:
    std::shared_ptr<SoftwareRenderBackend> inner_;
    std::shared_ptr<std::function<void(SoftwareRenderBackend&)>> listener_;
};

} // namespace

DesktopPlatform::DesktopPlatform(engine::Runtime& runtime, const AppOptions& options)
    : runtime_(runtime),
      listener_(std::make_shared<std::function<void(SoftwareRenderBackend&)>>()) {
    engine::Log& log = runtime.log();
    // Services keep copies of this callback and can be held longer than the log. The weak pointer
    // neither extends the log's life nor dangles: once the log is gone, the line is dropped.
    auto logLine = [weak = std::weak_ptr<engine::Log>(runtime.sharedLog())](const std::string& l) {
        if (auto lg = weak.lock()) {
            lg->info(l);
        }
    };

    services_.images = std::make_shared<ImageCodecs>();
    services_.web = std::make_shared<CurlWebClient>();
    // Headless runs with the recording host also record the addresses let through.
    auto linkRecorder = std::make_shared<std::function<void(const std::string&)>>();
    if (options.headless) {
        // Headless runs (tests, scripts) never start the desktop's browser.
        services_.links = std::make_shared<DesktopLinkOpener>(
            [logLine, linkRecorder](const std::vector<std::string>& argv) {
                // The opener passes the program name first and the address second, so the address
                // is argv[1].
                const std::string url = argv.size() > 1 ? argv[1] : std::string();
                logLine("Headless: not opening " + url);
                // Still empty at this point; it is filled further down once the host exists, and
                // stays empty when the host is not a RecordingHost.
                if (*linkRecorder)
                    (*linkRecorder)(url);
                // Reporting success makes open() return true, so callers see the same result as
                // when a handler was started.
                return true;
            },
            logLine,
            // Headless runs play on simulated time: the interval between links is game time, so
            // a script or a random player's seed drops the same links on every run.
            [&runtime] {
                // The seconds of game time become a time point counted from the clock's epoch,
                // which is enough because the opener compares only differences. Links at 2.5 s and
                // 3.2 s are 700 ms apart, so the second is dropped.
                return std::chrono::steady_clock::time_point(
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(runtime.time().unscaledTimeAsDouble())));
            });
    } else {
        services_.links =
            std::make_shared<DesktopLinkOpener>(DesktopLinkOpener::Launcher{}, logLine);
    }
    // A camera option that does not parse is not an error here: it falls back to Auto.
    const auto camera = parseCameraChoice(options.camera);
    services_.cameras = std::make_shared<ShootCameraService>(
        std::shared_ptr<engine::CameraService>(
            makeCameraService(camera ? *camera : CameraChoice::Auto)),
        runtime.screen().width, runtime.screen().height);

    // Text.
    std::shared_ptr<TextRasterizer> text;
    // Missing fonts must not stop the game. On an exception the error is logged, text stays null,
    // and construction goes on with that null handed to the renderer below.
    try {
        text = std::make_shared<TextRasterizer>(std::make_shared<FontChain>(FontChain::discover()));
    } catch (const std::exception& e) {
        log.error(std::string("Texts will not be drawn: ") + e.what());
    }

    // Host.
    HostOptions host;
    if (!options.hostDeny.empty()) {
        host.deny = parseDenyList(options.hostDeny);
    }
    host.pickImage = options.pickImage;
    host.language = options.language;
    host.dataDir = runtime.paths().dataPath();
    host.interactive = !options.headless;
    // Frame number and game time are read from the runtime at each call, so the host follows the
    // game's clock rather than a value copied at construction.
    host.clock = [&runtime] {
        return HostClockReading{runtime.time().frameCount(), runtime.time().timeAsDouble()};
    };
    host.log = [weak = std::weak_ptr<engine::Log>(runtime.sharedLog())](engine::LogLevel l,
                                                                        std::string_view t) {
        if (auto lg = weak.lock()) {
            lg->write(l, t);
        }
    };
    // The host gets the same opener as the engine, so links from both share one lastOpened_ and
    // one interval. This has to be set before makeHostBridge receives the options.
    host.links = services_.links;
    services_.host = makeHostBridge(options.host, host);
    // The recorder is completed here because the opener had to exist before the host. It holds the
    // host weakly: the host is given the opener, whose headless launcher holds the recorder, so a
    // strong pointer could close a cycle that never frees them.
    if (auto recording = std::dynamic_pointer_cast<RecordingHost>(services_.host)) {
        *linkRecorder = [weak = std::weak_ptr<RecordingHost>(recording)](const std::string& url) {
            if (auto r = weak.lock())
                r->recordLink(url);
        };
    }

    // Drawing.
    SoftwareRenderBackend::Options render;
    render.threads = options.renderThreads;
    render.fullRedraw = options.fullRedraw;
    render.text = text;
    render.dataFolder = runtime.paths().persistentDataPath();
    // The desktop has no ad network: the ad slots stay empty (the game keeps their room as with
    // a phone's banner hidden) unless the placeholders are asked for, for layout checks.
    if (options.ads == "placeholder") {
        // The host is asked for its ad view at each call, and an expired host yields no ads
        // instead of a dangling pointer.
        render.ads = [hostPtr = std::weak_ptr<engine::HostBridge>(
                          services_.host)]() -> std::optional<AdView> {
            auto h = hostPtr.lock();
            return h ? adViewOf(h.get()) : std::nullopt;
        };
    }
    renderer_ = std::make_shared<SoftwareRenderBackend>(render);
    // The engine draws through the wrapper, which runs the listener, while renderer_ keeps the
    // bare backend for renderer() and shutdown(). Both work on the same object, so captures made
    // through one are visible through the other.
    services_.renderer = std::make_shared<ListenedRenderer>(renderer_, listener_);

    // Sound.
    if (!options.headless) {
        try {
            // If the constructor throws, sound_ and services_.audio both stay null, and that null
            // selects the silent backend below. Headless runs reach the same fallback by skipping
            // this block.
            sound_ = std::make_shared<SdlAudioBackend>();
            services_.audio = sound_;
        } catch (const std::exception& e) {
            log.warning(std::string("No sound: ") + e.what());
        }
    }
    if (!services_.audio) {
        silent_ = std::make_shared<SilentAudioBackend>();
        services_.audio = silent_;
    }
}

DesktopPlatform::~DesktopPlatform() {
    shutdown();
}

// Replaces the function inside the shared object, not the pointer, because the renderer wrapper
// holds its own copy of that pointer.
void DesktopPlatform::setFrameListener(std::function<void(SoftwareRenderBackend&)> listener) {
    *listener_ = std::move(listener);
}

// The destructor calls this again after an explicit call, so each step has to tolerate being
// repeated. Captures are finished while the runtime's services still exist, and the listener is
// dropped last so that later draws no longer call into its owner.
void DesktopPlatform::shutdown() {
    if (sound_) {
        sound_->stopAll();
    }
    if (renderer_) {
        renderer_->finishCaptures();
    }
    *listener_ = nullptr;
}

} // namespace platform
