/*
 * Swaps hair pictures on a sprite renderer from a single endless routine. Activation settles the
 * path and goes through ChangeHair, which replaces the running routine, so new hair and
 * reactivation take the same way.
 */
#include "dressup/KosaAnimSkripta.h"

#include "dressup/ButtonManager.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

#include <array>
#include <stdexcept>

namespace game {

std::string KosaAnimSkripta::hairPath(int redBrojLika) {
    static constexpr std::array<const char*, 4> kPaths{"Odeca/Dinah/Kosa/1", "Odeca/Aria/Kosa/1",
                                                       "Odeca/Philip/Kosa/1",
                                                       "Odeca/Character4/Kosa/1"};
    // Tested before the cast, which would turn -1 into a huge index.
    if (redBrojLika < 0 || redBrojLika > 3)
        return {};
    return kPaths[static_cast<std::size_t>(redBrojLika)];
}

void KosaAnimSkripta::visit(engine::Visitor& v) {
    v.field("pathToHair", pathToHair);
    v.operation("ChangeHair", [this](const std::string& path) { ChangeHair(path); });
}

void KosaAnimSkripta::onEnable() {
    if (pathToHair.empty())
        pathToHair = hairPath(ButtonManager::redBrojLika);
    ChangeHair(pathToHair);
}

void KosaAnimSkripta::ChangeHair(const std::string& path) {
    pathToHair = path;
    // Without this stop, the old routine would go on writing its own frames between those of the
    // new one.
    stopRoutine(animation_);
    animation_ = startRoutine(HairAnimation());
}

engine::Routine KosaAnimSkripta::HairAnimation() {
    const auto frames = runtime().resources().loadAllSprites(pathToHair);
    auto* renderer = gameObject().getComponent<engine::SpriteRenderer>();
    if (!renderer)
        throw std::runtime_error("KosaAnimSkripta needs a SpriteRenderer");
    static constexpr std::array<std::size_t, 4> kSway{0, 1, 2, 1};
    while (gameObject().activeInHierarchy()) {
        // One draw sets both length and speed: odd is slow, even is quick. A 4 gives 4 sways of 4
        // pictures at 0.15 seconds, about 2.4 seconds.
        const int r = runtime().random().range(1, 10);
        const double d = r % 2 != 0 ? 0.25 : 0.15;
        for (int cycle = 0; cycle < r; ++cycle)
            for (std::size_t frame : kSway) {
                // at() throws if the path held fewer than three pictures.
                renderer->sprite = frames.at(frame);
                co_await engine::waitSeconds(d);
                co_await engine::endOfFrame();
            }
    }
}

} // namespace game
