#pragma once

// The components of ui/: localisation, the screen-edge anchors and draw order, the settings
// dialog and the small audio helpers.

namespace engine {
class ComponentRegistry;
}

namespace game {

void registerUiComponents(engine::ComponentRegistry& registry);

} // namespace game
