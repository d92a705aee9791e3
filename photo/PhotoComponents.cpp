#include "photo/PhotoComponents.h"

#include "engine/ComponentRegistry.h"
#include "photo/PomerajLika.h"
#include "photo/SlikanjeSkripta.h"
#include "photo/UcitajSliku.h"

namespace game {

void registerPhotoComponents(engine::ComponentRegistry& registry) {
    registry.add<SlikanjeSkripta>();
    registry.add<UcitajSliku>();
    registry.add<PomerajLika>();
}

} // namespace game
