/*
 * Adds the splash, loading and background-scaling component types to the registry it is given,
 * keeping no state of its own and leaving the registry with the caller.
 */
#include "core/CoreComponents.h"

#include "core/BackgroundAspect.h"
#include "core/LoadScene.h"
#include "core/LoadingPhoto.h"
#include "core/LoadingScript.h"
#include "core/Splash.h"
#include "core/SplashLoad.h"
#include "engine/ComponentRegistry.h"

namespace game {

void registerCoreComponents(engine::ComponentRegistry& registry) {
    registry.add<Splash>();
    registry.add<LoadingScript>();
    registry.add<LoadingPhoto>();
    registry.add<SplashLoad>();
    registry.add<LoadScene>();
    registry.add<BackgroundAspect>();
}

} // namespace game
