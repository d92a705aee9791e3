#pragma once

// Silences an audio mixer for the rest of the run: once before its first frame the mixer's
// parameter "MasterVolume" becomes -80 dB. Nothing raises it again.

#include "engine/Component.h"

namespace engine {
class AudioMixer;
}

namespace game {

class GasiZvuk : public engine::Component {
public:
    DRESSUP_COMPONENT(GasiZvuk)

    engine::AudioMixer* mixer = nullptr;

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
