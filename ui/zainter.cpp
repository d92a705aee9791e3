/*
 * Sets the clip before playing, so a clip left on the source by other code is replaced; without a
 * source the request is ignored.
 */
#include "ui/zainter.h"

#include "engine/AudioSource.h"

namespace game {

void zainter::ZaKlike() {
    if (!Zvuk)
        return;
    Zvuk->setClip(Pesma);
    Zvuk->play();
}

void zainter::visit(engine::Visitor& v) {
    v.field("Zvuk", Zvuk);
    v.field("Pesma", Pesma);
    v.operation("ZaKlike", [this] { ZaKlike(); });
}

} // namespace game
