#pragma once

// Beating wings: the sprite of this object (it needs a SpriteRenderer) steps through the first
// three pictures under `pathTo`, 0.1 s each, after a 0.1 s pause. Every activation starts it
// anew; the first one takes the chosen character's frames ("Odeca/<name>/Cipele/1") unless a
// path was set before.

#include "engine/Component.h"

#include <string>

namespace game {

class KrilaAnimScipta : public engine::Component {
public:
    DRESSUP_COMPONENT(KrilaAnimScipta)

    std::string pathTo;

    // The frames of character index 0..3; "" for any other.
    static std::string wingsPath(int redBrojLika);

    // Takes `path` and starts WingAnimation again.
    void ChangeWings(const std::string& path);
    engine::Routine WingAnimation();

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;

private:
    engine::RoutineHandle animation_;
};

} // namespace game
