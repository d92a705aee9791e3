/*
 * Takes a snapshot of what should sound now. One pass over the live objects copies the state of
 * their playing sources into voices, and the master volume is worked out once beforehand. No
 * source is changed here: time moves on in AudioSource::update.
 */
#include "engine/AudioFrame.h"

#include "engine/AudioListener.h"
#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/SceneWalk.h"

namespace engine {

AudioFrame collectAudio(Runtime& runtime) {
    AudioFrame frame;
    float gain = 1;
    auto& mixers = AudioMixer::state(runtime).mixers;
    // Looked up with find, so reading creates no entry. When either name is absent the gain stays
    // 1, the same as 0 dB.
    if (auto m = mixers.find("Master"); m != mixers.end())
        if (auto p = m->second.find("MasterVolume"); p != m->second.end())
            gain = AudioMixer::decibelsToGain(p->second);
    frame.masterVolume = AudioListener::masterVolume(runtime) * gain;
    walkLiveObjects(runtime, [&](GameObject& o) {
        for (AudioSource* s : o.getComponents<AudioSource>()) {
            if (!s->isPlaying() || !s->enabled())
                continue;
            AudioVoice v;
            v.source = s;
            v.objectId = o.id();
            v.playSerial = s->playSerial();
            v.clip = s->clip;
            v.time = s->time();
            // A muted source still gets a voice, since its time keeps running.
            v.volume = s->mute ? 0.0f : s->volume();
            v.pitch = s->pitch;
            v.loop = s->loop;
            frame.voices.push_back(std::move(v));
        }
        return true;
    });
    return frame;
}

} // namespace engine
