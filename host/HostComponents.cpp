/*
 * Registers the three component types that talk to the host, so that the caller needs none of
 * their headers.
 */
#include "host/HostComponents.h"

#include "engine/ComponentRegistry.h"
#include "host/Adtools_3.h"
#include "host/DugmiciKomunikacija.h"
#include "host/Komunikacija.h"

namespace game {

void registerHostComponents(engine::ComponentRegistry& registry) {
    registry.add<Adtools_3>();
    registry.add<DugmiciKomunikacija>();
    registry.add<Komunikacija>();
}

} // namespace game
