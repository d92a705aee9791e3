/*
 * Drives the game one frame at a time and owns the services that components reach through it. Each
 * frame delivers queued messages, walks a snapshot of the live components for their hooks, resumes
 * routines between those walks, then draws, takes captures and updates audio. Work that would
 * disturb a frame in progress is queued instead: posted messages wait under a mutex, captures wait
 * for the draw, and destroyed objects stay buried until cleanup. That delay keeps the raw
 * component pointers in the snapshot valid while hooks run.
 */
#include "engine/Runtime.h"

#include "engine/AtomicFile.h"
#include "engine/BackgroundWork.h"
#include "engine/CameraTexture.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Services.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace engine {

// The order of the steps matters: the scene folder, the preferences file and the resource store
// are all derived from paths_, so the configured directories are applied first and setPlatform()
// comes last.
Runtime::Runtime(RuntimeConfig config, PlatformServices platform)
    : config_(std::move(config)), log_(std::make_shared<Log>()),
      background_(std::make_unique<BackgroundWork>()) {
    routines_ = std::make_unique<RoutineScheduler>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
    paths_ = std::make_unique<Paths>();
    if (!config_.assetsDir.empty())
        paths_->setAssetsPath(config_.assetsDir);
    if (!config_.dataDir.empty())
        paths_->setPersistentDataPath(config_.dataDir);
    scenes_->setSceneFolder(paths_->assetsPath() / "scenes");
    random_ = std::make_unique<Random>(
        config_.seeded ? Random(static_cast<std::uint32_t>(config_.seed)) : Random::fromEntropy());
    if (config_.openPreferences)
        prefs_ = std::make_unique<Preferences>(paths_->persistentDataPath() / "preferences.sqlite3",
                                               log_);
    else
        prefs_ = std::make_unique<Preferences>(Preferences::inMemory(log_));
    setPlatform(std::move(platform));
}

Runtime::~Runtime() {
    // The host may answer from its own thread: it must not reach a runtime that is going.
    if (platform_.host)
        platform_.host->setSink({});
    // Objects first (their onDestroy hooks may still use the services), then routines.
    try {
        // A destructor must not let an exception out, as that would end the program, so whatever
        // shutdown throws is dropped and the teardown below still runs.
        scenes_->shutdown();
    } catch (...) {
    }
    freeBuried();
    routines_->clear();
    buriedComponents_.clear();
    buriedObjects_.clear();
    // Reset by hand so that the scene manager goes while the other members still exist; they are
    // destroyed only after this body.
    scenes_.reset();
}

// Can be called again to swap services. The resource store takes its image codec at construction,
// so it is rebuilt here, and references obtained earlier from resources() are then dangling.
void Runtime::setPlatform(PlatformServices platform) {
    // A host that is being replaced must stop calling into this runtime. When the same host is
    // passed again, its sink is simply set anew below.
    if (platform_.host && platform_.host != platform.host)
        platform_.host->setSink({});
    platform_ = std::move(platform);
    resources_ = std::make_unique<Resources>(paths_->resourcesPath(), platform_.images, log_);
    if (platform_.host)
        platform_.host->setSink([this](std::string object, std::string message, std::string arg) {
            // Only queues the message, so the host may call the sink from its own thread while
            // game code runs on the main one.
            postMessage(std::move(object), std::move(message), MessageArg(std::move(arg)));
        });
}

Resources& Runtime::resources() {
    return *resources_;
}
Preferences& Runtime::prefs() {
    return *prefs_;
}
Log& Runtime::log() {
    return *log_;
}
Random& Runtime::random() {
    return *random_;
}
Paths& Runtime::paths() {
    return *paths_;
}

void Runtime::logError(std::string_view text) {
    log_->error(text);
}
void Runtime::logWarning(std::string_view text) {
    log_->warning(text);
}
void Runtime::logInfo(std::string_view text) {
    log_->info(text);
}

void Runtime::reportFailure(Component& c, std::string_view hook, std::string_view what) {
    // A destroyed component is not asked for its object; the log then reads like "Blink.update on
    // '(destroyed)' failed: ...".
    std::string where = c.isDestroyed() ? std::string("(destroyed)") : c.gameObject().path();
    log_->error(std::string(c.typeName()) + "." + std::string(hook) + " on '" + where +
                "' failed: " + std::string(what));
}

GameObject* Runtime::find(std::string_view path) const {
    return scenes_->find(path);
}

void Runtime::postMessage(std::string objectName, std::string message, MessageArg arg) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back({std::move(objectName), std::move(message), std::move(arg)});
}

// Only queues the request. Asked for in update(), the picture is taken after the same frame's
// draw; asked for in the end-of-frame routine pass, it waits for the next frame.
void Runtime::captureScreen(std::string path) {
    if (!platform_.renderer && !platform_.images)
        throw ServiceError("Screen capture to " + path + ": no renderer and no encoder");
    captures_.push_back(std::move(path));
}

std::shared_ptr<const Image> Runtime::capturedFrame(const std::string& path) const {
    if (platform_.renderer)
        return platform_.renderer->capturedFrame(path);
    // Without a renderer only the latest blank picture is kept, so an earlier path gives nullptr.
    return path == blankCapturePath_ ? blankCapture_ : nullptr;
}

std::optional<Image> Runtime::takeCapturedFrame(const std::string& path) {
    if (platform_.renderer)
        return platform_.renderer->takeCapturedFrame(path);
    if (path == blankCapturePath_ && blankCapture_)
        return *blankCapture_;
    return std::nullopt;
}

std::vector<std::uint8_t> Runtime::encodeOverCapture(const std::string& path, const Image& picture,
                                                     int firstChangedRow) const {
    if (platform_.renderer)
        return platform_.renderer->encodeOverCapture(path, picture, firstChangedRow);
    return {};
}

std::vector<std::string> Runtime::reportFailedCaptures() {
    return platform_.renderer ? platform_.renderer->reportFailedCaptures(*this)
                              : std::vector<std::string>{};
}

std::optional<std::string> Runtime::captureFailure(const std::string& path) const {
    if (std::find(captures_.begin(), captures_.end(), path) != captures_.end())
        return std::nullopt; // asked for again, not yet taken
    for (auto it = failedCaptures_.rbegin(); it != failedCaptures_.rend(); ++it)
        if (it->first == path)
            return it->second;
    // Failures thrown while a capture was being taken are in failedCaptures_; the renderer is
    // asked last, for those it recorded itself.
    if (platform_.renderer)
        return platform_.renderer->captureFailure(path);
    return std::nullopt;
}

void Runtime::discardCapture(const std::string& path) {
    std::erase(captures_, path);
    std::erase_if(failedCaptures_, [&](const auto& f) { return f.first == path; });
    if (platform_.renderer) {
        platform_.renderer->discardCapture(path);
        return;
    }
    if (path == blankCapturePath_) {
        std::filesystem::path file = path;
        if (file.is_relative())
            file = paths_->persistentDataPath() / file;
        // With an error code, a file that is missing or cannot be removed raises no exception, and
        // the capture is forgotten regardless.
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec))
            std::filesystem::remove(file, ec);
        blankCapturePath_.clear();
        blankCapture_.reset();
    }
}

void Runtime::bury(std::unique_ptr<GameObject> object) {
    buriedObjects_.push_back(std::move(object));
}
void Runtime::bury(std::unique_ptr<Component> component) {
    buriedComponents_.push_back(std::move(component));
}

void Runtime::freeBuried() {
    // Freeing may run destructors that bury more; loop until nothing is left.
    while (!buriedObjects_.empty() || !buriedComponents_.empty()) {
        // The lists are moved to locals because a destructor may call bury(), which must not grow
        // a vector that is being cleared.
        auto objects = std::move(buriedObjects_);
        auto components = std::move(buriedComponents_);
        buriedObjects_.clear();
        buriedComponents_.clear();
        // Components go before objects, since a component's object may be buried in the same round
        // and should outlive it.
        components.clear();
        objects.clear();
    }
}

void Runtime::deliverPosted() {
    std::vector<Posted> batch;
    {
        // The lock covers just the swap. Delivery runs without it, so a receiver can call
        // postMessage() itself.
        std::lock_guard lock(postedMutex_);
        batch.swap(posted_);
    }
    // Messages posted while these are delivered wait for the next frame.
    for (Posted& p : batch) {
        GameObject* target = scenes_->findByName(p.object, false);
        if (!target)
            target = scenes_->findByName(p.object, true);
        if (!target) {
            log_->warning("Message '" + p.message + "' for '" + p.object + "': no such object");
            continue;
        }
        target->sendMessage(p.message, p.arg, true);
    }
}

// Appends an object's components before those of its children. An inactive object cuts off its
// whole subtree, while disabled components are still collected and are filtered at each walk.
void Runtime::collect(GameObject& object) {
    if (!object.activeInHierarchy() || object.isDestroyed())
        return;
    for (const auto& c : object.components_)
        snapshot_.push_back(c.get());
    for (const auto& child : object.children_)
        collect(*child);
}

void Runtime::rebuildSnapshot() {
    // Relies on structureVersion_ changing with every change to the tree; an unchanged version
    // reuses the last snapshot.
    if (snapshotVersion_ == structureVersion_)
        return;
    snapshot_.clear();
    if (Scene* s = scenes_->activeScene())
        for (const auto& r : s->roots_)
            collect(*r);
    for (const auto& r : scenes_->survivors().roots_)
        collect(*r);
    snapshotVersion_ = structureVersion_;
}

template <class F> void Runtime::forEachLive(F&& f) {
    // The snapshot may be retaken by a later frame only; components destroyed meanwhile stay
    // allocated until the frame's end and are skipped by their flags.
    const std::vector<Component*> walk = snapshot_;
    for (Component* c : walk)
        if (c->enabled_ && !c->destroyed_ && c->object_->activeInHierarchy())
            f(*c);
}

void Runtime::frame(double unscaledSeconds) {
    const auto started = std::chrono::steady_clock::now();
    phase_ = FramePhase::Messages;
    const int physicsSteps = time_.beginFrame(unscaledSeconds);
    input_.beginFrame();
    deliverPosted();

    // Taken after the messages, so components they add can start in this frame. Those added by a
    // later hook are not in the snapshot and wait for the next frame.
    rebuildSnapshot();
    phase_ = FramePhase::Start;
    forEachLive([this](Component& c) {
        if (!c.started_) {
            // Set before the call, so a start() that fails is not tried again; the component still
            // gets its updates.
            c.started_ = true;
            guarded(c, "start", [&c] { c.start(); });
        }
    });

    phase_ = FramePhase::Physics;
    // With two steps due, a routine that awaits physicsStep() twice in a row can pass both waits
    // in this frame; with none due, it keeps waiting.
    for (int i = 0; i < physicsSteps; ++i)
        routines_->runPhysicsPass();

    phase_ = FramePhase::Update;
    forEachLive([this](Component& c) {
        // A component enabled after the start phase is in the walk but not started, so it is
        // skipped until the next frame starts it.
        if (c.started_)
            guarded(c, "update", [&c] { c.update(); });
    });

    phase_ = FramePhase::Routines;
    routines_->runFramePass();

    phase_ = FramePhase::LateUpdate;
    forEachLive([this](Component& c) {
        if (c.started_)
            guarded(c, "lateUpdate", [&c] { c.lateUpdate(); });
    });

    phase_ = FramePhase::Draw;
    CameraTexture::refreshAll(*this);
    if (platform_.renderer) {
        try {
            platform_.renderer->draw(*this);
        } catch (const std::exception& e) {
            log_->error(std::string("Drawing failed: ") + e.what());
        }
    }
    const bool captured = !captures_.empty();
    // The list is emptied before the loop, so a capture requested meanwhile is kept for the next
    // frame.
    for (const std::string& path : std::exchange(captures_, {})) {
        // A new attempt clears the old failure of its path, so captureFailure() speaks of the
        // latest attempt only.
        std::erase_if(failedCaptures_, [&](const auto& f) { return f.first == path; });
        const auto failed = [&](std::string why) {
            log_->error("Screen capture to " + path + " failed: " + why);
            failedCaptures_.emplace_back(path, std::move(why));
            if (failedCaptures_.size() > kFailedCapturesKept)
                failedCaptures_.erase(failedCaptures_.begin());
        };
        try {
            if (platform_.renderer) {
                platform_.renderer->captureScreen(path);
            } else if (platform_.images) {
                // No renderer (headless without one): a blank picture of the screen's size.
                auto blank =
                    std::make_shared<const Image>(config_.screen.width, config_.screen.height);
                const auto png = platform_.images->encodePng(*blank);
                // Relative paths lie below the persistent data folder, as the renderer takes them.
                std::filesystem::path file = path;
                if (file.is_relative())
                    file = paths_->persistentDataPath() / file;
                std::filesystem::create_directories(file.parent_path());
                writeFileAtomically(file, png);
                // Recorded only once the file is written; if encoding or writing throws, the
                // previous blank capture stays in place.
                blankCapturePath_ = path;
                blankCapture_ = std::move(blank);
            } else {
                failed("no renderer and no encoder");
            }
        } catch (const std::exception& e) {
            failed(e.what());
        }
    }
    // Headless runs keep simulated time in step with the pictures: a capture's file is there
    // when its frame ends, however long the writer takes in real time.
    if (captured && config_.headless && platform_.renderer) {
        try {
            platform_.renderer->finishCaptures();
        } catch (const std::exception& e) {
            log_->error(std::string("Screen capture failed: ") + e.what());
        }
    }
    if (platform_.audio) {
        try {
            platform_.audio->update(*this);
        } catch (const std::exception& e) {
            log_->error(std::string("Audio failed: ") + e.what());
        }
    }

    phase_ = FramePhase::EndOfFrame;
    routines_->runEndOfFramePass();

    phase_ = FramePhase::Cleanup;
    // Scene changes are applied here, when no hook or routine of this frame is still running, and
    // before freeBuried() so that objects they bury are freed in the same frame.
    scenes_->applyPendingChanges();
    freeBuried();
    scenes_->freeRetired();
    phase_ = FramePhase::Idle;

    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    // Counted first, so longestFrame is numbered from 1: if the first frame takes 12 ms and the
    // second 9 ms, it stays 1. A tie keeps the earlier frame.
    ++frameTimes_.frames;
    if (ms > frameTimes_.longestMs) {
        frameTimes_.longestMs = ms;
        frameTimes_.longestFrame = frameTimes_.frames;
    }
    if (ms > FrameTimes::kSlowMs)
        ++frameTimes_.slowFrames;
}

} // namespace engine
