/*
 * Keeps factories in a map ordered by type name, from which create() builds components and names()
 * gets its sorting.
 */
#include "engine/ComponentRegistry.h"

namespace engine {

void ComponentRegistry::add(std::string typeName, Factory factory) {
    factories_[std::move(typeName)] = std::move(factory);
}

bool ComponentRegistry::has(std::string_view typeName) const {
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    return factories_.find(typeName) != factories_.end();
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view typeName) const {
    auto it = factories_.find(typeName);
    if (it == factories_.end())
        return nullptr;
    return it->second();
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, f] : factories_)
        out.push_back(name);
    return out;
}

} // namespace engine
