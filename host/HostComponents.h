#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The ads facade, the analytics sender and the messenger.
void registerHostComponents(engine::ComponentRegistry& registry);

} // namespace game
