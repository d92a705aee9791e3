#pragma once

// The components of the more-games panel: the catalogue loader, the banner entries, the column
// and its slider.

namespace engine {
class ComponentRegistry;
}

namespace game {

void registerMoreGamesComponents(engine::ComponentRegistry& registry);

} // namespace game
