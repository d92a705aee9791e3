#pragma once

// Everything of one running game: time, input, scenes, routines, the component registry, the
// engine's services and the platform's backends; and the frame loop.
//
// One frame, Runtime::frame(seconds):
//   1. time advances; input events fed since the last frame become this frame's state;
//   2. messages posted since the last frame (host answers, script `send`) are delivered;
//   3. start() of every active component that has not started yet;
//   4. the physics steps that fell due (fixed step): routines waiting for a physics step resume;
//   5. update() of every active component (tree order, over a snapshot taken at the frame start);
//   6. routines waiting for seconds, a frame or a condition resume;
//   7. lateUpdate() of every active component;
//   8. the renderer draws, requested screen captures are taken (headless runs wait until they
//      are written), audio is updated;
//   9. routines waiting for the end of the frame resume;
//  10. destroyed objects are freed and a requested scene change happens.

#include "engine/Backends.h"
#include "engine/ComponentRegistry.h"
#include "engine/Input.h"
#include "engine/Message.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class BackgroundWork;
class CameraService;
class Component;
class GameObject;
class ImageCodec;
class LinkOpener;
class Log;
class Paths;
class Preferences;
class Random;
class Resources;
class WebClient;

// How long frames took in real time (Runtime::frame from its start to its end).
struct FrameTimes {
    static constexpr double kSlowMs = 50; // a frame the player sees as a stall
    std::uint64_t frames = 0;
    double longestMs = 0;
    std::uint64_t longestFrame = 0; // its number, counted from 1
    std::uint64_t slowFrames = 0;   // frames over kSlowMs
};

struct RuntimeConfig {
    std::filesystem::path assetsDir; // holds scenes/ and Resources/
    std::filesystem::path dataDir;   // persistent data folder; empty: the XDG default
    std::uint64_t seed = 0;          // random seed when `seeded`
    bool seeded = false;
    Screen screen{};
    bool headless = false;
    bool openPreferences = true; // false: an in-memory store (tests)
};

// The platform's services; any may be null (tests, headless runs without them).
struct PlatformServices {
    std::shared_ptr<ImageCodec> images;
    std::shared_ptr<WebClient> web;
    std::shared_ptr<LinkOpener> links;
    std::shared_ptr<CameraService> cameras;
    std::shared_ptr<RenderBackend> renderer;
    std::shared_ptr<AudioBackend> audio;
    std::shared_ptr<HostBridge> host;
};

enum class FramePhase {
    Idle,
    Messages,
    Start,
    Physics,
    Update,
    Routines,
    LateUpdate,
    Draw,
    EndOfFrame,
    Cleanup
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config = {}, PlatformServices platform = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const RuntimeConfig& config() const { return config_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Screen& screen() { return config_.screen; }
    SceneManager& scenes() { return *scenes_; }
    ComponentRegistry& components() { return registry_; }
    RoutineScheduler& routines() { return *routines_; }
    PlatformServices& platform() { return platform_; }
    void setPlatform(PlatformServices platform);

    Resources& resources();
    Preferences& prefs();
    Log& log();
    Random& random();
    Paths& paths();
    std::shared_ptr<Log> sharedLog() const { return log_; }
    // The threads for work off the frame (BackgroundWork); they start with the first job.
    BackgroundWork& background() { return *background_; }
    const FrameTimes& frameTimes() const { return frameTimes_; }

    // Per-run state of any type that outlives scenes (one default-made T per Runtime, made on
    // first use, destroyed with the Runtime), e.g. the audio listener's master volume.
    template <class T> T& extension() {
        auto& slot = extensions_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Runs one frame that took `unscaledSeconds` of real time (headless: the fixed step).
    void frame(double unscaledSeconds);
    FramePhase phase() const { return phase_; }
    bool inFrame() const { return phase_ != FramePhase::Idle; }

    // Queues a message for the object at a path (or of a name), delivered before the next frame's
    // updates. Safe from any thread.
    void postMessage(std::string objectName, std::string message, MessageArg arg = {});
    // Writes the next drawn frame to a PNG file (after drawing, through the renderer). Throws
    // ServiceError at once when this run has no way to write one (no renderer, no encoder);
    // later failures are logged when the frame is drawn.
    void captureScreen(std::string path);
    // The picture the latest capture to `path` wrote, while it is still held (see
    // RenderBackend::capturedFrame); null otherwise.
    std::shared_ptr<const Image> capturedFrame(const std::string& path) const;
    // The same picture handed over to be changed (RenderBackend::takeCapturedFrame).
    std::optional<Image> takeCapturedFrame(const std::string& path);
    // The capture to `path` changed from a row down, encoded reusing the capture's own encode
    // (see RenderBackend::encodeOverCapture); empty when that cannot be done.
    std::vector<std::uint8_t> encodeOverCapture(const std::string& path, const Image& picture,
                                                int firstChangedRow) const;
    // Logs the captures that have failed since the last frame (the renderer also does so each
    // frame); for callers that wait for a capture between frames.
    std::vector<std::string> reportFailedCaptures();
    // Why the latest capture to `path` failed (a full or read-only disk, a missing folder...),
    // once that is known; nullopt while it is pending, once written, or when none was asked for.
    std::optional<std::string> captureFailure(const std::string& path) const;
    // Gives up the latest capture to `path`: a request not yet taken is dropped, and a file
    // written or still being written for it is removed (once written). Its picture is let go.
    void discardCapture(const std::string& path);

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Plays on after a quit was asked for (the random player keeps one run going).
    void cancelQuit() { quitRequested_ = false; }

    // Short for scenes().find(path).
    GameObject* find(std::string_view path) const;

    // Log lines from the engine itself ("error", "warning", "info").
    void logError(std::string_view text);
    void logWarning(std::string_view text);
    void logInfo(std::string_view text);

    // Calls a hook of a component, logging what it throws.
    template <class F> void guarded(Component& c, std::string_view hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportFailure(c, hook, e.what());
        } catch (...) {
            reportFailure(c, hook, "unknown exception");
        }
    }
    void reportFailure(Component& c, std::string_view hook, std::string_view what);

    // Tree structure or activity changed: the next frame retakes its snapshot.
    void markStructureChanged() { ++structureVersion_; }
    std::uint64_t nextObjectId() { return nextObjectId_++; }
    // Keeps a detached object until the end of the frame.
    void bury(std::unique_ptr<GameObject> object);
    void bury(std::unique_ptr<Component> component);
    void freeBuried();

private:
    struct Posted {
        std::string object, message;
        MessageArg arg;
    };
    void deliverPosted();
    void rebuildSnapshot();
    void collect(GameObject& object);
    template <class F> void forEachLive(F&& f);

    RuntimeConfig config_;
    PlatformServices platform_;
    Time time_;
    Input input_;
    ComponentRegistry registry_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<SceneManager> scenes_;
    std::shared_ptr<Log> log_;
    std::unique_ptr<Paths> paths_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Resources> resources_;

    FramePhase phase_ = FramePhase::Idle;
    bool quitRequested_ = false;
    std::uint64_t nextObjectId_ = 1;
    std::uint64_t structureVersion_ = 1, snapshotVersion_ = 0;
    std::vector<Component*> snapshot_;
    std::vector<std::unique_ptr<GameObject>> buriedObjects_;
    std::vector<std::unique_ptr<Component>> buriedComponents_;
    std::vector<std::string> captures_;
    // Captures whose request failed when the frame was drawn, by path (the latest few).
    static constexpr std::size_t kFailedCapturesKept = 8;
    std::vector<std::pair<std::string, std::string>> failedCaptures_;
    // The latest capture made without a renderer (a blank picture of the screen's size).
    std::string blankCapturePath_;
    std::shared_ptr<const Image> blankCapture_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> extensions_;
    std::mutex postedMutex_;
    std::vector<Posted> posted_;
    FrameTimes frameTimes_;
    // Last, so it goes first: jobs still running finish before anything else is torn down.
    std::unique_ptr<BackgroundWork> background_;
};

} // namespace engine
