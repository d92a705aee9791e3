#pragma once

// A state machine of clips on one layer (layer 0). Scene data:
//
//   - type: Animator
//     defaultState: idle
//     clips: [...]                             # as for Animation
//     states:
//       - {name: idle}                         # no clip: a state that only waits
//       - {name: slide, clip: slide, speed: 1}
//       - {name: btnSound_levo, clip: levo}
//     transitions:
//       - {from: idle, to: slide, trigger: trigger}
//       - {from: slide, to: btnSound_levo, atEnd: true}   # when the state's clip has played
//       - {from: "*", to: idle, trigger: reset}            # from any state
//
// Every frame the current state's time advances, then the first transition whose conditions
// hold fires (those from "*" are tried first, then the current state's, each in list order):
// its trigger is set (the trigger is used up) and, with atEnd, the state has played its clip
// once (a state without a clip has ended at once).
// The new state starts at time 0; the clip of the current state is then applied. Switching is
// immediate (no blending). A trigger stays set until a transition uses it or resetTrigger().
// At most 8 transitions fire in one frame, so a loop of states cannot hang the frame.

#include "engine/AnimationClip.h"
#include "engine/Component.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimatorState {
    std::string name;
    std::string clip;
    float speed = 1;
    void visit(Visitor& v);
};

struct AnimatorTransition {
    std::string from;
    std::string to;
    std::string trigger;
    bool atEnd = false;
    void visit(Visitor& v);
};

class Animator : public Component {
public:
    DRESSUP_COMPONENT(Animator)

    std::string defaultState;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    float speed = 1;

    void visit(Visitor& v) override;

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;

    // The state being played now (layer 0 is the only layer).
    bool isInState(std::string_view name, int layer = 0) const;
    const std::string& currentState() const { return current_; }
    // Seconds in the current state, and the share of its clip played (may exceed 1).
    float stateTime() const { return stateTime_; }
    float normalizedTime() const;
    // Jumps to a state at once (false for an unknown state).
    bool play(std::string_view state);
    // How many transitions have fired.
    int transitionCount() const { return transitionCount_; }

protected:
    void awake() override;
    void onEnable() override;
    void update() override;

private:
    const AnimatorState* findState(std::string_view name) const;
    const AnimationClip* clipOf(const AnimatorState& state) const;
    void enter(const std::string& state);
    void applyCurrent();

    std::string current_;
    float stateTime_ = 0;
    std::set<std::string, std::less<>> triggers_;
    int transitionCount_ = 0;
};

} // namespace engine
