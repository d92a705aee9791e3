/*
 * Sets the linked mixer's "MasterVolume" to -80 at start, if one is linked.
 */
#include "ui/GasiZvuk.h"

#include "engine/AudioMixer.h"

namespace game {

void GasiZvuk::start() {
    if (mixer)
        mixer->setFloat("MasterVolume", -80);
}

void GasiZvuk::visit(engine::Visitor& v) {
    v.field("mixer", mixer);
}

} // namespace game
