#pragma once

// Animated hair: the sprite of this object (it needs a SpriteRenderer) sways through the first
// three pictures under `pathToHair`, 0-1-2-1, in bursts of 1 to 9 sways, each burst slow
// (0.25 s a picture) or quick (0.15 s). Every activation starts it anew; the first one takes the
// chosen character's frames ("Odeca/<name>/Kosa/1") unless a path was set before.

#include "engine/Component.h"

#include <string>

namespace game {

class KosaAnimSkripta : public engine::Component {
public:
    DRESSUP_COMPONENT(KosaAnimSkripta)

    std::string pathToHair;

    // The frames of character index 0..3; "" for any other.
    static std::string hairPath(int redBrojLika);

    // Takes `path` and starts HairAnimation again.
    void ChangeHair(const std::string& path);
    engine::Routine HairAnimation();

    void visit(engine::Visitor& v) override;

protected:
    void onEnable() override;

private:
    engine::RoutineHandle animation_;
};

} // namespace game
