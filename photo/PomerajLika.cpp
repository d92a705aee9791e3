/*
 * Moves, scales and turns one object from the touches read each frame. A touch that begins records
 * a start (finger point, position, scale, angle), and later frames compute the result from that
 * start instead of adding small steps, so errors do not build up. Two flags select the one-finger
 * or the two-finger branch, and they are cleared together when no touch is left.
 */
#include "photo/PomerajLika.h"

#include "core/TapDispatch.h"
#include "dressup/ButtonManager.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game {

void PomerajLika::visit(engine::Visitor& v) {
    v.field("scena1", scena1);
    v.field("scena2", scena2);
    v.field("scena3", scena3);
    v.field("scena4", scena4);
}

void PomerajLika::onEnable() {
    const std::array<engine::GameObject*, 4> scene{scena1, scena2, scena3, scena4};
    const int index = ButtonManager::redBrojLika;
    // An index outside 0 to 3 leaves the earlier character and collider name as they were. Index 2
    // picks `scena3` and "Scena3".
    if (index >= 0 && index < 4) {
        character = scene[static_cast<std::size_t>(index)];
        characterCollider = "Scena" + std::to_string(index + 1);
    }
    runtime().log().info("Character****" + characterCollider);
}

// Without a main camera every touch maps to the origin, so differences between points are zero and
// a drag moves nothing.
engine::Vec3 PomerajLika::worldPoint(engine::Vec2 screen) const {
    engine::Camera* camera = engine::Camera::main(runtime());
    return camera ? camera->screenToWorldPoint({screen.x, screen.y, 0}) : engine::Vec3{};
}

float PomerajLika::angle(engine::Vec3 a, engine::Vec3 b) {
    return std::atan2(b.y - a.y, b.x - a.x) * 180.0f / 3.1415927f;
}

void PomerajLika::measurePair(bool keepDrag) {
    const engine::Input& in = runtime().input();
    if (!character || in.touchCount() < 2)
        return;
    pairFirst = in.touch(0).fingerId;
    pairSecond = in.touch(1).fingerId;
    const engine::Vec3 w0 = worldPoint(in.touch(0).position);
    PozicijaDrugiTouch = worldPoint(in.touch(1).position);
    // The finger point and her position are one pair and must be taken together. When the first
    // finger is a different one, keeping the old point would make her jump by the gap between the
    // fingers.
    if (!keepDrag) {
        PozicijaPrviTouch = w0;
        PocetnaPozicijaMecka = character->position();
    }
    PocetniUgao = angle(w0, PozicijaDrugiTouch);
    PocetnoRastojanje = engine::Vec3::distance(w0, PozicijaDrugiTouch);
    PocetniScale = character->localScale().x;
    // fmod keeps the sign, so a turn of -90 becomes 270 and the stored start lies between 0 and
    // 360.
    const float turn = std::fmod(character->rotationZ(), 360.0f);
    PocetnaRotacija = turn < 0 ? turn + 360.0f : turn;
}

void PomerajLika::update() {
    const engine::Input& in = runtime().input();
    const int count = in.touchCount();
    if (character && character->isDestroyed())
        character = nullptr;

    // `rez` outlives the frame: a second finger may land anywhere, but it counts only if the first
    // one hit her collider. If both begin in the same frame, index 0 is handled first and the pair
    // still starts.
    for (int i = 0; i < count && i < 2; ++i) {
        if (in.touch(i).phase != engine::TouchPhase::Began)
            continue;
        if (i == 0) {
            rez = TapDispatch::RaycastFunct(runtime(), in.pointerPosition());
            if (character && rez == characterCollider) {
                PozicijaPrviTouch = worldPoint(in.touch(0).position);
                PocetnaPozicijaMecka = character->position();
                PocetniScale = character->localScale().x;
                JedanDole = true;
            }
        } else if (character && rez == characterCollider) {
            JedanDole = false;
            DvaDole = true;
            measurePair(false);
        }
    }
    // The pair changed without a new second finger (the first of three lifted), or the two
    // fingers went down on one point: start again from where they are now.
    if (DvaDole && character && count >= 2) {
        const bool samePair =
            in.touch(0).fingerId == pairFirst && in.touch(1).fingerId == pairSecond;
        if (!samePair || PocetnoRastojanje <= 0)
            measurePair(samePair);
    }

    if (count == 0) {
        JedanDole = false;
        DvaDole = false;
        pairFirst = pairSecond = -1;
        if (character)
            PocetniScale = character->localScale().x;
        rez.clear();
    }
    if (!character)
        return;

    if (JedanDole) {
        // `JedanDole` was cleared above when no finger is down, so touch 0 exists here.
        character->setPosition(PocetnaPozicijaMecka +
                               (worldPoint(in.touch(0).position) - PozicijaPrviTouch));
    } else if (DvaDole && count >= 2) {
        const engine::Vec3 w0 = worldPoint(in.touch(0).position);
        const engine::Vec3 w1 = worldPoint(in.touch(1).position);
        // Fingers still on one point have no distance to scale from: the scale stays.
        float s = PocetnoRastojanje > 0
                      ? engine::Vec3::distance(w0, w1) * PocetniScale / PocetnoRastojanje
                      : PocetniScale;
        // A start distance of 2 at scale 1.5, spread to 4, gives 4 * 1.5 / 2 = 3. The limits apply
        // to the result only, so the start values stay unchanged.
        s = std::clamp(s, kMinScale, kMaxScale);
        character->setLocalScale({s, s, 1});
        character->setPosition(PocetnaPozicijaMecka + (w0 - PozicijaPrviTouch));
        character->setLocalEulerAngles({0, 0, 0});
        // The angles jump at 180 degrees, but the turn comes out the same: from 179 to -179 the
        // difference is -358, which is the same turn as +2.
        character->setRotationZ(PocetnoRastojanje > 0
                                    ? PocetnaRotacija + (angle(w0, w1) - PocetniUgao)
                                    : PocetnaRotacija);
    }
    // A second finger that lifted leaves DvaDole set with one touch: nothing moves until every
    // finger is up.
}

} // namespace game
