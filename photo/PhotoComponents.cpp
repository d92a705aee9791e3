/*
 * Adds the four photo components to the registry it is given; a further component type would need
 * its own add call here.
 */
#include "photo/PhotoComponents.h"

#include "engine/ComponentRegistry.h"
#include "photo/PomerajLika.h"
#include "photo/SlikanjeSkripta.h"
#include "photo/UcitajSliku.h"
#include "photo/ZadnjiEkran.h"

namespace game {

void registerPhotoComponents(engine::ComponentRegistry& registry) {
    registry.add<SlikanjeSkripta>();
    registry.add<UcitajSliku>();
    registry.add<PomerajLika>();
    registry.add<ZadnjiEkran>();
}

} // namespace game
