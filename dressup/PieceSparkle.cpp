#include "dressup/PieceSparkle.h"

#include "dressup/Voice.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Runtime.h"

#include <array>

namespace game {

namespace {
// The body canvas: 600 x 1200 pixels, 100 a unit, pivot in the centre.
constexpr float kCanvasW = 600, kCanvasH = 1200, kPixelsPerUnit = 100;
constexpr float kLeftHandX = 150, kRightHandX = 450, kHandY = 760;

constexpr std::array<PieceSparkle::CanvasPoint, 14> kAnchors = {{
    {300, 640},  // dresses
    {300, 470},  // tops
    {300, 660},  // skirts
    {300, 800},  // trousers
    {150, 710},  // gloves
    {150, 680},  // bracelets
    {300, 1080}, // shoes
    {150, 780},  // held in a hand
    {300, 130},  // hair ornaments
    {300, 190},  // hair
    {300, 248},  // eyes
    {300, 248},  // glasses
    {300, 305},  // lips
    {300, 390},  // necklaces
}};
// The things held in the right hand (element numbers of the hand-held category).
constexpr std::array<int, 4> kRightHanded = {5, 6, 8, 10};
constexpr int kHeld = 7;
} // namespace

PieceSparkle::CanvasPoint PieceSparkle::anchor(int category, int element) {
    if (category < 0 || category >= static_cast<int>(kAnchors.size()))
        return {kCanvasW / 2, kCanvasH / 2};
    if (category == kHeld) {
        for (int n : kRightHanded)
            if (n == element)
                return {kRightHandX, kHandY};
        return {kLeftHandX, kHandY};
    }
    return kAnchors[static_cast<std::size_t>(category)];
}

void PieceSparkle::play(engine::Runtime& runtime, const engine::GameObject& character, int category,
                        int element, Voice* voice) {
    if (voice)
        voice->PlayPostaviOdecu();
    engine::GameObject* effect = runtime.find(kEffect);
    if (!effect)
        return;
    auto* particles = effect->getComponent<engine::ParticleSystem>();
    if (!particles)
        return;
    const CanvasPoint p = anchor(category, element);
    const engine::Vec3 local{(p.x - kCanvasW / 2) / kPixelsPerUnit,
                             (kCanvasH / 2 - p.y) / kPixelsPerUnit, 0};
    engine::Vec3 world = character.transformPoint(local);
    world.z = effect->position().z; // keep it in front of the character
    effect->setPosition(world);
    particles->stop(true, true);
    particles->play();
}

} // namespace game
