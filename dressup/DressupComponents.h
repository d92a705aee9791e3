#pragma once

// The components of dressup/: the play scene's controller, the wardrobes, the background
// changer, the sound board and effect layer, and the scene root.

namespace engine {
class ComponentRegistry;
}

namespace game {

void registerDressupComponents(engine::ComponentRegistry& registry);

} // namespace game
