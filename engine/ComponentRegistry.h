#pragma once

// Component types by name, for scene files and copies. Each Runtime has its own registry; the
// engine's own components are added by registerEngineComponents(), the game's by its own
// function, both called by whoever builds the Runtime (the app, a test fixture).

#include "engine/Component.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    requires std::derived_from<T, Component>
    void add() {
        add(std::string(T::kTypeName), [] { return std::make_unique<T>(); });
    }
    // A second registration of a name replaces the first.
    void add(std::string typeName, Factory factory);

    bool has(std::string_view typeName) const;
    // nullptr for an unknown name.
    std::unique_ptr<Component> create(std::string_view typeName) const;
    std::vector<std::string> names() const; // sorted

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

// The components the engine ships (renderers, interface, animation, audio, physics, camera).
void registerEngineComponents(ComponentRegistry& registry);

} // namespace engine
