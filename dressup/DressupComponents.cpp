/*
 * Hands the component types of the play scene to the registry in one call. Each type needs its own
 * add line here; a new class of this folder is not registered by this function until it gets one.
 */
#include "dressup/DressupComponents.h"

#include "dressup/ButtonManager.h"
#include "dressup/Efekti.h"
#include "dressup/Glavna.h"
#include "dressup/KosaAnimSkripta.h"
#include "dressup/KrilaAnimScipta.h"
#include "dressup/MenjajTeksturu.h"
#include "dressup/PromeniPozadinu.h"
#include "dressup/SirinaEkrana.h"
#include "dressup/Voice.h"
#include "engine/ComponentRegistry.h"

namespace game {

void registerDressupComponents(engine::ComponentRegistry& registry) {
    registry.add<ButtonManager>();
    registry.add<MenjajTeksturu>();
    registry.add<PromeniPozadinu>();
    registry.add<Voice>();
    registry.add<Efekti>();
    registry.add<Glavna>();
    registry.add<SirinaEkrana>();
    registry.add<KosaAnimSkripta>();
    registry.add<KrilaAnimScipta>();
}

} // namespace game
