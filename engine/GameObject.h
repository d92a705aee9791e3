#pragma once

// A scene object: a name, a place in the tree (parent and ordered children), an own active flag,
// a Transform and the components attached to it. Objects are owned by their parent (root objects
// by their Scene); Destroy detaches at once and frees at the end of the frame, so pointers held
// during a frame stay valid until it ends (test isDestroyed()).

#include "engine/Math.h"
#include "engine/Message.h"
#include "engine/Transform.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Runtime;
class Scene;

class GameObject {
public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Runtime& runtime() const { return *runtime_; }
    Scene* scene() const { return scene_; }
    std::uint64_t id() const { return id_; } // unique within the run, never reused

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // "Root/Child/Grandchild": the names from the scene root object down to this one.
    std::string path() const;

    // ---- Tree -----------------------------------------------------------------------------------
    GameObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t index) const { return children_.at(index).get(); }
    std::vector<GameObject*> children() const;
    std::size_t siblingIndex() const;
    // Moves this object under `parent` (nullptr: a root object of its scene), appended last.
    // With `keepWorld` the world position, scale and rotation stay as they were.
    void setParent(GameObject* parent, bool keepWorld = true);
    // The object at a path below this one ("Buttons/Left"), inactive ones included; the first
    // child of each name is taken. nullptr when any step is missing.
    GameObject* find(std::string_view path) const;
    // The first object of this name in this subtree (this one included), depth first.
    GameObject* findInChildren(std::string_view name, bool includeInactive = true);
    bool isChildOf(const GameObject& ancestor) const;

    // ---- Activity -------------------------------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs "created" (once) and "becomes active" hooks of this subtree at once, parent
    // first; deactivation runs "becomes inactive" children first and stops the subtree's routines.
    void setActive(bool active);

    // ---- Transform ------------------------------------------------------------------------------
    const Transform& transform() const { return transform_; }
    void setTransform(const Transform& t) { transform_ = t; }
    Vec3 localPosition() const { return transform_.localPosition; }
    void setLocalPosition(Vec3 p) { transform_.localPosition = p; }
    Vec3 localEulerAngles() const { return transform_.localEulerAngles; }
    void setLocalEulerAngles(Vec3 e) { transform_.localEulerAngles = e; }
    Vec3 localScale() const { return transform_.localScale; }
    void setLocalScale(Vec3 s) { transform_.localScale = s; }
    // World placement (composed through the parents; rotation about the depth axis only).
    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 lossyScale() const;
    float rotationZ() const; // degrees
    void setRotationZ(float worldDegrees);
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // ---- Components -----------------------------------------------------------------------------
    template <class T, class... Args>
    requires std::derived_from<T, Component> T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Attaches a component made elsewhere (the registry, the loader).
    Component& attach(std::unique_ptr<Component> component);

    template <class T> T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c))
                out.push_back(t);
        return out;
    }
    // Depth first through this subtree, this object first.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (auto* t = getComponent<T>())
            return t;
        for (const auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>())
                return t;
        return nullptr;
    }
    // By registered type name ("SpriteRenderer").
    Component* getComponent(std::string_view typeName) const;
    std::vector<Component*> components() const;

    // ---- Messages -------------------------------------------------------------------------------
    // Calls the operation `message` on every component of this object that declares it, at once.
    // Returns how many components received it. With no receiver and `requireReceiver`, logs an
    // error naming the object and the message.
    int sendMessage(std::string_view message, const MessageArg& arg = {},
                    bool requireReceiver = false);

    // A copy of this object and its subtree (components with their field values; references
    // into the copied subtree point into the copy), last below `parent` (nullptr: a root of this
    // object's scene). Its own active flag is this one's.
    GameObject& clone(GameObject* parent = nullptr) const;

    // ---- Life -----------------------------------------------------------------------------------
    // Keeps this object (its root, for a child) when the scene changes.
    void dontDestroyOnLoad();
    // Runs "becomes inactive" and "destroyed" hooks of the subtree, detaches it, and frees it at
    // the end of the frame. Safe during a frame's walk and from the object's own hooks.
    void destroy();
    bool isDestroyed() const { return destroyed_; }

private:
    friend class Component;
    friend class Scene;
    friend class SceneManager;
    friend class Runtime;

    static bool isGone(const Component& c);
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        for (auto* t : getComponents<T>())
            out.push_back(t);
        for (const auto& ch : children_)
            ch->template collectInChildren<T>(out, includeInactive);
    }
    void setSceneRecursive(Scene* scene);
    void updateActiveInHierarchy(bool parentActive);
    void runActivation();
    void runDeactivation();
    void destroySubtree();
    std::unique_ptr<GameObject> detach();
    float parentRotationZ() const;
    Vec3 parentScale() const;

    Runtime* runtime_;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::uint64_t id_;
    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine
