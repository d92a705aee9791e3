/*
 * Start walks the list that visit exposes as a field and skips empty entries.
 */
#include "dressup/Efekti.h"

#include "engine/ParticleSystem.h"

namespace game {

void Efekti::visit(engine::Visitor& v) {
    v.field("efekti", efekti);
}

void Efekti::start() {
    for (engine::ParticleSystem* p : efekti)
        if (p)
            p->sortingLayerName = "text";
}

} // namespace game
