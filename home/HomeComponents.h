#pragma once

// The components of the home scene: its controller, its sounds and the page-snapping strip.

namespace engine {
class ComponentRegistry;
}

namespace game {

void registerHomeComponents(engine::ComponentRegistry& registry);

} // namespace game
