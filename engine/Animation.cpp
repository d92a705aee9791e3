/*
 * Plays named clips on the component's object, keeping a playback state for each clip name beside
 * the clip list. Starting a clip ends the others and poses the object at once; update then moves
 * the time on by the frame time and the state's speed, and applies the pose. The clip list can
 * change while running, so states are matched to it by name before they are used for playing.
 */
#include "engine/Animation.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

#include <algorithm>

namespace engine {

void Animation::visit(Visitor& v) {
    v.field("clip", clip);
    v.field("playAutomatically", playAutomatically);
    v.list("clips", clips);
    v.operation("Play", [this] { play(); });
    v.operation("PlayClip", [this](const std::string& name) { play(name); });
    v.operation("Stop", [this] { stop(); });
}

const AnimationClip* Animation::findClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name)
            return &c;
    return nullptr;
}

// A known state keeps its speed, time and playing flag, and just its length is refreshed. States
// whose clip has gone are not removed here; update stops them.
void Animation::syncStates() {
    for (const auto& c : clips) {
        auto it = std::find_if(states_.begin(), states_.end(),
                               [&](const AnimationState& s) { return s.name == c.name; });
        if (it == states_.end())
            states_.push_back({c.name, 1, 0, false, c.length()});
        else
            it->length = c.length();
    }
}

AnimationState* Animation::state(std::string_view name) {
    // A leftover state without a clip isn't handed out here. The const overload searches the
    // states as they are, without this check or the syncing.
    if (!findClip(name))
        return nullptr;
    syncStates();
    for (auto& s : states_)
        if (s.name == name)
            return &s;
    return nullptr;
}

const AnimationState* Animation::state(std::string_view name) const {
    for (const auto& s : states_)
        if (s.name == name)
            return &s;
    return nullptr;
}

bool Animation::setSpeed(std::string_view name, float speed) {
    AnimationState* s = state(name);
    if (!s) {
        runtime().logError("Animation " + gameObject().path() + ": no clip '" + std::string(name) +
                           "'");
        return false;
    }
    // Time and the playing flag are untouched, so a running clip carries on from where it is at
    // the new speed.
    s->speed = speed;
    return true;
}

// A name in clip takes precedence, with no falling back to the first clip if that name is unknown.
// Having no clips at all returns false without a log entry.
bool Animation::play() {
    if (!clip.empty())
        return play(clip);
    if (clips.empty())
        return false;
    return play(clips.front().name);
}

bool Animation::play(std::string_view name) {
    const AnimationClip* c = findClip(name);
    AnimationState* s = state(name);
    if (!c || !s) {
        runtime().logError("Animation " + gameObject().path() + ": no clip '" + std::string(name) +
                           "'");
        return false;
    }
    for (auto& other : states_)
        if (&other != s)
            other.playing = false;
    // Asking for a clip that is already running returns true without restarting it or counting
    // another play.
    if (!s->playing) {
        // Backward playback starts from the end: at speed -1, a clip of length 2 begins at time 2
        // and runs down to 0.
        s->time = s->speed < 0 ? c->length() : 0;
        s->playing = true;
        ++playCount_;
        c->apply(gameObject(), c->localTime(s->time));
    }
    return true;
}

// The object keeps its last pose, since no clip is applied here.
void Animation::stop() {
    for (auto& s : states_) {
        s.playing = false;
        s.time = 0;
    }
}

void Animation::stop(std::string_view name) {
    for (auto& s : states_)
        if (s.name == name) {
            s.playing = false;
            s.time = 0;
        }
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(),
                       [](const AnimationState& s) { return s.playing; });
}

bool Animation::isPlaying(std::string_view name) const {
    const AnimationState* s = state(name);
    return s && s->playing;
}

// Poses the object without changing any state, so a running clip overrides it at the next update.
// An unknown name is ignored.
void Animation::sample(std::string_view name, float time) {
    if (const AnimationClip* c = findClip(name))
        c->apply(gameObject(), c->localTime(time));
}

void Animation::awake() {
    syncStates();
}

void Animation::start() {
    if (playAutomatically)
        play();
}

void Animation::update() {
    const float dt = runtime().time().deltaTime();
    syncStates();
    for (auto& s : states_) {
        if (!s.playing)
            continue;
        const AnimationClip* c = findClip(s.name);
        if (!c) {
            s.playing = false;
            continue;
        }
        s.time += dt * s.speed;
        const float len = c->length();
        const bool once = c->wrapMode() == WrapMode::Once;
        // The direction decides which end counts. At speed 0 a clip short of its length never
        // ends, so it holds its pose and still counts as playing.
        const bool ended = s.speed >= 0 ? s.time >= len : s.time <= 0;
        if (once && ended) {
            // The exact end pose is applied because the step usually overshoots: at length 1,
            // going from 0.95 by 0.1 gives 1.05, but the pose is taken at 1.
            c->apply(gameObject(), s.speed >= 0 ? len : 0);
            s.playing = false;
            s.time = 0;
            continue;
        }
        // For other wrap modes the stored time runs on past the clip's ends, and localTime maps it
        // to a time for the pose.
        c->apply(gameObject(), c->localTime(s.time));
    }
}

} // namespace engine
