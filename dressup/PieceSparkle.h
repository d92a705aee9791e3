#pragma once

// The answer to a piece going on: a short burst of sparkles at the piece on the character and
// the "clothes on" sound (the sound board plays it only while sound is on). The burst is the
// particle system of the scene object kEffect; it is moved to the piece of the category (and,
// for things held in a hand, to the hand that holds the element) before it plays. Missing
// objects are skipped quietly: the answer is decoration.

#include <string_view>

namespace engine {
class GameObject;
class Runtime;
} // namespace engine

namespace game {

class Voice;

class PieceSparkle {
public:
    static constexpr std::string_view kEffect = "Efekti/PostaviOdecu";

    // Where element `element` (1-based) of `category` sits on the body canvas (pixels, y down).
    struct CanvasPoint {
        float x, y;
    };
    static CanvasPoint anchor(int category, int element);

    static void play(engine::Runtime& runtime, const engine::GameObject& character, int category,
                     int element, Voice* voice);
};

} // namespace game
