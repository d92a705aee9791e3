// GameObject::clone: copies a subtree through the components' own field declarations.

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

#include <any>
#include <map>
#include <stdexcept>

namespace engine {

namespace {

// Visits the original and records every value in order.
class Capture : public Visitor {
public:
    // One entry per visited value, with its exact type and no name. Position alone ties an entry
    // to its field, so a component has to visit the same fields in the same order on the original
    // and on the copy.
    std::vector<std::any> values;

    void field(std::string_view, bool& v) override { values.emplace_back(v); }
    void field(std::string_view, int& v) override { values.emplace_back(v); }
    void field(std::string_view, float& v) override { values.emplace_back(v); }
    void field(std::string_view, double& v) override { values.emplace_back(v); }
    void field(std::string_view, std::string& v) override { values.emplace_back(v); }
    void field(std::string_view, Vec2& v) override { values.emplace_back(v); }
    void field(std::string_view, Vec3& v) override { values.emplace_back(v); }
    void field(std::string_view, Color& v) override { values.emplace_back(v); }
    void field(std::string_view, Rect& v) override { values.emplace_back(v); }
    void field(std::string_view, std::shared_ptr<Sprite>& v) override { values.emplace_back(v); }
    void field(std::string_view, std::shared_ptr<Texture>& v) override { values.emplace_back(v); }
    void field(std::string_view, std::shared_ptr<TextAsset>& v) override { values.emplace_back(v); }
    void field(std::string_view, std::shared_ptr<AudioClip>& v) override { values.emplace_back(v); }
    void field(std::string_view, GameObject*& v) override { values.emplace_back(v); }
    void componentRef(std::string_view, Component*& v, bool (*)(const Component*),
                      std::string_view) override {
        // Stored as the base pointer Component*, the type Apply asks for; a derived pointer type
        // would fail its any_cast.
        values.emplace_back(v);
    }
    using Visitor::field;
    std::size_t beginList(std::string_view, std::size_t n) override {
        // The length goes in ahead of the items: a list of three floats takes four entries, the
        // std::size_t 3 and then the floats.
        values.emplace_back(n);
        return n;
    }
    void beginItem(std::size_t) override {}
    void endItem() override {}
    void endList() override {}
    bool beginRecord(std::string_view) override { return true; }
    void endRecord() override {}
};

// Visits the copy and sets the recorded values in the same order, moving references that point
// into the copied subtree to their counterparts.
class Apply : public Visitor {
public:
    Apply(const std::vector<std::any>& v, const std::map<const GameObject*, GameObject*>& objects,
          const std::map<const Component*, Component*>& components)
        : values_(v), objects_(objects), components_(components) {}

    void field(std::string_view, bool& v) override { v = next<bool>(); }
    void field(std::string_view, int& v) override { v = next<int>(); }
    void field(std::string_view, float& v) override { v = next<float>(); }
    void field(std::string_view, double& v) override { v = next<double>(); }
    void field(std::string_view, std::string& v) override { v = next<std::string>(); }
    void field(std::string_view, Vec2& v) override { v = next<Vec2>(); }
    void field(std::string_view, Vec3& v) override { v = next<Vec3>(); }
    void field(std::string_view, Color& v) override { v = next<Color>(); }
    void field(std::string_view, Rect& v) override { v = next<Rect>(); }
    void field(std::string_view, std::shared_ptr<Sprite>& v) override {
        v = next<std::shared_ptr<Sprite>>();
    }
    void field(std::string_view, std::shared_ptr<Texture>& v) override {
        v = next<std::shared_ptr<Texture>>();
    }
    void field(std::string_view, std::shared_ptr<TextAsset>& v) override {
        v = next<std::shared_ptr<TextAsset>>();
    }
    void field(std::string_view, std::shared_ptr<AudioClip>& v) override {
        v = next<std::shared_ptr<AudioClip>>();
    }
    void field(std::string_view, GameObject*& v) override {
        GameObject* o = next<GameObject*>();
        auto it = objects_.find(o);
        // References out of the subtree keep pointing at the same object, and null stays null
        // since it is no key in the map. If A and its child B are cloned, a field holding B gets
        // the new B, while one holding A's parent is unchanged.
        v = it != objects_.end() ? it->second : o;
    }
    void componentRef(std::string_view, Component*& v, bool (*)(const Component*),
                      std::string_view) override {
        Component* c = next<Component*>();
        auto it = components_.find(c);
        v = it != components_.end() ? it->second : c;
    }
    using Visitor::field;
    // Answers with the recorded length and ignores the copy's own: a copy that starts with an
    // empty list is told 3 if the original had three items.
    std::size_t beginList(std::string_view, std::size_t) override { return next<std::size_t>(); }
    void beginItem(std::size_t) override {}
    void endItem() override {}
    void endList() override {}
    bool beginRecord(std::string_view) override { return true; }
    void endRecord() override {}

private:
    // Takes the next recorded value and moves the cursor on. The pointer form of any_cast gives
    // null unless the type matches exactly, so running out of values and meeting another type both
    // end in std::logic_error.
    template <class T> T next() {
        if (at_ >= values_.size())
            throw std::logic_error("clone: a component visits different fields on its copy");
        const T* v = std::any_cast<T>(&values_[at_++]);
        if (!v)
            throw std::logic_error("clone: a component visits different fields on its copy");
        return *v;
    }
    // References, not copies: the Capture and both maps have to outlive this visitor, as they do
    // inside the loop in clone().
    const std::vector<std::any>& values_;
    const std::map<const GameObject*, GameObject*>& objects_;
    const std::map<const Component*, Component*>& components_;
    std::size_t at_ = 0;
};

struct Pair {
    const GameObject* from;
    GameObject* to;
};

void copyTree(const GameObject& from, GameObject& to, Scene& scene, std::vector<Pair>& pairs,
              std::map<const GameObject*, GameObject*>& objects) {
    // Parents are recorded before their children, and siblings in their order. The map gets each
    // object here, before field values are applied, so that references can be translated later.
    pairs.push_back({&from, &to});
    objects[&from] = &to;
    to.setTransform(from.transform());
    for (std::size_t i = 0; i < from.childCount(); ++i) {
        const GameObject& c = *from.child(i);
        if (c.isDestroyed())
            continue;
        GameObject& copy = scene.createObject(c.name(), &to);
        // The top of the copy is already off, so this settles the child's own flag and wakes
        // nothing.
        copy.setActive(c.activeSelf());
        copyTree(c, copy, scene, pairs, objects);
    }
}

} // namespace

GameObject& GameObject::clone(GameObject* parent) const {
    if (destroyed_ || !scene_)
        throw std::logic_error("clone: '" + name_ + "' is destroyed");
    // The copy lives in the scene of its new parent, which may differ from the original's.
    Scene& scene = parent ? *parent->scene_ : *scene_;
    // The copy is built switched off and switched on (if the original is on) once every field
    // holds its value, so its components wake up complete.
    GameObject& root = scene.createObject(name_, parent);
    root.setActive(false);
    std::vector<Pair> pairs;
    std::map<const GameObject*, GameObject*> objects;
    copyTree(*this, root, scene, pairs, objects);

    // Components are made in a first pass and filled in a second. A field may refer to a component
    // further down the tree, and its counterpart must be in the map by the time the field is
    // applied.
    std::map<const Component*, Component*> components;
    std::vector<std::pair<Component*, Component*>> made;
    for (const Pair& p : pairs) {
        for (Component* c : p.from->components()) {
            auto copy = runtime_->components().create(c->typeName());
            if (!copy)
                throw std::logic_error("clone: component type '" + std::string(c->typeName()) +
                                       "' is not registered");
            // Set before the final switch-on, so a component that is disabled in the original gets
            // awake() but no onEnable() in the copy.
            copy->enabled_ = c->enabled_;
            // attach() runs no hooks here because the copy is inactive; they wait for the
            // setActive() at the end.
            Component& added = p.to->attach(std::move(copy));
            components[c] = &added;
            made.emplace_back(c, &added);
        }
    }
    for (auto& [from, to] : made) {
        Capture capture;
        from->visit(capture);
        Apply apply(capture.values, objects, components);
        to->visit(apply);
    }
    // If the original is off, this changes nothing and the components stay asleep until someone
    // activates the copy.
    root.setActive(activeSelf_);
    return root;
}

} // namespace engine
