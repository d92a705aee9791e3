/*
 * Chooses a background's scale from the aspect of the main camera, or of the screen without one,
 * either when a controller calls the free functions or when the component is enabled.
 */
#include "core/BackgroundAspect.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace game {

float mainCameraAspect(engine::Runtime& runtime) {
    if (const engine::Camera* camera = engine::Camera::main(runtime))
        return camera->aspect();
    return runtime.screen().aspect();
}

bool applyBackgroundAspect(engine::GameObject& background, float aspect, float narrowScale) {
    // Widening keeps the float's rounding: 0.7f becomes about 0.69999999, which is not above 0.7
    // and so keeps 1.75.
    const double a = static_cast<double>(aspect);
    bool set = false;
    if (a > 0.63) {
        background.setLocalScale({1.75f, 1.75f, 1.0f});
        set = true;
    }
    // Must come after the 0.63 test, since 0.75 passes both and has to end at 1.95.
    if (a > 0.7) {
        background.setLocalScale({1.95f, 1.95f, 1.0f});
        set = true;
    }
    if (a < 0.6) {
        background.setLocalScale({narrowScale, narrowScale, 1.0f});
        set = true;
    }
    return set;
}

bool applyBackgroundAspect(engine::GameObject& background, float narrowScale) {
    return applyBackgroundAspect(background, mainCameraAspect(background.runtime()), narrowScale);
}

void BackgroundAspect::visit(engine::Visitor& v) {
    v.field("narrowScale", narrowScale);
}

void BackgroundAspect::onEnable() {
    applyBackgroundAspect(gameObject(), narrowScale);
}

} // namespace game
