#include "dressup/SirinaEkrana.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/UIRect.h"

#include <algorithm>
#include <cmath>

namespace game {

void SirinaEkrana::visit(engine::Visitor& v) {
    v.field("margina", margina);
}

void SirinaEkrana::start() {
    engine::UIRect* rect = gameObject().getComponent<engine::UIRect>();
    const engine::Camera* camera = engine::Camera::main(runtime());
    const float scale = std::abs(gameObject().lossyScale().x);
    if (!rect || !camera || scale <= 0) {
        runtime().log().warning("SirinaEkrana on " + gameObject().path() +
                                ": no rectangle or no main camera");
        return;
    }
    const float worldWidth = camera->worldView().width - 2 * margina;
    rect->size.x = std::max(0.0f, worldWidth) / scale;
}

} // namespace game
