/*
 * Implements the scene tree and the life of the objects in it. Ownership sits in the parent's
 * children_ or the scene's roots_, and detach() is the step that takes an object out of either
 * list for a move or a destruction. Changes of place or activity first settle the tree and the
 * flags, then run component hooks through the runtime's guarded(). Hooks may change the tree or
 * add components, so walks use a copied list of objects, loop over components by index and test
 * the flags again before each call.
 */
#include "engine/GameObject.h"

#include "engine/Component.h"
#include "engine/Operations.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

// Positive angles turn x towards y: (1, 0) by 90 degrees gives (0, 1). Zero returns the vector
// untouched, which spares unrotated objects the trigonometry.
Vec3 rotateZ(Vec3 v, float degrees) {
    if (degrees == 0)
        return v;
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// A zero scale has no inverse; the axis gives 0 here, so no infinity or NaN enters a transform.
float safeDiv(float a, float b) {
    return b == 0 ? 0 : a / b;
}

// Pre-order list of a subtree (the walk copies it so hooks may change the tree).
void preOrder(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (std::size_t i = 0; i < o.childCount(); ++i)
        preOrder(*o.child(i), out);
}

} // namespace

GameObject::GameObject(Runtime& runtime, std::string name)
    : runtime_(&runtime), id_(runtime.nextObjectId()), name_(std::move(name)) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        p = o->name_ + "/" + p;
    return p;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (const auto& c : children_)
        out.push_back(c.get());
    return out;
}

std::size_t GameObject::siblingIndex() const {
    if (parent_) {
        for (std::size_t i = 0; i < parent_->children_.size(); ++i)
            if (parent_->children_[i].get() == this)
                return i;
    } else if (scene_) {
        for (std::size_t i = 0; i < scene_->roots_.size(); ++i)
            if (scene_->roots_[i].get() == this)
                return i;
    }
    // Also the answer for an object that is in no list, so 0 does not prove that it is a first
    // child.
    return 0;
}

bool GameObject::isChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor)
            return true;
    return false;
}

// Extra slashes are skipped, so "/Buttons//Left" equals "Buttons/Left", while an empty path or one
// of slashes alone finds nothing or this object. There is no backtracking: if the first "A" has no
// child "B", a second "A" is not tried.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (path.empty())
        return nullptr;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty())
            continue;
        const GameObject* next = nullptr;
        for (const auto& c : at->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next)
            return nullptr;
        at = next;
    }
    return const_cast<GameObject*>(at);
}

// With includeInactive false an inactive object ends the search of its whole branch.
GameObject* GameObject::findInChildren(std::string_view name, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_)
        return nullptr;
    if (name_ == name)
        return this;
    for (const auto& c : children_)
        if (GameObject* f = c->findInChildren(name, includeInactive))
            return f;
    return nullptr;
}

// ---- Activity ---------------------------------------------------------------------------------

void GameObject::setActive(bool active) {
    if (destroyed_ || activeSelf_ == active)
        return;
    // Outside a running scene only this own flag changes; no hook runs and activeInHierarchy_
    // stays as it is.
    activeSelf_ = active;
    if (!scene_ || !scene_->running())
        return;
    // Must come before the hooks, as both walks below read activeInHierarchy_ to decide which
    // objects they handle.
    updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    runtime_->markStructureChanged();
    if (activeInHierarchy_)
        runActivation();
    else
        runDeactivation();
}

void GameObject::updateActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_ && !destroyed_;
    for (auto& c : children_)
        c->updateActiveInHierarchy(activeInHierarchy_);
}

// "Created" and "becomes active" hooks of the subtree, parent first. Each step re-checks the
// state, since a hook may deactivate, destroy or move what comes after it.
void GameObject::runActivation() {
    std::vector<GameObject*> order;
    preOrder(*this, order);
    for (GameObject* o : order) {
        if (o->destroyed_ || !o->activeInHierarchy_)
            continue;
        // Indexed, with the size read each round, because a hook may attach a component and make
        // the vector reallocate. The Component itself stays put, being held by unique_ptr.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!o->activeInHierarchy_)
                break;
            if (c->destroyed_)
                continue;
            if (!c->awoken_) {
                // Set before the call, so that an activation started from inside awake() does not
                // run it a second time.
                c->awoken_ = true;
                runtime_->guarded(*c, "awake", [c] { c->awake(); });
            }
            // awake() may have disabled or destroyed the component or switched the object off.
            // onEnableCalled_ pairs the hooks: onDisable later runs just for components that had
            // onEnable.
            if (c->enabled_ && !c->onEnableCalled_ && !c->destroyed_ && o->activeInHierarchy_) {
                c->onEnableCalled_ = true;
                runtime_->guarded(*c, "onEnable", [c] { c->onEnable(); });
            }
        }
    }
}

// "Becomes inactive" hooks of the subtree, children first; the subtree's routines end.
void GameObject::runDeactivation() {
    std::vector<GameObject*> order;
    preOrder(*this, order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        // A hook that ran earlier in this walk may have switched the object on again; its routines
        // and components are then left alone.
        if (o->activeInHierarchy_ && !o->destroyed_)
            continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            runtime_->routines().stopAll(*c);
            if (c->onEnableCalled_) {
                c->onEnableCalled_ = false;
                runtime_->guarded(*c, "onDisable", [c] { c->onDisable(); });
            }
        }
    }
}

// ---- Transform ----------------------------------------------------------------------------------

Vec3 GameObject::transformPoint(Vec3 local) const {
    const Transform& t = transform_;
    // Scale, then rotate, then move. With scale 2, rotation 90 and position (10, 0, 0), the local
    // point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0) in the parent's space,
    // from where the parent carries on.
    const Vec3 p =
        t.localPosition + rotateZ(Vec3::scale(local, t.localScale), t.localEulerAngles.z);
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes transformPoint in reverse: the ancestors first, from the root down, then this object's
// move, rotation and scale. With the values used there, (10, 2, 0) goes back to (0, 2, 0), (2, 0,
// 0) and (1, 0, 0). An axis scaled to zero comes back as 0.
Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
    const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    const Transform& t = transform_;
    const Vec3 r = rotateZ(inParent - t.localPosition, -t.localEulerAngles.z);
    return {safeDiv(r.x, t.localScale.x), safeDiv(r.y, t.localScale.y),
            safeDiv(r.z, t.localScale.z)};
}

Vec3 GameObject::position() const {
    return parent_ ? parent_->transformPoint(transform_.localPosition) : transform_.localPosition;
}

void GameObject::setPosition(Vec3 world) {
    transform_.localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

Vec3 GameObject::parentScale() const {
    return parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
}

// Scales multiply axis by axis up the tree without regard to rotation, so below a rotated,
// unevenly scaled parent this is only an approximation of the real shape.
Vec3 GameObject::lossyScale() const {
    return Vec3::scale(parentScale(), transform_.localScale);
}

float GameObject::parentRotationZ() const {
    return parent_ ? parent_->rotationZ() : 0.0f;
}

float GameObject::rotationZ() const {
    return parentRotationZ() + transform_.localEulerAngles.z;
}

void GameObject::setRotationZ(float worldDegrees) {
    transform_.localEulerAngles.z = worldDegrees - parentRotationZ();
}

// ---- Tree changes -------------------------------------------------------------------------------

std::unique_ptr<GameObject> GameObject::detach() {
    // Hands ownership to the caller; dropping the result frees the object and its subtree. It is
    // null when no list holds the object. scene_ keeps its old value, which setParent replaces
    // afterwards.
    std::unique_ptr<GameObject> self;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            self = std::move(*it);
            list.erase(it);
        }
    };
    if (parent_)
        take(parent_->children_);
    else if (scene_)
        take(scene_->roots_);
    parent_ = nullptr;
    runtime_->markStructureChanged();
    return self;
}

void GameObject::setSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_)
        c->setSceneRecursive(scene);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    // Naming the current parent again is a no-op and does not move the object to the end of its
    // siblings.
    if (destroyed_ || parent == parent_)
        return;
    // A loop in the tree would make the walks through parent_ endless and leave the subtree owning
    // itself.
    if (parent && (parent == this || parent->isChildOf(*this)))
        throw std::invalid_argument("setParent: '" + path() + "' cannot go below itself");
    if (parent && parent->destroyed_)
        throw std::invalid_argument("setParent: the new parent of '" + path() + "' is destroyed");
    // Taken before detach(), which clears parent_: afterwards the same calls would return local
    // values.
    const Vec3 worldPos = position();
    const Vec3 worldScale = lossyScale();
    const float worldRot = rotationZ();
    const bool wasActive = activeInHierarchy_;

    // A new root stays in its present scene; a child takes over the scene of its parent.
    Scene* target = parent ? parent->scene_ : scene_;
    std::unique_ptr<GameObject> self = detach();
    if (!self)
        return;
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        target->roots_.push_back(std::move(self));
    }
    setSceneRecursive(target);
    if (keepWorld) {
        setPosition(worldPos);
        // The local value is the world value divided by the new parent's: world scale 2 below a
        // parent of scale 4 gives 0.5.
        const Vec3 ps = parentScale();
        transform_.localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                                 safeDiv(worldScale.z, ps.z)};
        setRotationZ(worldRot);
    }
    if (!scene_ || !scene_->running())
        return;
    // Hooks run only if the move changed the effective activity; going from one active parent to
    // another runs none.
    updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (activeInHierarchy_ && !wasActive)
        runActivation();
    else if (!activeInHierarchy_ && wasActive)
        runDeactivation();
}

// ---- Components ---------------------------------------------------------------------------------

bool GameObject::isGone(const Component& c) {
    return c.destroyed_;
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    if (!component)
        throw std::invalid_argument("attach: no component");
    Component& c = *component;
    // The owner is set and the component stored before any hook runs, so awake() can already reach
    // its object and find itself among the components.
    c.object_ = this;
    components_.push_back(std::move(component));
    runtime_->markStructureChanged();
    // Otherwise awoken_ stays false, and runActivation calls awake() when it reaches the
    // component.
    if (scene_ && scene_->running() && activeInHierarchy_ && !destroyed_) {
        c.awoken_ = true;
        runtime_->guarded(c, "awake", [&c] { c.awake(); });
        if (c.enabled_ && !c.destroyed_ && !c.onEnableCalled_ && activeInHierarchy_) {
            c.onEnableCalled_ = true;
            runtime_->guarded(c, "onEnable", [&c] { c.onEnable(); });
        }
    }
    return c;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->destroyed_ && c->typeName() == typeName)
            return c.get();
    return nullptr;
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (const auto& c : components_)
        if (!c->destroyed_)
            out.push_back(c.get());
    return out;
}

// ---- Messages -----------------------------------------------------------------------------------

int GameObject::sendMessage(std::string_view message, const MessageArg& arg, bool requireReceiver) {
    int received = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_)
            continue;
        std::optional<FoundOperation> found;
        // Looking up the operation runs the component's own visit code, hence the guard. A
        // component for which nothing was found is passed over silently.
        runtime_->guarded(*c, "visit", [&] { found = findOperation(*c, message); });
        if (!found)
            continue;
        std::string why;
        const auto converted = convertArgument(*runtime_, *found, arg, why);
        if (!converted) {
            runtime_->logError("Message '" + std::string(message) + "' to '" + path() +
                               "': " + why);
            continue;
        }
        // Counted once the argument converts, before the call. A failed conversion logs its own
        // error and does not count, so with requireReceiver a second error can follow.
        ++received;
        runtime_->guarded(*c, message, [&] { found->call(*converted); });
    }
    if (received == 0 && requireReceiver)
        runtime_->logError("Message '" + std::string(message) + "' to '" + path() +
                           "' has no receiver");
    return received;
}

// ---- Life ---------------------------------------------------------------------------------------

void GameObject::dontDestroyOnLoad() {
    GameObject* root = this;
    while (root->parent_)
        root = root->parent_;
    runtime_->scenes().markSurvivor(*root);
}

void GameObject::destroySubtree() {
    std::vector<GameObject*> order;
    preOrder(*this, order);
    // The whole subtree is marked before the first hook, so a hook in a child already sees its
    // parents as destroyed, and setActive or setParent on them returns without effect.
    for (GameObject* o : order) {
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            runtime_->routines().stopAll(*c);
            if (c->onEnableCalled_) {
                c->onEnableCalled_ = false;
                runtime_->guarded(*c, "onDisable", [c] { c->onDisable(); });
            }
            if (!c->destroyed_) {
                c->destroyed_ = true;
                // A component that never woke up gets no onDestroy().
                if (c->awoken_)
                    runtime_->guarded(*c, "onDestroy", [c] { c->onDestroy(); });
                // Ends routines that onDisable() or onDestroy() may just have started.
                runtime_->routines().stopAll(*c);
            }
        }
    }
}

void GameObject::destroy() {
    if (destroyed_)
        return;
    // Hooks run while the object is still in the tree, so they can use parent() and path(). A
    // destroy() called from them returns early because destroyed_ is set. Burying afterwards,
    // instead of freeing here, keeps the object alive while its own code may still be on the
    // stack.
    destroySubtree();
    if (std::unique_ptr<GameObject> self = detach())
        runtime_->bury(std::move(self));
}

} // namespace engine
