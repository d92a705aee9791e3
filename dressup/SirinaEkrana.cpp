#include "dressup/SirinaEkrana.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScrollRect.h"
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
    // A scroll window keeps showing the part of its content the scene put in it: the content
    // stays at the same scroll position (0 its left end) while the window widens or narrows.
    engine::ScrollRect* scroll = gameObject().getComponent<engine::ScrollRect>();
    const bool keep = scroll && scroll->content && scroll->horizontal;
    const float position = keep ? scroll->horizontalNormalizedPosition() : 0.0f;
    const float worldWidth = camera->worldView().width - 2 * margina;
    rect->size.x = std::max(0.0f, worldWidth) / scale;
    if (keep)
        scroll->setHorizontalNormalizedPosition(position);
}

} // namespace game
