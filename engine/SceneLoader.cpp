/*
 * Turns scene files into live objects and moves component fields to and from YAML. Text is parsed
 * and its shape checked once into shared, constant data; a Builder then lays out objects and
 * templates from it, and queues the component fields until the objects they may refer to exist.
 * Fields pass through the components' own visit(), with one visitor that reads and one that
 * writes. Component types, template names and field values are checked only while building.
 * Mistakes in the text end in a SceneError that names the file and line, while a missing resource
 * is just logged.
 */
#include "engine/SceneLoader.h"

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"
#include "engine/Texture.h"

#include <set>
#include <yaml-cpp/yaml.h>

namespace engine {

struct SceneData {
    std::string file;
    YAML::Node root;
};

// Shares the whole parsed file, not just its own node, because a template may use others declared
// beside it.
struct SceneTemplate {
    std::shared_ptr<const SceneData> data;
    YAML::Node node;
};

namespace {

// Counts templates entered within templates, not children: build() hands the depth to children
// unchanged. This is what ends a template that uses itself.
constexpr int kMaxTemplateDepth = 16;
// Bounds on what one scene file may make, whatever it holds: values counted at every use of an
// alias (a few hundred bytes of nested aliases would otherwise stand for billions), objects one
// build makes with its templates laid out, and the file's size.
constexpr std::size_t kMaxValues = 200000;
constexpr std::size_t kMaxObjects = 50000;
// 8 shifted by 20 bits is 8388608 bytes, or 8 MiB.
constexpr std::size_t kMaxFileBytes = 8u << 20;

int lineOf(const YAML::Node& n) {
    const YAML::Mark m = n.Mark();
    return m.line >= 0 ? m.line + 1 : 0;
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    throw SceneError(file + ":" + std::to_string(line) + ": " + what);
}

[[noreturn]] void fail(const std::string& file, const YAML::Node& at, const std::string& what) {
    fail(file, lineOf(at), what);
}

// Words for the "found ..." part of an error. Null and undefined nodes both read as "nothing".
std::string scalarText(const YAML::Node& n) {
    if (n.IsScalar())
        return n.Scalar();
    if (n.IsSequence())
        return "a list";
    if (n.IsMap())
        return "a mapping";
    return "nothing";
}

void checkKeys(const std::string& file, const YAML::Node& map, const std::set<std::string>& allowed,
               const char* what) {
    for (const auto& kv : map) {
        // Checked before the conversion, so that a list or mapping used as a key gets a message
        // with its line and not a bare YAML exception.
        if (!kv.first.IsScalar())
            fail(file, kv.first, std::string("a key in ") + what + " must be a text");
        const std::string key = kv.first.as<std::string>();
        if (!allowed.count(key))
            fail(file, kv.first, std::string("unknown key '") + key + "' in " + what);
    }
}

const std::set<std::string> kObjectKeys = {"name",  "active",     "position", "rotation",
                                           "scale", "components", "children", "template"};

// Checks shape alone, so build() can convert names, types and enabled flags without handling
// errors again. A template may lack a name because its key in the mapping serves as one; its
// children get no such allowance.
void checkObject(const std::string& file, const YAML::Node& n, bool isTemplate, int depth) {
    // Also bounds the recursion of Builder, which follows the same children. Roots are at 0, so 65
    // levels pass and the next one fails.
    if (depth > 64)
        fail(file, n, "objects nested too deeply");
    if (!n.IsMap())
        fail(file, n, "an object must be a mapping, found " + scalarText(n));
    checkKeys(file, n, kObjectKeys, "an object");
    if (!n["name"] && !n["template"] && !isTemplate)
        fail(file, n, "an object needs a name");
    if (n["name"] && !n["name"].IsScalar())
        fail(file, n["name"], "an object's name must be a text");
    if (n["template"] && !n["template"].IsScalar())
        fail(file, n["template"], "a template is named by a text");
    if (const YAML::Node c = n["components"]) {
        if (!c.IsSequence())
            fail(file, c, "components must be a list");
        for (const auto& comp : c) {
            if (!comp.IsMap())
                fail(file, comp, "a component must be a mapping");
            if (!comp["type"] || !comp["type"].IsScalar())
                fail(file, comp, "a component needs a type");
            if (const YAML::Node e = comp["enabled"]) {
                bool ok = e.IsScalar();
                // The value is converted only to see whether it can be. Builder repeats the
                // conversion outside any try block and relies on this check.
                try {
                    (void)e.as<bool>();
                } catch (const YAML::Exception&) {
                    ok = false;
                }
                if (!ok)
                    fail(file, e, "enabled: expected true or false, found " + scalarText(e));
            }
        }
    }
    if (const YAML::Node ch = n["children"]) {
        if (!ch.IsSequence())
            fail(file, ch, "children must be a list");
        for (const auto& child : ch)
            checkObject(file, child, false, depth + 1);
    }
}

// Counts the values of the tree as it reads (aliases at every use), without recursion, and
// fails at the value past the limit.
void checkSize(const std::string& file, const YAML::Node& root) {
    // Nodes wait on a list of their own instead of the call stack, so deep nesting costs heap
    // memory and not stack.
    std::vector<YAML::Node> pending{root};
    std::size_t count = 0;
    while (!pending.empty()) {
        const YAML::Node n = pending.back();
        pending.pop_back();
        // A mapping such as {a: 1} counts as 3: itself, its key and its value.
        if (++count > kMaxValues)
            fail(file, n,
                 "more than " + std::to_string(kMaxValues) +
                     " values once aliases are expanded (aliases nested too deeply?)");
        if (n.IsSequence()) {
            for (const auto& item : n)
                pending.push_back(item);
        } else if (n.IsMap()) {
            for (const auto& kv : n) {
                pending.push_back(kv.first);
                pending.push_back(kv.second);
            }
        }
    }
}

std::shared_ptr<const SceneData> parseNode(YAML::Node root, const std::string& file) {
    // Must come first: the checks below follow aliases at each use and would take as long as the
    // expanded tree is large.
    checkSize(file, root);
    if (root.IsNull())
        fail(file, 1, "the scene file is empty");
    if (!root.IsMap())
        fail(file, root, "a scene file must be a mapping with 'objects'");
    checkKeys(file, root, {"objects", "templates", "sortingLayers"}, "the scene");
    const YAML::Node objects = root["objects"];
    if (!objects || !objects.IsSequence())
        fail(file, root, "a scene file needs a list 'objects'");
    for (const auto& o : objects)
        checkObject(file, o, false, 0);
    if (const YAML::Node t = root["templates"]) {
        if (!t.IsMap())
            fail(file, t, "templates must be a mapping from names to objects");
        for (const auto& kv : t) {
            if (!kv.first.IsScalar())
                fail(file, kv.first, "a template is named by a text");
            checkObject(file, kv.second, true, 0);
        }
    }
    if (const YAML::Node l = root["sortingLayers"]) {
        if (!l.IsSequence())
            fail(file, l, "sortingLayers must be a list of names");
        for (const auto& name : l)
            if (!name.IsScalar())
                fail(file, name, "a sorting layer must be a name");
    }
    // The data is handed out as const and shared by scenes and their templates, so nothing may
    // change the nodes after this.
    auto data = std::make_shared<SceneData>();
    data->file = file;
    data->root = std::move(root);
    return data;
}

// ---- Reading fields -----------------------------------------------------------------------------

class Reader : public Visitor {
public:
    // Reads fields for a visit() by name. The stack holds the mapping, list or item being read,
    // with the names asked for so far; when a mapping is closed, a key nobody asked for is an
    // error. `base` is the object that paths beginning with "." start from.
    Reader(Runtime& rt, Scene& scene, std::string file, GameObject* base)
        : rt_(rt), scene_(scene), file_(std::move(file)), base_(base) {}

    void run(Component& c, const YAML::Node& node) {
        // These two keys are handled by Builder, so they count as used from the start.
        stack_.push_back({node, {"type", "enabled"}});
        try {
            c.visit(*this);
        } catch (const SceneError&) {
            throw;
        } catch (const std::exception& e) {
            fail(file_, node, std::string(c.typeName()) + ": " + e.what());
        }
        checkUnknown(std::string(c.typeName()));
        stack_.pop_back();
    }
    void runMap(const YAML::Node& node, const std::function<void(Visitor&)>& visit,
                const std::string& what) {
        stack_.push_back({node, {}});
        visit(*this);
        checkUnknown(what);
        stack_.pop_back();
    }

    // As in the other overloads, an absent field leaves the variable alone, so a component's
    // defaults, or values set earlier by a template, stand. A field written as null is present,
    // and fails here because it is no scalar.
    void field(std::string_view name, bool& v) override {
        if (auto n = get(name))
            v = as<bool>(n, name, "true or false");
    }
    void field(std::string_view name, int& v) override {
        if (auto n = get(name))
            v = as<int>(n, name, "an integer");
    }
    void field(std::string_view name, float& v) override {
        if (auto n = get(name))
            v = as<float>(n, name, "a number");
    }
    void field(std::string_view name, double& v) override {
        if (auto n = get(name))
            v = as<double>(n, name, "a number");
    }
    void field(std::string_view name, std::string& v) override {
        if (auto n = get(name)) {
            // Null empties a text, unlike a missing field, which keeps it.
            if (n.IsNull())
                v.clear();
            else if (!n.IsScalar())
                bad(n, name, "a text");
            else
                v = n.Scalar();
        }
    }
    void field(std::string_view name, Vec2& v) override {
        if (auto n = get(name)) {
            auto f = numbers(n, name, 2, 2);
            v = {f[0], f[1]};
        }
    }
    void field(std::string_view name, Vec3& v) override {
        if (auto n = get(name)) {
            auto f = numbers(n, name, 2, 3);
            // Two numbers are enough: [1, 2] reads as 1, 2, 0.
            v = {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
        }
    }
    void field(std::string_view name, Color& v) override {
        if (auto n = get(name)) {
            // In YAML an unquoted # after a space starts a comment, so a file must put such a
            // colour in quotes.
            if (n.IsScalar() && !n.Scalar().empty() && n.Scalar()[0] == '#') {
                v = hexColor(n, name);
            } else {
                auto f = numbers(n, name, 3, 4);
                // Without a fourth number the colour is opaque.
                v = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
            }
        }
    }
    void field(std::string_view name, Rect& v) override {
        if (auto n = get(name)) {
            auto f = numbers(n, name, 4, 4);
            v = {f[0], f[1], f[2], f[3]};
        }
    }
    void field(std::string_view name, std::shared_ptr<Sprite>& v) override {
        if (auto n = get(name)) {
            const std::string path = resourcePath(n, name);
            // Null or an empty path clears the reference silently. A path that finds nothing also
            // leaves null but logs a warning, so a missing picture does not stop the scene from
            // loading.
            v = path.empty() ? nullptr : rt_.resources().loadSprite(path);
            if (!path.empty() && !v)
                warnMissing(n, "sprite", path);
        }
    }
    void field(std::string_view name, std::shared_ptr<Texture>& v) override {
        if (auto n = get(name)) {
            const std::string path = resourcePath(n, name);
            // A texture is reached through the sprite at the same path.
            auto sprite = path.empty() ? nullptr : rt_.resources().loadSprite(path);
            v = sprite ? sprite->texture() : nullptr;
            if (!path.empty() && !v)
                warnMissing(n, "texture", path);
        }
    }
    void field(std::string_view name, std::shared_ptr<TextAsset>& v) override {
        if (auto n = get(name)) {
            const std::string path = resourcePath(n, name);
            v = path.empty() ? nullptr : rt_.resources().loadText(path);
            if (!path.empty() && !v)
                warnMissing(n, "text asset", path);
        }
    }
    void field(std::string_view name, std::shared_ptr<AudioClip>& v) override {
        if (auto n = get(name)) {
            const std::string path = resourcePath(n, name);
            v = path.empty() ? nullptr : rt_.resources().loadClip(path);
            if (!path.empty() && !v)
                warnMissing(n, "audio clip", path);
        }
    }
    // Unlike a missing resource, an object that cannot be found is an error.
    void field(std::string_view name, GameObject*& v) override {
        if (auto n = get(name))
            v = object(n, name);
    }
    // The field names an object, and the first of its components that `matches` accepts is taken.
    // `typeName` serves the error text alone.
    void componentRef(std::string_view name, Component*& v, bool (*matches)(const Component*),
                      std::string_view typeName) override {
        auto n = get(name);
        if (!n)
            return;
        GameObject* o = object(n, name);
        if (!o) {
            v = nullptr;
            return;
        }
        for (Component* c : o->components())
            if (matches(c)) {
                v = c;
                return;
            }
        fail(file_, n,
             "field '" + std::string(name) + "': no " + std::string(typeName) + " on '" +
                 o->path() + "'");
    }
    using Visitor::field;

    // Returns the number of items the visit should go through. With five items at present, a list
    // of three in the file gives 3, null gives 0 and an absent field gives 5.
    std::size_t beginList(std::string_view name, std::size_t currentSize) override {
        YAML::Node n = get(name);
        if (n && !n.IsNull() && !n.IsSequence())
            bad(n, name, "a list");
        const bool present = n && n.IsSequence();
        // A level is pushed even for an absent list, so endList always has one to pop. Its
        // undefined node makes each read below it count as absent, and the existing items keep
        // their values.
        stack_.push_back({present ? n : YAML::Node(YAML::NodeType::Undefined), {}, true});
        return present ? n.size() : (n && n.IsNull() ? 0 : currentSize);
    }
    void beginItem(std::size_t index) override {
        const Level& list = stack_.back();
        // The item is fetched before the push, which may move the stack's storage and leave `list`
        // dangling.
        YAML::Node item = list.node ? list.node[index] : YAML::Node(YAML::NodeType::Undefined);
        stack_.push_back({item, {}, false, true});
    }
    void endItem() override {
        // Only a mapping has field names to check; a plain value was read as the item itself.
        if (stack_.back().node && stack_.back().node.IsMap())
            checkUnknown("a list item");
        stack_.pop_back();
    }
    void endList() override { stack_.pop_back(); }
    // When this returns false nothing was pushed, so the caller must not call endRecord, which
    // would pop the enclosing level.
    bool beginRecord(std::string_view name) override {
        YAML::Node n = get(name);
        if (!n)
            return false;
        if (!n.IsMap())
            bad(n, name, "a mapping");
        stack_.push_back({n, {}});
        return true;
    }
    void endRecord() override {
        checkUnknown("a record");
        stack_.pop_back();
    }

private:
    struct Level {
        YAML::Node node;
        std::set<std::string> used;
        bool isList = false;
        // Lets an empty field name stand for the node itself, as in a list of plain numbers.
        bool isItem = false;
    };

    // Gives an undefined node for anything absent, so callers test it before use. Names are noted
    // as used whether or not the file has them.
    YAML::Node get(std::string_view name) {
        Level& top = stack_.back();
        if (!top.node)
            return YAML::Node(YAML::NodeType::Undefined);
        if (name.empty())
            return top.isItem ? top.node : YAML::Node(YAML::NodeType::Undefined);
        if (!top.node.IsMap())
            return YAML::Node(YAML::NodeType::Undefined);
        const std::string key(name);
        top.used.insert(key);
        // Looked up through a const reference: the non-const operator[] of yaml-cpp may add a
        // missing key to the mapping, which later builds share.
        const YAML::Node& constNode = top.node;
        return constNode[key];
    }
    // Runs after the fields were asked for, so it catches a misspelt name that would otherwise
    // quietly leave the default in place.
    void checkUnknown(const std::string& what) {
        Level& top = stack_.back();
        if (!top.node || !top.node.IsMap())
            return;
        for (const auto& kv : top.node) {
            if (!kv.first.IsScalar())
                fail(file_, kv.first,
                     "a field of " + what + " is named by " + scalarText(kv.first) +
                         ", not a text");
            const std::string key = kv.first.as<std::string>();
            if (!top.used.count(key))
                fail(file_, kv.first, "unknown field '" + key + "' of " + what);
        }
    }
    [[noreturn]] void bad(const YAML::Node& n, std::string_view name, const char* expected) {
        fail(file_, n,
             (name.empty() ? std::string("list item") : "field '" + std::string(name) + "'") +
                 ": expected " + expected + ", found " + scalarText(n));
    }
    // Both a list or mapping and a scalar that does not convert end in the same "expected ...,
    // found ..." message.
    template <class T> T as(const YAML::Node& n, std::string_view name, const char* expected) {
        if (!n.IsScalar())
            bad(n, name, expected);
        try {
            return n.as<T>();
        } catch (const YAML::Exception&) {
            bad(n, name, expected);
        }
    }
    // Takes between `lo` and `hi` numbers; callers fill in what a shorter list leaves out.
    std::vector<float> numbers(const YAML::Node& n, std::string_view name, std::size_t lo,
                               std::size_t hi) {
        const std::string expected =
            lo == hi ? "a list of " + std::to_string(lo) + " numbers"
                     : "a list of " + std::to_string(lo) + " to " + std::to_string(hi) + " numbers";
        if (!n.IsSequence() || n.size() < lo || n.size() > hi)
            bad(n, name, expected.c_str());
        std::vector<float> out;
        for (const auto& e : n)
            out.push_back(as<float>(e, name, expected.c_str()));
        return out;
    }
    Color hexColor(const YAML::Node& n, std::string_view name) {
        const std::string s = n.Scalar().substr(1);
        // Checked up front because std::stoi would accept a sign or stop at a bad digit without
        // complaint.
        if ((s.size() != 6 && s.size() != 8) ||
            s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            bad(n, name, "a colour as #RRGGBB or #RRGGBBAA");
        // Two hex digits become 0 to 1: "#FF8000" gives 255/255 = 1, 128/255 = about 0.5 and 0,
        // with alpha 1.
        auto byte = [&](std::size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
        return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
    }
    std::string resourcePath(const YAML::Node& n, std::string_view name) {
        if (n.IsNull())
            return {};
        if (!n.IsScalar())
            bad(n, name, "a resource path");
        return n.Scalar();
    }
    void warnMissing(const YAML::Node& n, const char* kind, const std::string& path) {
        rt_.logWarning(file_ + ":" + std::to_string(lineOf(n)) + ": no " + kind + " '" + path +
                       "' in the resources");
    }
    GameObject* object(const YAML::Node& n, std::string_view name) {
        if (n.IsNull())
            return nullptr;
        if (!n.IsScalar())
            bad(n, name, "an object path");
        const std::string& path = n.Scalar();
        if (path.empty())
            return nullptr;
        GameObject* o = nullptr;
        // "." is the base object itself, "./Arm" is looked up below it, and any other path starts
        // at the scene's roots.
        if (path == ".") {
            o = base_;
        } else if (path.rfind("./", 0) == 0) {
            o = base_ ? base_->find(path.substr(2)) : nullptr;
        } else {
            o = scene_.find(path);
        }
        if (!o)
            fail(file_, n, "field '" + std::string(name) + "': no object '" + path + "'");
        return o;
    }

    Runtime& rt_;
    Scene& scene_;
    std::string file_;
    GameObject* base_;
    std::vector<Level> stack_;
};

// ---- Building -----------------------------------------------------------------------------------

Vec3 readVec3(const std::string& file, const YAML::Node& n, const char* what, bool scaleLike) {
    if (n.IsScalar()) {
        try {
            const float f = n.as<float>();
            // A single number scales all axes alike, or else sets z: scale 2 is 2, 2, 2 and
            // rotation 90 is 0, 0, 90.
            return scaleLike ? Vec3{f, f, f} : Vec3{0, 0, f};
        } catch (const YAML::Exception&) {
            fail(file, n, std::string(what) + ": expected a number or a list of 2 or 3 numbers");
        }
    }
    if (!n.IsSequence() || n.size() < 2 || n.size() > 3)
        fail(file, n, std::string(what) + ": expected a list of 2 or 3 numbers");
    // The third value has a default that changes nothing: scale [2, 3] becomes 2, 3, 1 and
    // position [2, 3] becomes 2, 3, 0.
    float f[3] = {0, 0, scaleLike ? 1.0f : 0.0f};
    for (std::size_t i = 0; i < n.size(); ++i) {
        try {
            f[i] = n[i].as<float>();
        } catch (const YAML::Exception&) {
            fail(file, n[i], std::string(what) + ": expected a number, found " + scalarText(n[i]));
        }
    }
    return {f[0], f[1], f[2]};
}

// Works in two steps: build() makes objects and attaches components, then applyFields() fills in
// their fields. One Builder serves one scene or one instantiated template, and its object count
// runs over all its build() calls.
class Builder {
public:
    // The file name is read from data_, which is declared earlier and so already set, because the
    // parameter has been moved from by then.
    Builder(Runtime& rt, Scene& scene, std::shared_ptr<const SceneData> data)
        : rt_(rt), scene_(scene), data_(std::move(data)), file_(data_->file) {}

    // `inactiveRoot`: the new root is switched off while it is built (running scenes).
    GameObject& build(const YAML::Node& n, GameObject* parent, GameObject* base, int depth,
                      bool inactiveRoot = false) {
        if (depth > kMaxTemplateDepth)
            fail(file_, n, "templates nest too deeply (a template that uses itself?)");
        GameObject* object = nullptr;
        // A use of a template is built in two layers: the template's node makes the object, then
        // this node is laid over it.
        if (const YAML::Node t = n["template"]) {
            const std::string tname = t.as<std::string>();
            const YAML::Node templates = data_->root["templates"];
            const YAML::Node tnode =
                templates ? templates[tname] : YAML::Node(YAML::NodeType::Undefined);
            if (!tnode)
                fail(file_, t, "no template '" + tname + "'");
            // No base is passed, so the template's root becomes the base and its "./" paths stay
            // within its own copy.
            object = &build(tnode, parent, nullptr, depth + 1, inactiveRoot);
            overlay(*object, n, object, depth);
            if (const YAML::Node name = n["name"])
                object->setName(name.as<std::string>());
        } else {
            // Counted only where an object is really created, so a use of a template is not
            // counted twice.
            if (++objects_ > kMaxObjects)
                fail(file_, n,
                     "more than " + std::to_string(kMaxObjects) +
                         " objects once templates are laid out (templates multiplying?)");
            const std::string name = n["name"] ? n["name"].as<std::string>() : "GameObject";
            object = &scene_.createObject(name, parent);
            // Switched off before the first component is attached, so in a running scene nothing
            // wakes with its fields still unread.
            if (inactiveRoot) {
                object->setActive(false);
                inactiveRoot_ = object;
            }
            // The root of a tree is the base for itself and its plain children, however deep they
            // are.
            if (!base)
                base = object;
            overlay(*object, n, base, depth);
        }
        return *object;
    }

    // Call this after the last build(), so that a field may name an object laid out later. Entries
    // run in the order they were queued: if a template sets speed to 1 and its use sets it to 3,
    // the component reads 1 and then 3.
    void applyFields() {
        for (const Pending& p : pending_) {
            if (p.component->isDestroyed())
                continue;
            // Each entry has a base of its own, so each gets a new Reader.
            Reader reader(rt_, scene_, file_, p.base);
            reader.run(*p.component, p.node);
        }
        pending_.clear();
    }

private:
    struct Pending {
        Component* component;
        YAML::Node node;
        GameObject* base;
    };

    // Changes only what the node names. On a new object that fills in the defaults; on one made
    // from a template it overrides the template's values.
    void overlay(GameObject& o, const YAML::Node& n, GameObject* base, int depth) {
        Transform t = o.transform();
        if (const YAML::Node p = n["position"])
            t.localPosition = readVec3(file_, p, "position", false);
        if (const YAML::Node r = n["rotation"])
            t.localEulerAngles = readVec3(file_, r, "rotation", false);
        if (const YAML::Node s = n["scale"])
            t.localScale = readVec3(file_, s, "scale", true);
        o.setTransform(t);
        // The root being built is switched off for now, so its own flag says nothing about what
        // the file wants. That wish is kept in wantedActive_, where a template sets it and its use
        // may override it.
        bool active = &o == inactiveRoot_ ? wantedActive_ : o.activeSelf();
        if (const YAML::Node a = n["active"]) {
            try {
                active = a.as<bool>();
            } catch (const YAML::Exception&) {
                fail(file_, a, "active: expected true or false, found " + scalarText(a));
            }
        }
        // A root built switched off keeps its flag until it is complete.
        if (&o == inactiveRoot_)
            wantedActive_ = active;
        else
            o.setActive(active);

        // Entries pair up with components already there by type, each component at most once. If a
        // template has one Mover and its use lists two, the first entry changes that Mover and the
        // second attaches another.
        std::set<Component*> overlaid;
        for (const auto& c : n["components"]) {
            const std::string type = c["type"].as<std::string>();
            Component* target = nullptr;
            for (Component* existing : o.components())
                if (existing->typeName() == type && !overlaid.count(existing) &&
                    madeHere_.count(existing) == 0) {
                    target = existing;
                    break;
                }
            if (!target) {
                auto made = rt_.components().create(type);
                if (!made)
                    fail(file_, c["type"], "unknown component type '" + type + "'");
                // Set before attaching, so the object receives the component with its flag already
                // right.
                if (const YAML::Node e = c["enabled"])
                    made->setEnabled(e.as<bool>());
                target = &o.attach(std::move(made));
                madeHere_.insert(target);
            } else if (const YAML::Node e = c["enabled"]) {
                target->setEnabled(e.as<bool>());
            }
            overlaid.insert(target);
            // The fields are queued and not read, because they may refer to objects that do not
            // exist yet.
            pending_.push_back({target, c, base});
        }
        madeHere_.clear();
        // Children are not matched by name: those listed by the use of a template are added after
        // the template's own.
        for (const auto& child : n["children"])
            build(child, &o, base, depth);
    }

public:
    bool wantedActive_ = true; // of a root built switched off
    // Also tells Scene::instantiate what to destroy when the build fails; null as long as no root
    // was made.
    GameObject* inactiveRoot_ = nullptr;

private:
    Runtime& rt_;
    Scene& scene_;
    std::shared_ptr<const SceneData> data_;
    std::string file_;
    std::vector<Pending> pending_;
    std::set<Component*> madeHere_;
    std::size_t objects_ = 0;
};

// ---- Writing fields -----------------------------------------------------------------------------

class Writer : public Visitor {
public:
    YAML::Node out{YAML::NodeType::Map};

    // Copies of a YAML node share their content, so writing to the top of the stack fills in
    // `out`. The lists and mappings below rely on this too: they are put in place first and filled
    // afterwards.
    Writer() { stack_.push_back(out); }

    void field(std::string_view n, bool& v) override { put(n, YAML::Node(v)); }
    void field(std::string_view n, int& v) override { put(n, YAML::Node(v)); }
    void field(std::string_view n, float& v) override { put(n, YAML::Node(v)); }
    void field(std::string_view n, double& v) override { put(n, YAML::Node(v)); }
    void field(std::string_view n, std::string& v) override { put(n, YAML::Node(v)); }
    void field(std::string_view n, Vec2& v) override { put(n, seq({v.x, v.y})); }
    void field(std::string_view n, Vec3& v) override { put(n, seq({v.x, v.y, v.z})); }
    void field(std::string_view n, Color& v) override { put(n, seq({v.r, v.g, v.b, v.a})); }
    void field(std::string_view n, Rect& v) override { put(n, seq({v.x, v.y, v.width, v.height})); }
    void field(std::string_view n, std::shared_ptr<Sprite>& v) override {
        put(n, v ? YAML::Node(v->name()) : YAML::Node(YAML::NodeType::Null));
    }
    void field(std::string_view n, std::shared_ptr<Texture>& v) override {
        // Shows that a texture is set, not which one.
        put(n, v ? YAML::Node("<texture>") : YAML::Node(YAML::NodeType::Null));
    }
    void field(std::string_view n, std::shared_ptr<TextAsset>& v) override {
        put(n, v ? YAML::Node(v->name()) : YAML::Node(YAML::NodeType::Null));
    }
    void field(std::string_view n, std::shared_ptr<AudioClip>& v) override {
        put(n, v ? YAML::Node(v->name()) : YAML::Node(YAML::NodeType::Null));
    }
    void field(std::string_view n, GameObject*& v) override {
        put(n, v ? YAML::Node(v->path()) : YAML::Node(YAML::NodeType::Null));
    }
    void componentRef(std::string_view n, Component*& v, bool (*)(const Component*),
                      std::string_view) override {
        // Written as the path of the object that holds the component, the form in which Reader
        // looks it up.
        put(n, v ? YAML::Node(v->gameObject().path()) : YAML::Node(YAML::NodeType::Null));
    }
    using Visitor::field;
    std::size_t beginList(std::string_view n, std::size_t size) override {
        YAML::Node list(YAML::NodeType::Sequence);
        put(n, list);
        stack_.push_back(list);
        // The size comes back unchanged, so the visit goes through the items that are there.
        return size;
    }
    // Nothing is written yet, since the first field decides what the item is. A nameless value is
    // parked in pendingItem_ and appended by endItem; a named one makes put() open a mapping.
    void beginItem(std::size_t) override { item_ = true; }
    void endItem() override {
        if (pendingItem_) {
            stack_.back().push_back(*pendingItem_);
            pendingItem_.reset();
        }
        item_ = false;
        // Pops the mapping that put() opened for this item; a plain value opened none.
        if (recordItem_) {
            stack_.pop_back();
            recordItem_ = false;
        }
    }
    void endList() override { stack_.pop_back(); }
    bool beginRecord(std::string_view n) override {
        YAML::Node rec(YAML::NodeType::Map);
        put(n, rec);
        stack_.push_back(rec);
        // Always true, so the record's fields are written and endRecord has a level to pop.
        return true;
    }
    void endRecord() override { stack_.pop_back(); }

private:
    static YAML::Node seq(std::initializer_list<float> f) {
        YAML::Node s(YAML::NodeType::Sequence);
        // Flow style keeps a vector on one line, as in [1, 2, 3].
        s.SetStyle(YAML::EmitterStyle::Flow);
        for (float x : f)
            s.push_back(x);
        return s;
    }
    void put(std::string_view name, const YAML::Node& value) {
        if (name.empty()) {
            pendingItem_ = value;
            return;
        }
        if (item_ && stack_.back().IsSequence()) {
            // The first field of a record item: the item becomes a mapping.
            YAML::Node rec(YAML::NodeType::Map);
            // For an item with x = 1 and y = 2, the first field adds an empty mapping to the list
            // and makes it the top of the stack. Clearing item_ then sends y into the same mapping
            // instead of a second one.
            stack_.back().push_back(rec);
            stack_.push_back(rec);
            recordItem_ = true;
            item_ = false;
        }
        stack_.back()[std::string(name)] = value;
    }
    std::vector<YAML::Node> stack_;
    std::optional<YAML::Node> pendingItem_;
    bool item_ = false;
    bool recordItem_ = false;
};

} // namespace

std::shared_ptr<const SceneData> SceneLoader::parseText(std::string_view text,
                                                        const std::string& fileName) {
    YAML::Node root;
    try {
        root = YAML::Load(std::string(text));
    } catch (const YAML::Exception& e) {
        // Syntax errors become a SceneError too, with the line counted from 1, so callers handle
        // one type for bad text.
        fail(fileName, e.mark.line >= 0 ? e.mark.line + 1 : 0, e.msg);
    }
    return parseNode(std::move(root), fileName);
}

std::shared_ptr<const SceneData> SceneLoader::parseFile(const std::string& path) {
    std::string text;
    try {
        // The size limit goes to the reader, so it applies before any YAML is parsed.
        text = readRegularFile(path, kMaxFileBytes);
    } catch (const FileReadError& e) {
        throw SceneError(std::string(e.what()) + " (the scene cannot be read)");
    }
    return parseText(text, path);
}

// Makes a scene that is not running: its objects stay asleep until Scene::activate.
std::unique_ptr<Scene> SceneLoader::build(Runtime& runtime, const std::string& sceneName,
                                          const std::shared_ptr<const SceneData>& data) {
    auto scene = std::make_unique<Scene>(runtime, sceneName);
    try {
        Builder builder(runtime, *scene, data);
        for (const auto& o : data->root["objects"])
            builder.build(o, nullptr, nullptr, 0);
        // Runs once all roots are laid out, so a field of the first root may name an object below
        // the last.
        builder.applyFields();
    } catch (...) {
        // Objects of a half-built scene never woke up: free them without hooks.
        scene->roots_.clear();
        throw;
    }
    if (const YAML::Node l = data->root["sortingLayers"]) {
        std::vector<std::string> layers;
        for (const auto& name : l)
            layers.push_back(name.as<std::string>());
        scene->setSortingLayers(std::move(layers));
    }
    // Each entry shares the parsed file, which therefore lives as long as the scene can still
    // instantiate from it.
    if (const YAML::Node t = data->root["templates"])
        for (const auto& kv : t)
            scene->templates_[kv.first.as<std::string>()] =
                std::make_shared<SceneTemplate>(SceneTemplate{data, kv.second});
    return scene;
}

// Builds the copy switched off, names it, fills in its fields and only then lets it become active,
// so hooks run on a complete tree even when the scene is running.
GameObject& Scene::instantiate(std::string_view templateName, GameObject* parent) {
    auto it = templates_.find(templateName);
    if (it == templates_.end())
        throw SceneError("scene '" + name_ + "': no template '" + std::string(templateName) + "'");
    const SceneTemplate& t = *it->second;
    Builder builder(*runtime_, *this, t.data);
    GameObject* root = nullptr;
    try {
        root = &builder.build(t.node, parent, nullptr, 0, true);
        // Otherwise the copy would be called "GameObject", or after the inner template if this one
        // is based on another.
        if (const YAML::Node n = t.node["name"]; !n)
            root->setName(std::string(templateName));
        builder.applyFields();
    } catch (...) {
        // Built switched off, so nothing woke up; the remains go at the end of the frame.
        if (builder.inactiveRoot_)
            builder.inactiveRoot_->destroy();
        throw;
    }
    // This is the moment the copy may wake. With "active: false" in the template it stays off
    // until someone switches it on.
    root->setActive(builder.wantedActive_);
    return *root;
}

// Sets fields on a component that already exists; names left out keep their values. Fields are
// assigned as they are read, so when a later one fails the earlier ones stay changed.
void SceneLoader::applyFields(Component& component, std::string_view yaml, Scene& scene) {
    YAML::Node node;
    try {
        node = YAML::Load(std::string(yaml));
    } catch (const YAML::Exception& e) {
        fail("<fields>", e.mark.line >= 0 ? e.mark.line + 1 : 0, e.msg);
    }
    // Empty text means no fields, and an empty mapping lets it through without touching the
    // component.
    if (node.IsNull())
        node = YAML::Node(YAML::NodeType::Map);
    if (!node.IsMap())
        fail("<fields>", node, "fields must be a mapping");
    // The component's own object is the base, so "." in a field means that object.
    Reader reader(scene.runtime(), scene, "<fields>", &component.gameObject());
    reader.run(component, node);
}

// visit() hands out references that could be written to, hence the non-const component, but Writer
// only reads through them.
std::string SceneLoader::dumpFields(Component& component) {
    Writer w;
    component.visit(w);
    YAML::Emitter e;
    e << w.out;
    // The characters belong to the emitter; they are copied into the returned string before it is
    // destroyed.
    return e.c_str();
}

} // namespace engine
