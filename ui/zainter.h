#pragma once

// Plays a set clip when a control asks: ZaKlike puts `Pesma` on the audio source `Zvuk` and
// plays it from the start.

#include "engine/Component.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace game {

class zainter : public engine::Component {
public:
    DRESSUP_COMPONENT(zainter)

    engine::AudioSource* Zvuk = nullptr;
    std::shared_ptr<engine::AudioClip> Pesma;

    void ZaKlike();

    void visit(engine::Visitor& v) override;
};

} // namespace game
