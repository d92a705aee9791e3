#pragma once

// Plays clips by name (see AnimationClip.h). Each clip has a state with its speed and time;
// play(name) stops the others and plays that one from its start (a clip already playing goes on
// where it is). A "Once" clip ends after its last key, leaving the object as that key set it;
// "Loop" and "PingPong" run until stopped; "ClampForever" holds its last key and counts as
// playing until stopped. Time advances with the scaled frame time times the state's speed
// (a negative speed plays backwards, ending at the start). Disabling the component pauses it.

#include "engine/AnimationClip.h"
#include "engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimationState {
    std::string name;
    float speed = 1;
    float time = 0;
    bool playing = false;
    float length = 0;
};

class Animation : public Component {
public:
    DRESSUP_COMPONENT(Animation)

    std::string clip; // the default clip ("" for the first)
    bool playAutomatically = false;
    std::vector<AnimationClip> clips;

    void visit(Visitor& v) override;

    // The default clip; false when there is none.
    bool play();
    // False (and an error in the log) for an unknown clip.
    bool play(std::string_view name);
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    // nullptr for an unknown clip. The state is kept while the component lives.
    AnimationState* state(std::string_view name);
    const AnimationState* state(std::string_view name) const;
    // Sets the speed of a clip's state; false for an unknown clip.
    bool setSpeed(std::string_view name, float speed);
    const AnimationClip* findClip(std::string_view name) const;
    // Puts the object where the clip is at `time` (without playing it).
    void sample(std::string_view name, float time);

    // How many times play() started a clip.
    int playCount() const { return playCount_; }

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void syncStates();
    std::vector<AnimationState> states_;
    int playCount_ = 0;
};

} // namespace engine
