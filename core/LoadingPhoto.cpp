/*
 * Fades a text mesh from one colour to another and back, with the progress held by the caller so
 * that several components can share the function.
 */
#include "core/LoadingPhoto.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/TextMesh.h"

namespace game {

// Both halves run once, then the colour rests at colorA. With deltaTime 0.6 each step is 0.5: the
// second call brings t to 1 and, in that same call, overwrites the colour with colorB and starts
// reverseT. Without a mesh the progress still advances.
void pulseLoadingText(engine::GameObject* textLoading, float& t, float& reverseT,
                      engine::Color colorA, engine::Color colorB, float deltaTime) {
    engine::TextMesh* mesh = textLoading ? textLoading->getComponent<engine::TextMesh>() : nullptr;
    if (mesh)
        mesh->color = engine::Color::lerp(colorA, colorB, t);
    if (t < 1)
        t += deltaTime / 1.2f;
    if (t >= 1) {
        if (mesh)
            mesh->color = engine::Color::lerp(colorB, colorA, reverseT);
        if (reverseT < 1)
            reverseT += deltaTime / 1.2f;
    }
}

void LoadingPhoto::visit(engine::Visitor& v) {
    v.field("textLoading", textLoading);
    v.field("t", t);
    v.field("reverseT", reverseT);
    v.field("colorA", colorA);
    v.field("colorB", colorB);
}

void LoadingPhoto::update() {
    pulseLoadingText(textLoading, t, reverseT, colorA, colorB, runtime().time().deltaTime());
}

} // namespace game
