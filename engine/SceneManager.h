#pragma once

// Scenes by name. A scene named N is the file `<assets>/scenes/N.yaml`.
//  - loadScene(N): the current scene is replaced by N at the end of the current frame.
//  - preload(N, false): N is read in the background; progress() rises to 0.9 when it is ready
//    and waits there while activation is held; setAllowActivation(true) lets it replace the
//    current scene at the end of the frame in which it is ready (at once if it already is), and
//    progress() is then 1 and isDone() true. Releasing before it is ready is kept and honoured.
// Objects marked with dontDestroyOnLoad() live in the scene "DontDestroyOnLoad" and survive.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Runtime;
class Scene;
struct SceneData;

class ScenePreload {
public:
    ~ScenePreload();
    const std::string& sceneName() const { return name_; }
    float progress() const;
    bool isDone() const;
    bool allowActivation() const { return allow_; }
    void setAllowActivation(bool allow) { allow_ = allow; }
    // The error text when the scene failed to load ("" otherwise).
    std::string error() const;

private:
    friend class SceneManager;
    struct State;
    explicit ScenePreload(std::string name);
    std::string name_;
    bool allow_ = false;
    bool activated_ = false;
    std::shared_ptr<State> state_;
};

class SceneManager {
public:
    explicit SceneManager(Runtime& runtime);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The folder that holds the scene files.
    void setSceneFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    const std::filesystem::path& sceneFolder() const { return folder_; }
    std::filesystem::path sceneFile(std::string_view name) const;
    bool sceneExists(std::string_view name) const;

    // Current scene (nullptr before the first load).
    Scene* activeScene() const { return active_.get(); }
    std::string activeSceneName() const;
    // The scene of surviving objects.
    Scene& survivors() const { return *survivors_; }

    // Replaces the current scene at the end of the frame (a later request in the same frame wins).
    void loadScene(std::string name);
    // Loads at once, outside a frame: start-up and tests.
    void loadSceneNow(std::string name);
    // A new empty running scene, replacing the current one at once (tests, tools).
    Scene& createEmptyScene(std::string name);
    std::shared_ptr<ScenePreload> preload(std::string name, bool allowActivation = false);

    // By path below the roots of the current scene, then of the survivors; inactive objects too.
    GameObject* find(std::string_view path) const;
    // By name (or by path when it holds '/'), active objects only unless told otherwise.
    GameObject* findByName(std::string_view name, bool includeInactive = false) const;

    // Runtime: at the end of every frame.
    void applyPendingChanges();
    bool hasPendingChange() const;
    // Frees scenes replaced in this frame (after their objects).
    void freeRetired();
    // Destroys every scene and survivor, running their hooks (runtime shutdown).
    void shutdown();

private:
    friend class GameObject;
    void replaceWith(std::unique_ptr<Scene> scene);
    void markSurvivor(GameObject& object);

    Runtime& runtime_;
    std::filesystem::path folder_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> survivors_;
    std::vector<std::unique_ptr<Scene>> retired_;
    std::string pendingLoad_;
    bool hasPendingLoad_ = false;
    std::vector<std::shared_ptr<ScenePreload>> preloads_;
};

} // namespace engine
