#pragma once

// The scaling every full-screen background applies when it becomes active, by the aspect
// a = width / height of the main camera (single precision, compared in double precision with
// strict bounds, in this order):
//   a > 0.63  -> scale (1.75, 1.75, 1)
//   a > 0.7   -> scale (1.95, 1.95, 1)
//   a < 0.6   -> scale (n, n, 1), n = 1.47 for the splash, loading and home backgrounds and
//                1.55 for the play scene's background
// For 0.6 <= a <= 0.63 the scale set in the scene stays.
//
// The splash, loading, home and play controllers call applyBackgroundAspect() on their
// background objects; other backgrounds can carry the component instead.

#include "engine/Component.h"

namespace engine {
class GameObject;
class Runtime;
} // namespace engine

namespace game {

inline constexpr float kNarrowScaleHome = 1.47f; // splash, loading and home backgrounds
inline constexpr float kNarrowScalePlay = 1.55f; // the play scene's background

// The aspect of the main camera, or of the screen when the scene has no camera.
float mainCameraAspect(engine::Runtime& runtime);

// Applies the rule to `background` for the given aspect. Returns true when it set a scale.
bool applyBackgroundAspect(engine::GameObject& background, float aspect, float narrowScale);
// The same with the main camera's aspect.
bool applyBackgroundAspect(engine::GameObject& background, float narrowScale);

// The rule as a component: applied to its own object each time the object becomes active.
class BackgroundAspect : public engine::Component {
public:
    DRESSUP_COMPONENT(BackgroundAspect)

    float narrowScale = kNarrowScaleHome;

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;
};

} // namespace game
