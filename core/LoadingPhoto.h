#pragma once

// The loading text's colour cycle, for a loading text other than the loading scene's own: every
// frame the text mesh of `textLoading` takes the blend of `colorA` and `colorB` at `t`, and once
// `t` has reached 1, the blend of `colorB` and `colorA` at `reverseT`; each half advances by
// frame time / 1.2 until it reaches 1. Both colours are opaque white unless the scene sets them.

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace game {

// One frame of the cycle (shared with LoadingScript).
void pulseLoadingText(engine::GameObject* textLoading, float& t, float& reverseT,
                      engine::Color colorA, engine::Color colorB, float deltaTime);

class LoadingPhoto : public engine::Component {
public:
    DRESSUP_COMPONENT(LoadingPhoto)

    engine::GameObject* textLoading = nullptr;
    float t = 0;
    float reverseT = 0;
    engine::Color colorA = engine::Color::white();
    engine::Color colorB = engine::Color::white();

    void visit(engine::Visitor& v) override;

protected:
    void update() override;
};

} // namespace game
