#pragma once

// The components of photo/: the camera and gallery photo shoots, the gestures on the character
// and the final screen.

namespace engine {
class ComponentRegistry;
}

namespace game {

void registerPhotoComponents(engine::ComponentRegistry& registry);

} // namespace game
