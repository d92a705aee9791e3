/*
 * Adds the component classes of ui/ to the engine's registry in a single call. The class is passed
 * as a template argument, so its header has to be included above; a new component here needs both
 * the include and its own add line.
 */
#include "ui/UiComponents.h"

#include "engine/ComponentRegistry.h"
#include "ui/ForsirajIspred.h"
#include "ui/ForsirajIspred_2.h"
#include "ui/GasiZvuk.h"
#include "ui/KlizacJacine.h"
#include "ui/Lokalizacija.h"
#include "ui/LokalizacijaHome.h"
#include "ui/Obavestenje.h"
#include "ui/PoravnajDesnoDole.h"
#include "ui/PoravnajLevoDole.h"
#include "ui/PoravnajLevoGore.h"
#include "ui/SettingMenu.h"
#include "ui/ZalepiDesno.h"
#include "ui/ZalepiDesnoGoreMain.h"
#include "ui/ZalepiDole.h"
#include "ui/ZalepiGore.h"
#include "ui/ZalepiLevo.h"
#include "ui/ispredText.h"
#include "ui/zainter.h"

namespace game {

void registerUiComponents(engine::ComponentRegistry& registry) {
    // LokalizovaniNatpis, from the same header, has no line here: it is a plain struct held by
    // value in its owner's Natpisi list, not a component.
    registry.add<Lokalizacija>();
    registry.add<LokalizacijaHome>();
    registry.add<Obavestenje>();
    registry.add<ZalepiGore>();
    registry.add<ZalepiDesnoGoreMain>();
    registry.add<ZalepiDole>();
    registry.add<ZalepiLevo>();
    registry.add<ZalepiDesno>();
    registry.add<PoravnajDesnoDole>();
    registry.add<PoravnajLevoDole>();
    registry.add<PoravnajLevoGore>();
    registry.add<ForsirajIspred>();
    registry.add<ForsirajIspred_2>();
    registry.add<ispredText>();
    registry.add<SettingMenu>();
    registry.add<KlizacJacine>();
    registry.add<GasiZvuk>();
    registry.add<zainter>();
}

} // namespace game
