#pragma once

// One loaded scene: its name, its root objects in order and the templates its file declares.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Runtime;
struct SceneTemplate;

class Scene {
public:
    Scene(Runtime& runtime, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Runtime& runtime() const { return *runtime_; }

    std::size_t rootCount() const { return roots_.size(); }
    GameObject* root(std::size_t index) const { return roots_.at(index).get(); }
    std::vector<GameObject*> roots() const;

    // A new object, last among the roots or the children of `parent` (which must be in this
    // scene). In a running scene it is active at once and its components wake as they are added.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // "Root/Child": first segment names a root object; inactive objects are found too.
    GameObject* find(std::string_view path) const;
    // The first object with this name, depth first through the roots in order.
    GameObject* findByName(std::string_view name, bool includeInactive = false) const;

    // True once the scene has been activated (its objects woke up); objects created in a
    // running scene wake at once.
    bool running() const { return running_; }

    // The sorting layers the scene file declares, first drawn first (empty when it has none).
    const std::vector<std::string>& sortingLayers() const { return sortingLayers_; }
    void setSortingLayers(std::vector<std::string> layers) { sortingLayers_ = std::move(layers); }

    // Templates declared by the scene file, by name.
    bool hasTemplate(std::string_view name) const;
    std::vector<std::string> templateNames() const;
    // Builds a copy of a template below `parent` (nullptr: a root object). Throws SceneError for
    // an unknown template.
    GameObject& instantiate(std::string_view templateName, GameObject* parent = nullptr);

private:
    friend class GameObject;
    friend class SceneManager;
    friend class SceneLoader;
    friend class Runtime;

    void adoptRoot(std::unique_ptr<GameObject> object, std::size_t index);
    std::unique_ptr<GameObject> releaseRoot(GameObject& object);
    void activate();
    void destroyAll();

    Runtime* runtime_;
    std::string name_;
    bool running_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::string> sortingLayers_;
    std::map<std::string, std::shared_ptr<const SceneTemplate>, std::less<>> templates_;
};

} // namespace engine
