/*
 * Owns the root objects of one scene and gives access to them by path, by name and in order.
 * Objects are created or adopted into the tree, stay asleep until activate() and from then on
 * become active as they are created. Changes to the tree are reported to the runtime, whose
 * component snapshot depends on it.
 */
#include "engine/Scene.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SceneLoader.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

Scene::Scene(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_)
        out.push_back(r.get());
    return out;
}

// Ownership goes to the parent or the root list before activity is updated, so the object is
// already in its place in the tree by then.
GameObject& Scene::createObject(std::string name, GameObject* parent) {
    if (parent && parent->scene_ != this)
        throw std::invalid_argument("createObject: the parent of '" + name +
                                    "' is in another scene");
    auto object = std::make_unique<GameObject>(*runtime_, std::move(name));
    GameObject& o = *object;
    o.scene_ = this;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    if (running_)
        o.updateActiveInHierarchy(parent ? parent->activeInHierarchy() : true);
    runtime_->markStructureChanged();
    return o;
}

GameObject* Scene::find(std::string_view path) const {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    if (first.empty())
        return nullptr;
    for (const auto& r : roots_) {
        if (r->name() != first)
            continue;
        if (slash == std::string_view::npos || slash + 1 >= path.size())
            return r.get();
        // Only the first root of that name is searched. For "/Root/Child" the slash is dropped,
        // "Root" picks the root and "Child" is looked up below it.
        return r->find(path.substr(slash + 1));
    }
    return nullptr;
}

GameObject* Scene::findByName(std::string_view name, bool includeInactive) const {
    for (const auto& r : roots_)
        if (GameObject* f = r->findInChildren(name, includeInactive))
            return f;
    return nullptr;
}

void Scene::adoptRoot(std::unique_ptr<GameObject> object, std::size_t index) {
    object->parent_ = nullptr;
    object->setSceneRecursive(this);
    // An index past the end appends: 9 with three roots becomes 3.
    index = std::min(index, roots_.size());
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
    runtime_->markStructureChanged();
}

// Hands ownership to the caller, or returns null when the object is not a root of this scene.
std::unique_ptr<GameObject> Scene::releaseRoot(GameObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const auto& p) { return p.get() == &object; });
    if (it == roots_.end())
        return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    roots_.erase(it);
    runtime_->markStructureChanged();
    return out;
}

void Scene::activate() {
    running_ = true;
    // Activity is settled for all roots before the first hook runs, so a hook sees the final state
    // of the others.
    for (auto& r : roots_)
        r->updateActiveInHierarchy(true);
    runtime_->markStructureChanged();
    // Walks a copy of the list, since hooks may add or remove roots.
    for (GameObject* r : roots())
        if (!r->isDestroyed() && r->activeInHierarchy())
            r->runActivation();
}

void Scene::destroyAll() {
    for (GameObject* r : roots())
        r->destroy();
    running_ = false;
}

bool Scene::hasTemplate(std::string_view name) const {
    return templates_.count(name) > 0;
}

std::vector<std::string> Scene::templateNames() const {
    std::vector<std::string> out;
    for (const auto& [name, t] : templates_)
        out.push_back(name);
    return out;
}

} // namespace engine
