/*
 * Registers the panel's four component types in one call; another component type for the panel
 * needs its own line in the function below.
 */
#include "moregames/MoreGamesComponents.h"

#include "engine/ComponentRegistry.h"
#include "moregames/IgraPodaci.h"
#include "moregames/MGSlider.h"
#include "moregames/PodesiMoreGamesWWW.h"
#include "moregames/UcitajSaServera.h"

namespace game {

void registerMoreGamesComponents(engine::ComponentRegistry& registry) {
    registry.add<IgraPodaci>();
    registry.add<UcitajSaServera>();
    registry.add<PodesiMoreGamesWWW>();
    registry.add<MGSlider>();
}

} // namespace game
