#pragma once

// A sound player. The engine keeps the play state (what plays, since when, where it is); the
// platform's audio backend follows it each frame (see AudioFrame.h). play() on a source that is
// not active and enabled, or has no clip, plays nothing and logs a warning. Playback time
// advances with the unscaled frame time times `pitch`; a clip that does not loop stops at its
// end. Disabling the source or its object stops it; playOnAwake plays it each time it becomes
// active. Volume is kept within 0..1.

#include "engine/Component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioClip;

class AudioSource : public Component {
public:
    DRESSUP_COMPONENT(AudioSource)

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float pitch = 1;

    void visit(Visitor& v) override;

    float volume() const { return volume_; }
    void setVolume(float volume);
    // A different clip stops what plays.
    void setClip(std::shared_ptr<AudioClip> clip);

    // From the start, also when already playing.
    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    float time() const { return time_; }
    void setTime(float seconds);

    // What tests and the backend read: how many times play() started the clip, the name of the
    // last clip started, and a number that grows with every start (the backend restarts its
    // voice when it changes).
    int playCount() const { return playCount_; }
    const std::string& lastPlayedClip() const { return lastPlayedClip_; }
    std::uint64_t playSerial() const { return playSerial_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    float volume_ = 1;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    int playCount_ = 0;
    std::string lastPlayedClip_;
    std::uint64_t playSerial_ = 0;
};

} // namespace engine
