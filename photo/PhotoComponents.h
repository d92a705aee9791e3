#pragma once

// The components of photo/: the camera and gallery photo shoots and the gestures on the
// character.

namespace engine {
class ComponentRegistry;
}

namespace game {

void registerPhotoComponents(engine::ComponentRegistry& registry);

} // namespace game
