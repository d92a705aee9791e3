/*
 * Adds the home scene's component types to the registry it is given and keeps no state of its own.
 */
#include "home/HomeComponents.h"

#include "engine/ComponentRegistry.h"
#include "home/GlavnaBiranje.h"
#include "home/ScrollSnapRect.h"
#include "home/Sound.h"

namespace game {

void registerHomeComponents(engine::ComponentRegistry& registry) {
    registry.add<GlavnaBiranje>();
    registry.add<Sound>();
    registry.add<ScrollSnapRect>();
}

} // namespace game
