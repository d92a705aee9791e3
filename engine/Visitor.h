#pragma once

// Each component declares its fields and its named operations once, in
// `void visit(Visitor& v) override`. The scene loader, object copies, message delivery and tests
// all go through that one declaration, so a field's name in a scene file is the name given here.
//
//   void visit(Visitor& v) override {
//       v.field("speed", speed);               // int, float, bool, text, Vec2, Vec3, Color, ...
//       v.field("target", target);             // GameObject* or a component pointer: object path
//       v.field("icons", icons);               // std::vector of any of the above
//       v.list("clips", clips);                // std::vector<Record> where Record has visit()
//       v.record("fill", fill);                // one nested Record
//       v.operation("Show", [this] { show(); });
//       v.operation("Pick", [this](int i) { pick(i); }, IntRange{0, 13});
//       v.operation("Say", [this](const std::string& s) { say(s); });
//   }

#include "engine/Math.h"
#include "engine/Message.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject;
class Component;
class Sprite;
class Texture;
class TextAsset;
class AudioClip;

class Visitor {
public:
    virtual ~Visitor() = default;

    // ---- Plain fields ---------------------------------------------------------------------------
    virtual void field(std::string_view name, bool& value) = 0;
    virtual void field(std::string_view name, int& value) = 0;
    virtual void field(std::string_view name, float& value) = 0;
    virtual void field(std::string_view name, double& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
    virtual void field(std::string_view name, Vec2& value) = 0;
    virtual void field(std::string_view name, Vec3& value) = 0;
    virtual void field(std::string_view name, Color& value) = 0;
    virtual void field(std::string_view name, Rect& value) = 0;

    // ---- Resources, written in scene files as resource paths -----------------------------------
    // (paths below the assets' resources folder, without extension, as Resources takes them).
    virtual void field(std::string_view name, std::shared_ptr<Sprite>& value) = 0;
    virtual void field(std::string_view name, std::shared_ptr<Texture>& value) = 0;
    virtual void field(std::string_view name, std::shared_ptr<TextAsset>& value) = 0;
    virtual void field(std::string_view name, std::shared_ptr<AudioClip>& value) = 0;

    // ---- References, written in scene files as object paths -------------------------------------
    virtual void field(std::string_view name, GameObject*& value) = 0;
    // A component of the type `matches` accepts, on the object at the path (the first such).
    virtual void componentRef(std::string_view name, Component*& value,
                              bool (*matches)(const Component*), std::string_view typeName) = 0;

    template <class T>
    requires(std::derived_from<T, Component> &&
             !std::same_as<T, Component>) void field(std::string_view name, T*& value) {
        Component* c = value;
        componentRef(name, c, &matchesType<T>, T::kTypeName);
        value = dynamic_cast<T*>(c);
    }
    void field(std::string_view name, Component*& value) {
        componentRef(name, value, &matchesAny, "Component");
    }

    // ---- Enumerations, stored as their integer values -------------------------------------------
    template <class E>
    requires std::is_enum_v<E>
    void field(std::string_view name, E& value) {
        int v = static_cast<int>(value);
        field(name, v);
        value = static_cast<E>(v);
    }

    // ---- Lists and records ----------------------------------------------------------------------
    // A list of plain fields, references or resources.
    template <class T> void field(std::string_view name, std::vector<T>& items) {
        const std::size_t n = beginList(name, items.size());
        if (n != items.size())
            items.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            beginItem(i);
            field(std::string_view{}, items[i]);
            endItem();
        }
        endList();
    }
    // A list of records: T has `void visit(Visitor&)`.
    template <class T> void list(std::string_view name, std::vector<T>& items) {
        const std::size_t n = beginList(name, items.size());
        if (n != items.size())
            items.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            beginItem(i);
            items[i].visit(*this);
            endItem();
        }
        endList();
    }
    // One nested record: T has `void visit(Visitor&)`.
    template <class T> void record(std::string_view name, T& value) {
        if (beginRecord(name)) {
            value.visit(*this);
            endRecord();
        }
    }

    // Protocol behind list() and record(); an item's own value is visited under the empty name.
    // beginList returns how many items to visit (a reader returns what its source holds, a
    // writer returns `currentSize`). beginRecord returns false when the source has no such record.
    virtual std::size_t beginList(std::string_view name, std::size_t currentSize) = 0;
    virtual void beginItem(std::size_t index) = 0;
    virtual void endItem() = 0;
    virtual void endList() = 0;
    virtual bool beginRecord(std::string_view name) = 0;
    virtual void endRecord() = 0;

    // ---- Operations by name (bound by buttons, called by messages) ------------------------------
    using Operation = std::function<void(const CallArg&)>;
    // `range`: the integers an Int operation accepts (IntRange::any() for the other kinds).
    virtual void operation(std::string_view name, ArgKind kind, const Operation& call,
                           IntRange range) {
        (void)name, (void)kind, (void)call, (void)range;
    }
    // The callable is copied (lambdas capturing `this` are the usual case). It takes nothing, an
    // int, a GameObject* (named by its path in scene files and messages) or a text. An operation
    // taking an int names the values it accepts: v.operation("Pick", f, IntRange{0, 13}).
    template <class F> void operation(std::string_view name, F f, IntRange range) {
        static_assert(std::is_invocable_v<F&, int>,
                      "a range belongs to an operation taking an int");
        operation(name, ArgKind::Int,
                  Operation([f](const CallArg& a) mutable { f(std::get<int>(a)); }), range);
    }
    template <class F> void operation(std::string_view name, F f) {
        constexpr IntRange any = IntRange::any();
        if constexpr (std::is_invocable_v<F&>) {
            operation(name, ArgKind::None, Operation([f](const CallArg&) mutable { f(); }), any);
        } else if constexpr (std::is_invocable_v<F&, int>) {
            static_assert(sizeof(F) == 0, "an operation taking an int names the values it accepts: "
                                          "v.operation(name, f, IntRange{min, max})");
        } else if constexpr (std::is_invocable_v<F&, GameObject*>) {
            operation(name, ArgKind::Object,
                      Operation([f](const CallArg& a) mutable { f(std::get<GameObject*>(a)); }),
                      any);
        } else {
            static_assert(std::is_invocable_v<F&, const std::string&>,
                          "an operation takes nothing, an int, a GameObject* or a text");
            operation(name, ArgKind::Text,
                      Operation([f](const CallArg& a) mutable { f(std::get<std::string>(a)); }),
                      any);
        }
    }

private:
    template <class T> static bool matchesType(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }
    static bool matchesAny(const Component*) { return true; }
};

// A visitor that ignores every field: the base for visitors that look only at operations or
// only at a few field kinds.
class NullVisitor : public Visitor {
public:
    void field(std::string_view, bool&) override {}
    void field(std::string_view, int&) override {}
    void field(std::string_view, float&) override {}
    void field(std::string_view, double&) override {}
    void field(std::string_view, std::string&) override {}
    void field(std::string_view, Vec2&) override {}
    void field(std::string_view, Vec3&) override {}
    void field(std::string_view, Color&) override {}
    void field(std::string_view, Rect&) override {}
    void field(std::string_view, std::shared_ptr<Sprite>&) override {}
    void field(std::string_view, std::shared_ptr<Texture>&) override {}
    void field(std::string_view, std::shared_ptr<TextAsset>&) override {}
    void field(std::string_view, std::shared_ptr<AudioClip>&) override {}
    void field(std::string_view, GameObject*&) override {}
    void componentRef(std::string_view, Component*&, bool (*)(const Component*),
                      std::string_view) override {}
    using Visitor::field;
    std::size_t beginList(std::string_view, std::size_t currentSize) override {
        return currentSize;
    }
    void beginItem(std::size_t) override {}
    void endItem() override {}
    void endList() override {}
    bool beginRecord(std::string_view) override { return true; }
    void endRecord() override {}
};

} // namespace engine
