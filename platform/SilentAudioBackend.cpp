/*
 * Compares the voices collected at each update with those of the update before, and records a
 * sound for each new or restarted one.
 */
#include "platform/SilentAudioBackend.h"

#include "engine/AudioClip.h"
#include "engine/AudioFrame.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace platform {

void SilentAudioBackend::update(engine::Runtime& runtime) {
    const engine::AudioFrame frame = engine::collectAudio(runtime);
    std::map<std::pair<const void*, std::uint64_t>, std::uint64_t> now;
    for (const engine::AudioVoice& v : frame.voices) {
        if (!v.clip || !v.source) {
            continue;
        }
        const auto key = std::make_pair(static_cast<const void*>(v.source), v.objectId);
        now[key] = v.playSerial;
        auto it = voices_.find(key);
        // Same serial means still sounding: 5 then 5 records nothing, 5 then 6 records a second
        // start.
        if (it != voices_.end() && it->second == v.playSerial) {
            continue;
        }
        PlayedSound p;
        p.clip = v.clip->file().string();
        p.object = v.source->gameObject().path();
        p.volume = (v.source->mute ? 0.0f : v.source->volume()) * frame.masterVolume;
        p.time = runtime.time().timeAsDouble();
        p.loop = v.loop;
        played_.push_back(std::move(p));
    }
    // Replaced, not merged: a voice absent this time is forgotten, so it counts as started if it
    // returns, even with its old serial.
    voices_ = std::move(now);
}

} // namespace platform
