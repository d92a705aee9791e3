#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The splash, loader and loading-scene components and the background aspect rule.
void registerCoreComponents(engine::ComponentRegistry& registry);

} // namespace game
