#pragma once

// What the audio backend plays this frame: every playing source of the frame's objects, with
// its clip, position in the clip and its volume (0 when muted). Each voice is heard at its volume
// x masterVolume, which is the listener's master volume x the gain of the "Master" mixer's
// "MasterVolume" parameter (AudioMixer::decibelsToGain).

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;
class Runtime;

struct AudioVoice {
    const AudioSource* source = nullptr;
    std::uint64_t objectId = 0;
    std::uint64_t playSerial = 0; // restart the voice when this changes
    std::shared_ptr<AudioClip> clip;
    float time = 0;   // seconds into the clip
    float volume = 1; // the source's, 0..1 (0 when muted)
    float pitch = 1;
    bool loop = false;
};

struct AudioFrame {
    float masterVolume = 1; // listener volume x mixer gain
    std::vector<AudioVoice> voices;
};

AudioFrame collectAudio(Runtime& runtime);

} // namespace engine
