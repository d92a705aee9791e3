/*
 * Turns pointer presses and releases into named actions by casting rays into the scene and looking
 * up the hit object's name. release() needs no earlier press and may run several hits, while
 * touchDown() and touchUp() work as a pair and run at most one. The pair shares pressedPath_ and
 * the caller's rez, which must be kept from press to release.
 */
#include "core/TapDispatch.h"

#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"

namespace game {

namespace {

engine::GameObject* firstHit(engine::Runtime& runtime, engine::Vec2 point) {
    const auto hit = engine::Physics::raycastFromScreen(runtime, point, TapDispatch::kRayLength);
    return hit ? hit->object : nullptr;
}

} // namespace

std::string TapDispatch::RaycastFunct(engine::Runtime& runtime, engine::Vec2 tach) {
    return engine::Physics::raycastName(runtime, tach, kRayLength);
}

std::string TapDispatch::RaycastFunct(engine::Runtime& runtime, engine::Vec3 tach) {
    return RaycastFunct(runtime, engine::Vec2{tach.x, tach.y});
}

// The match is case-sensitive and may sit anywhere in the name.
void TapDispatch::AnimateButton(engine::GameObject* object) {
    if (!object || object->name().find("btn") == std::string::npos)
        return;
    if (auto* anim = object->getComponent<engine::Animation>()) {
        anim->setSpeed("DugmeAnim", 1);
        anim->play("DugmeAnim");
    }
}

bool TapDispatch::swallows(std::string_view name) {
    return name.empty() || name == kDarkLayer;
}

// A name added twice keeps the later action.
void TapDispatch::add(std::string name, Action action) {
    actions_.insert_or_assign(std::move(name), std::move(action));
}

void TapDispatch::add(std::initializer_list<std::string_view> names, const Action& action) {
    for (std::string_view name : names)
        add(std::string(name), action);
}

bool TapDispatch::contains(std::string_view name) const {
    return actions_.find(name) != actions_.end();
}

bool TapDispatch::run(std::string_view name, engine::GameObject* touched) const {
    const auto it = actions_.find(name);
    if (it == actions_.end())
        return false;
    // A copy: an action may rebuild the table.
    const Action action = it->second;
    action(touched);
    return true;
}

int TapDispatch::release(engine::Runtime& runtime, engine::Vec2 point, std::string& rez,
                         const HitHook& onHit) const {
    rez = RaycastFunct(runtime, point);
    if (rez == kDarkLayer)
        runtime.log().debug("Zatamni");
    // The second cast is skipped when the first found nothing or the dark layer.
    if (swallows(rez) || RaycastFunct(runtime, point) != rez)
        return 0;
    // The name is copied: an action may change `rez` (a screen's field) as it runs.
    const std::string name = rez;
    int matched = 0;
    // This cast has no 30 unit limit, so objects of the same name farther away run too: two hits
    // named "btnHome" run the action twice and return 2. Hits without a row are counted as well.
    for (const auto& hit : engine::Physics::raycastAllFromScreen(runtime, point)) {
        // An action run for an earlier hit may have destroyed a later one in this list.
        if (!hit.object || hit.object->isDestroyed() || hit.object->name() != name)
            continue;
        ++matched;
        if (onHit)
            onHit(*hit.object);
        run(name, hit.object);
    }
    return matched;
}

int TapDispatch::followRelease(engine::Runtime& runtime, std::string& rez,
                               const HitHook& onHit) const {
    const auto& in = runtime.input();
    if (!in.pointerUp())
        return 0;
    return release(runtime, in.pointerPosition(), rez, onHit);
}

void TapDispatch::touchDown(engine::Runtime& runtime, engine::Vec2 point, std::string& rez) {
    engine::GameObject* touched = firstHit(runtime, point);
    rez = touched ? touched->name() : std::string();
    pressedPath_ = touched ? touched->path() : std::string();
    if (!swallows(rez))
        AnimateButton(touched);
}

bool TapDispatch::touchUp(engine::Runtime& runtime, engine::Vec2 point, const std::string& rez) {
    if (swallows(rez))
        return false;
    // The pressed object animates even when the release lands elsewhere; the action depends on the
    // new cast below.
    if (!pressedPath_.empty())
        AnimateButton(runtime.find(pressedPath_));
    engine::GameObject* touched = firstHit(runtime, point);
    if (!touched || touched->name() != rez)
        return false;
    // Copied because the action may change the caller's rez, which this reference points to.
    const std::string name = rez;
    run(name, touched);
    return true;
}

bool TapDispatch::followPress(engine::Runtime& runtime, std::string& rez) {
    const auto& in = runtime.input();
    // The press is handled first, so a press and release within one frame still make a full tap.
    if (in.pointerDown())
        touchDown(runtime, in.pointerPosition(), rez);
    if (in.pointerUp())
        return touchUp(runtime, in.pointerPosition(), rez);
    return false;
}

} // namespace game
