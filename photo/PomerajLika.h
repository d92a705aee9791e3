#pragma once

// Touch gestures on the character during the photo shoots: one finger that lands on the
// character drags her; a second finger then scales her (pinch, uniform, 0.5 to 20) and turns her
// (twist) about the depth axis while the first finger keeps dragging. After a two-finger gesture
// nothing moves until every finger has lifted. Active while a photo shoot is up.
//
// A two-finger gesture measures its start (the fingers' distance and angle, her position, scale
// and turn) from where the two fingers are when the second one goes down, and again whenever the
// pair of fingers changes (one added after a lift, the first of three lifted), so a gesture
// starts with no change however far the first finger dragged her before. Two fingers on one
// point give no distance or angle to start from: the start waits until they part.
//
// The character is `scena1`..`scena4` by the chosen character's index, and the first finger
// must hit her collider, an object named "Scena1".."Scena4" by the same index, through the tap
// raycast (30 units). World points of touches are the touches' screen points at depth 0 seen
// by the main camera.

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>

namespace engine {
class GameObject;
}

namespace game {

class PomerajLika : public engine::Component {
public:
    DRESSUP_COMPONENT(PomerajLika)

    static constexpr float kMinScale = 0.5f;
    static constexpr float kMaxScale = 20;

    // The four characters' shoot objects, by character index (set in the scene).
    engine::GameObject* scena1 = nullptr;
    engine::GameObject* scena2 = nullptr;
    engine::GameObject* scena3 = nullptr;
    engine::GameObject* scena4 = nullptr;

    void visit(engine::Visitor& v) override;

    // Read by tests.
    bool jedanDole() const { return JedanDole; }
    bool dvaDole() const { return DvaDole; }
    engine::GameObject* lik() const { return character; }

protected:
    void onEnable() override;
    void update() override;

private:
    engine::Vec3 worldPoint(engine::Vec2 screen) const;
    // Degrees of the line from `a` to `b` (single precision, as atan2 gives them).
    static float angle(engine::Vec3 a, engine::Vec3 b);
    // The two-finger gesture's start from the first two touches as they are now; `keepDrag`
    // keeps the first finger's drag going from where it was measured before.
    void measurePair(bool keepDrag);

    engine::GameObject* character = nullptr;
    std::string characterCollider;
    std::string rez;
    bool JedanDole = false;
    bool DvaDole = false;
    engine::Vec3 PozicijaPrviTouch{};
    engine::Vec3 PozicijaDrugiTouch{};
    engine::Vec3 PocetnaPozicijaMecka{};
    float PocetnoRastojanje = 0;
    float PocetniScale = 2;
    float PocetnaRotacija = 0;
    float PocetniUgao = 0;
    // The fingers the two-finger start was measured from.
    int pairFirst = -1;
    int pairSecond = -1;
};

} // namespace game
