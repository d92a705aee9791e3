/*
 * Runs a machine of named states, each of which may play a clip. The current state is kept by name
 * together with the seconds spent in it; enter sets both, and applyCurrent turns them into
 * property values on the object. Each update advances the time, follows the transitions whose
 * conditions hold and then applies the clip. Triggers collect in a set until a transition uses
 * them, they are reset or the component is enabled again.
 */
#include "engine/Animator.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

#include <stdexcept>

namespace engine {

namespace {
// A ninth transition has to wait for the next update.
constexpr int kMaxTransitionsPerFrame = 8;
}

void AnimatorState::visit(Visitor& v) {
    v.field("name", name);
    v.field("clip", clip);
    v.field("speed", speed);
}

void AnimatorTransition::visit(Visitor& v) {
    v.field("from", from);
    v.field("to", to);
    v.field("trigger", trigger);
    v.field("atEnd", atEnd);
}

void Animator::visit(Visitor& v) {
    v.field("defaultState", defaultState);
    v.field("speed", speed);
    v.list("clips", clips);
    v.list("states", states);
    v.list("transitions", transitions);
    v.operation("SetTrigger", [this](const std::string& name) { setTrigger(name); });
    v.operation("ResetTrigger", [this](const std::string& name) { resetTrigger(name); });

    // These checks compare the lists with each other, so they must follow the visits of all of
    // them.
    for (const auto& s : states)
        if (!s.clip.empty() && !clipOf(s))
            throw std::invalid_argument("state '" + s.name + "' plays unknown clip '" + s.clip +
                                        "'");
    if (!defaultState.empty() && !states.empty() && !findState(defaultState))
        throw std::invalid_argument("unknown default state '" + defaultState + "'");
    for (const auto& t : transitions) {
        if (t.from != "*" && !findState(t.from))
            throw std::invalid_argument("transition from unknown state '" + t.from + "'");
        if (!findState(t.to))
            throw std::invalid_argument("transition to unknown state '" + t.to + "'");
        // With neither condition the transition would hold on every pass and use up the frame's
        // limit.
        if (t.trigger.empty() && !t.atEnd)
            throw std::invalid_argument("transition " + t.from + " -> " + t.to +
                                        " needs a trigger or atEnd");
    }
}

const AnimatorState* Animator::findState(std::string_view name) const {
    for (const auto& s : states)
        if (s.name == name)
            return &s;
    return nullptr;
}

// nullptr both for a state without a clip and for a clip name not in the list.
const AnimationClip* Animator::clipOf(const AnimatorState& state) const {
    if (state.clip.empty())
        return nullptr;
    for (const auto& c : clips)
        if (c.name == state.clip)
            return &c;
    return nullptr;
}

// A set, so raising the same trigger twice before it is used fires one transition, not two.
void Animator::setTrigger(std::string_view name) {
    triggers_.emplace(name);
}

void Animator::resetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end())
        triggers_.erase(it);
}

bool Animator::isTriggerSet(std::string_view name) const {
    return triggers_.contains(name);
}

bool Animator::isInState(std::string_view name, int layer) const {
    return layer == 0 && current_ == name;
}

// Uses the unwrapped time, so a looping clip also counts as ended after its first round: 0.75 s
// into a 0.5 s clip gives 1.5. Without a clip, or with one of length 0, the result is 1, which
// lets atEnd hold at once.
float Animator::normalizedTime() const {
    const AnimatorState* s = findState(current_);
    const AnimationClip* c = s ? clipOf(*s) : nullptr;
    const float len = c ? c->length() : 0;
    return len > 0 ? stateTime_ / len : 1.0f;
}

// Only records the state; callers follow with applyCurrent() when the object must show it.
void Animator::enter(const std::string& state) {
    current_ = state;
    stateTime_ = 0;
}

// Leaves the triggers and the transition count as they are.
bool Animator::play(std::string_view state) {
    if (!findState(state))
        return false;
    enter(std::string(state));
    applyCurrent();
    return true;
}

// A state without a clip changes nothing, so the object keeps the last values applied.
void Animator::applyCurrent() {
    const AnimatorState* s = findState(current_);
    if (const AnimationClip* c = s ? clipOf(*s) : nullptr)
        c->apply(gameObject(), c->localTime(stateTime_));
}

void Animator::awake() {
    // Keeps a state that play() has already chosen.
    if (current_.empty() && !states.empty())
        enter(defaultState.empty() ? states.front().name : defaultState);
}

void Animator::onEnable() {
    // Each activation starts over from the default state, with no trigger set.
    triggers_.clear();
    if (!states.empty())
        enter(defaultState.empty() ? states.front().name : defaultState);
    applyCurrent();
}

void Animator::update() {
    const AnimatorState* s = findState(current_);
    if (!s)
        return;
    // Both speeds multiply: 2 on the component and 0.5 on the state play at normal rate.
    stateTime_ += runtime().time().deltaTime() * speed * s->speed;
    for (int fired = 0; fired < kMaxTransitionsPerFrame; ++fired) {
        const AnimatorTransition* chosen = nullptr;
        // Pass 0 looks only at transitions from "*", pass 1 only at those from the current state.
        for (int pass = 0; pass < 2 && !chosen; ++pass)
            for (const auto& t : transitions) {
                if ((pass == 0) != (t.from == "*") || (pass == 1 && t.from != current_))
                    continue;
                if (!t.trigger.empty() && !isTriggerSet(t.trigger))
                    continue;
                // A state just entered is at time 0, so one with a clip of some length stops an
                // atEnd chain here, while one without a clip can be left in the same frame.
                if (t.atEnd && normalizedTime() < 1)
                    continue;
                chosen = &t;
                break;
            }
        if (!chosen)
            break;
        // Used up before the next round, so one trigger cannot drive two transitions in a row.
        if (!chosen->trigger.empty())
            resetTrigger(chosen->trigger);
        // The state being left shows where it got to (its last key when it has ended).
        applyCurrent();
        enter(chosen->to);
        ++transitionCount_;
    }
    // Shows the new state's first values in the frame of the switch.
    applyCurrent();
}

} // namespace engine
