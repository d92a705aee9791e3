/*
 * Switches between scenes, keeping one active scene beside a lasting one for objects that outlive
 * a switch. loadScene() and preload() only record a request; applyPendingChanges() later carries
 * it out, while loadSceneNow() and createEmptyScene() switch at once. Each switch goes through
 * replaceWith(), which parks the old scene in a retired list until freeRetired() releases it.
 * Preloads parse their file on a worker thread and hand over the result under a mutex, but objects
 * are built by the thread that applies the change.
 */
#include "engine/SceneManager.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace engine {

// What the background reader and the main thread share: the parsed data, or the failure.
struct ScenePreload::State {
    // Guards ready, data and error, which the worker publishes together.
    mutable std::mutex mutex;
    bool ready = false;
    std::shared_ptr<const SceneData> data;
    std::string error;
    // Joined without holding the mutex: the worker locks it as its last step, so joining under it
    // would deadlock.
    std::thread worker;
};

ScenePreload::ScenePreload(std::string name)
    : name_(std::move(name)), state_(std::make_shared<State>()) {}

// Blocks until the file is read. The worker holds a raw pointer to the state, and destroying a
// joinable std::thread would terminate the program.
ScenePreload::~ScenePreload() {
    if (state_ && state_->worker.joinable())
        state_->worker.join();
}

// Gives 0 while reading or after a failure, 0.9 once parsed, and 1 once the scene is built.
float ScenePreload::progress() const {
    if (activated_)
        return 1.0f;
    std::lock_guard lock(state_->mutex);
    return state_->ready && state_->error.empty() ? 0.9f : 0.0f;
}

// Stays false after a failure, so a caller that waits on it must check error() too.
bool ScenePreload::isDone() const {
    return activated_;
}

std::string ScenePreload::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

SceneManager::SceneManager(Runtime& runtime)
    : runtime_(runtime), survivors_(std::make_unique<Scene>(runtime, "DontDestroyOnLoad")) {
    // Set by hand because this scene never passes through replaceWith(), which calls activate().
    survivors_->running_ = true;
}

SceneManager::~SceneManager() = default;

std::filesystem::path SceneManager::sceneFile(std::string_view name) const {
    return folder_ / (std::string(name) + ".yaml");
}

// A name with '/' is refused, so scenes come from directly inside the folder. The error_code
// overload turns file system errors into false instead of an exception.
bool SceneManager::sceneExists(std::string_view name) const {
    std::error_code ec;
    return !name.empty() && name.find('/') == std::string_view::npos &&
           std::filesystem::is_regular_file(sceneFile(name), ec);
}

std::string SceneManager::activeSceneName() const {
    return active_ ? active_->name() : "";
}

// The last valid request wins; a bad name leaves an earlier one pending.
void SceneManager::loadScene(std::string name) {
    if (!sceneExists(name)) {
        runtime_.logError("Scene '" + name + "' couldn't be loaded: no file " +
                          sceneFile(name).string());
        return;
    }
    pendingLoad_ = std::move(name);
    hasPendingLoad_ = true;
}

void SceneManager::loadSceneNow(std::string name) {
    if (!sceneExists(name))
        throw SceneError("Scene '" + name + "' couldn't be loaded: no file " +
                         sceneFile(name).string());
    // Parsing and building come before the switch, so if either throws, the current scene stays as
    // it was.
    auto data = SceneLoader::parseFile(sceneFile(name).string());
    replaceWith(SceneLoader::build(runtime_, name, data));
}

Scene& SceneManager::createEmptyScene(std::string name) {
    replaceWith(std::make_unique<Scene>(runtime_, std::move(name)));
    return *active_;
}

std::shared_ptr<ScenePreload> SceneManager::preload(std::string name, bool allowActivation) {
    std::shared_ptr<ScenePreload> p(new ScenePreload(name));
    p->allow_ = allowActivation;
    if (!sceneExists(name)) {
        std::lock_guard lock(p->state_->mutex);
        p->state_->ready = true;
        p->state_->error = "no file " + sceneFile(name).string();
        runtime_.logError("Scene '" + name + "' couldn't be preloaded: " + p->state_->error);
        // Not added to preloads_, so this failure is logged just once.
        return p;
    }
    // The worker touches only the shared state; it never sees the runtime.
    std::weak_ptr<ScenePreload::State> weak = p->state_;
    const std::string file = sceneFile(name).string();
    auto read = [state = p->state_.get(), file] {
        std::shared_ptr<const SceneData> data;
        std::string error;
        try {
            data = SceneLoader::parseFile(file);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Locked only after parsing, so callers polling progress() don't wait for file reading.
        std::lock_guard lock(state->mutex);
        state->data = std::move(data);
        state->error = std::move(error);
        state->ready = true;
    };
    try {
        p->state_->worker = std::thread(read);
    } catch (const std::system_error&) {
        read(); // no threads here (the browser build): the file is read at once
    }
    // This reference keeps the load going even if the caller drops its handle.
    preloads_.push_back(p);
    return p;
}

GameObject* SceneManager::find(std::string_view path) const {
    if (active_)
        if (GameObject* o = active_->find(path))
            return o;
    return survivors_->find(path);
}

GameObject* SceneManager::findByName(std::string_view name, bool includeInactive) const {
    // A name with '/' is looked up as a path.
    if (name.find('/') != std::string_view::npos) {
        GameObject* o = find(name);
        return o && (includeInactive || o->activeInHierarchy()) ? o : nullptr;
    }
    for (const Scene* s : {active_.get(), survivors_.get()})
        if (s)
            if (GameObject* o = s->findByName(name, includeInactive))
                return o;
    return nullptr;
}

bool SceneManager::hasPendingChange() const {
    if (hasPendingLoad_)
        return true;
    for (const auto& p : preloads_) {
        std::lock_guard lock(p->state_->mutex);
        // Failed preloads count too, since applyPendingChanges() must still remove and log them.
        if (p->allow_ && p->state_->ready)
            return true;
    }
    return false;
}

void SceneManager::applyPendingChanges() {
    // A released preload whose data is ready replaces the scene (one change per frame; an
    // immediate load requested in the same frame comes after it and wins).
    for (std::size_t i = 0; i < preloads_.size(); ++i) {
        auto p = preloads_[i];
        std::shared_ptr<const SceneData> data;
        std::string error;
        {
            std::lock_guard lock(p->state_->mutex);
            if (!p->state_->ready || !p->allow_)
                continue;
            data = p->state_->data;
            error = p->state_->error;
        }
        // The local p keeps the preload alive after this erase, and the break below ends the loop
        // before the shifted indexes matter.
        preloads_.erase(preloads_.begin() + static_cast<std::ptrdiff_t>(i));
        if (!error.empty()) {
            runtime_.logError("Scene '" + p->name_ + "' couldn't be loaded: " + error);
            break;
        }
        try {
            auto scene = SceneLoader::build(runtime_, p->name_, data);
            p->activated_ = true;
            replaceWith(std::move(scene));
        } catch (const std::exception& e) {
            std::lock_guard lock(p->state_->mutex);
            p->state_->error = e.what();
            runtime_.logError("Scene '" + p->name_ + "' couldn't be loaded: " + e.what());
        }
        break;
    }
    if (hasPendingLoad_) {
        // Cleared before loading, so a failed load isn't retried and a request made meanwhile
        // stays pending.
        hasPendingLoad_ = false;
        const std::string name = std::move(pendingLoad_);
        try {
            loadSceneNow(name);
        } catch (const std::exception& e) {
            runtime_.logError(std::string("Scene '") + name + "' couldn't be loaded: " + e.what());
        }
    }
}

void SceneManager::replaceWith(std::unique_ptr<Scene> scene) {
    if (active_) {
        active_->destroyAll();
        // Kept rather than freed, so pointers into the old scene stay valid until freeRetired().
        retired_.push_back(std::move(active_));
    }
    // Set before activate(), so lookups made during activation search the new scene.
    active_ = std::move(scene);
    runtime_.markStructureChanged();
    active_->activate();
}

void SceneManager::markSurvivor(GameObject& object) {
    if (object.isDestroyed() || object.scene() == survivors_.get() || !object.scene())
        return;
    Scene* from = object.scene();
    std::unique_ptr<GameObject> owned = from->releaseRoot(object);
    // A null result means nothing was released, and the object stays where it is.
    if (owned)
        survivors_->adoptRoot(std::move(owned), survivors_->rootCount());
}

void SceneManager::freeRetired() {
    retired_.clear();
}

// Waits for unfinished reads first. The destroyed active scene is only retired here; its memory
// goes with freeRetired() or the manager.
void SceneManager::shutdown() {
    for (auto& p : preloads_)
        if (p->state_->worker.joinable())
            p->state_->worker.join();
    preloads_.clear();
    if (active_) {
        active_->destroyAll();
        retired_.push_back(std::move(active_));
    }
    survivors_->destroyAll();
}

} // namespace engine
