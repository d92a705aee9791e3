/*
 * Loops wing pictures on a sprite renderer for as long as the object is active. Activation and
 * ChangeWings both lead to a restart of the one routine, and the path in use is kept for the next
 * activation.
 */
#include "dressup/KrilaAnimScipta.h"

#include "dressup/ButtonManager.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"

#include <array>
#include <stdexcept>

namespace game {

std::string KrilaAnimScipta::wingsPath(int redBrojLika) {
    static constexpr std::array<const char*, 4> kPaths{
        "Odeca/Dinah/Cipele/1", "Odeca/Aria/Cipele/1", "Odeca/Philip/Cipele/1",
        "Odeca/Character4/Cipele/1"};
    if (redBrojLika < 0 || redBrojLika > 3)
        return {};
    return kPaths[static_cast<std::size_t>(redBrojLika)];
}

void KrilaAnimScipta::visit(engine::Visitor& v) {
    v.field("pathTo", pathTo);
    v.operation("ChangeWings", [this](const std::string& path) { ChangeWings(path); });
}

void KrilaAnimScipta::onEnable() {
    // A path set earlier, also through ChangeWings, wins over the character's default.
    if (pathTo.empty())
        pathTo = wingsPath(ButtonManager::redBrojLika);
    ChangeWings(pathTo);
}

void KrilaAnimScipta::ChangeWings(const std::string& path) {
    pathTo = path;
    // Two routines running at once would both write the sprite, so the old one ends first.
    stopRoutine(animation_);
    animation_ = startRoutine(WingAnimation());
}

engine::Routine KrilaAnimScipta::WingAnimation() {
    const auto frames = runtime().resources().loadAllSprites(pathTo);
    auto* renderer = gameObject().getComponent<engine::SpriteRenderer>();
    if (!renderer)
        throw std::runtime_error("KrilaAnimScipta needs a SpriteRenderer");
    co_await engine::waitSeconds(0.1);
    while (gameObject().activeInHierarchy())
        for (std::size_t frame = 0; frame < 3; ++frame) {
            renderer->sprite = frames.at(frame);
            // This wait also keeps the outer loop from spinning: a beat of frames 0, 1 and 2 lasts
            // about 0.3 seconds.
            co_await engine::waitSeconds(0.1);
        }
}

} // namespace game
