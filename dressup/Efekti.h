#pragma once

// Puts the play scene's particle effects on the sorting layer "text", in front of the sprites,
// once before its first frame.

#include "engine/Component.h"

#include <vector>

namespace engine {
class ParticleSystem;
}

namespace game {

class Efekti : public engine::Component {
public:
    DRESSUP_COMPONENT(Efekti)

    std::vector<engine::ParticleSystem*> efekti;

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
