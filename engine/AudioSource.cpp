/*
 * Keeps the play state: play() starts at zero, update() moves time_ on and wraps or stops at the
 * end, and stop() resets it. Pausing leaves playing_ set, so unPause() resumes from the same time.
 */
#include "engine/AudioSource.h"

#include "engine/AudioClip.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

#include <cmath>

namespace engine {

void AudioSource::visit(Visitor& v) {
    v.field("clip", clip);
    v.field("loop", loop);
    v.field("playOnAwake", playOnAwake);
    v.field("mute", mute);
    v.field("pitch", pitch);
    // Goes through a local so that a value written by the visitor is clamped before it is kept.
    float vol = volume_;
    v.field("volume", vol);
    volume_ = clamp01(vol);
    v.operation("Play", [this] { play(); });
    v.operation("Stop", [this] { stop(); });
}

void AudioSource::setVolume(float volume) {
    volume_ = clamp01(volume);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> c) {
    if (c != clip)
        stop();
    clip = std::move(c);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        runtime().logWarning("AudioSource " + gameObject().path() +
                             ": cannot play a disabled audio source");
        return;
    }
    if (!clip) {
        runtime().logWarning("AudioSource " + gameObject().path() + ": no clip to play");
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0;
    ++playCount_;
    // Restarting the same clip changes neither source nor clip, so the serial is what marks a new
    // start.
    ++playSerial_;
    lastPlayedClip_ = clip->name();
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::pause() {
    if (playing_)
        paused_ = true;
}

void AudioSource::unPause() {
    paused_ = false;
}

void AudioSource::setTime(float seconds) {
    const float len = clip ? clip->length() : 0;
    // Set the clip first: with none, the range is 0 to 0 and the seek ends at 0.
    time_ = clamp(seconds, 0.0f, len > 0 ? len : 0.0f);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip)
        play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::update() {
    if (!playing_ || paused_)
        return;
    // A negative pitch also moves forward: at -2, a 0.1 s frame adds 0.2 s.
    time_ += runtime().time().unscaledDeltaTime() * std::abs(pitch);
    const float len = clip ? clip->length() : 0;
    if (time_ < len)
        return;
    // fmod keeps the overshoot: 5.3 s in a 5 s clip continues at 0.3 s. A zero length must not get
    // there, as the result would be NaN.
    if (loop && len > 0)
        time_ = std::fmod(time_, len);
    else
        stop();
}

} // namespace engine
