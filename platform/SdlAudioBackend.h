#pragma once

// Sound through SDL2_mixer. Each playing audio source has a mixer channel of its own; clips
// (WAV, Ogg Vorbis) are decoded once by Mix_LoadWAV_RW and kept while used. Every frame the
// channels follow the engine: a source started again restarts its channel, a stopped or disabled
// source halts it, and each channel's volume is the source volume x the listener's master volume
// x the "Master" mixer's "MasterVolume" gain (-80 dB silences).

#include "engine/Backends.h"
#include "platform/SdlHandles.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {
class Log;
}

namespace platform {

class SdlAudioBackend : public engine::AudioBackend {
public:
    // Opens the audio device; throws engine::ServiceError when there is none.
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void update(engine::Runtime& runtime) override;
    // Halts every channel (quitting).
    void stopAll();

    // For tests: how many channels play now, and the mixer volume (0..128) of a source's
    // channel (-1 when it has none).
    int playingChannels() const;
    int channelVolume(const void* source) const;
    std::size_t loadedClips() const { return chunks_.size(); }

private:
    struct Voice {
        int channel = -1;
        std::uint64_t serial = 0;
        std::string clip;
    };
    Mix_Chunk* chunkFor(const std::filesystem::path& file, engine::Runtime& runtime);
    int freeChannel();

    std::map<std::pair<const void*, std::uint64_t>, Voice> voices_;
    std::map<std::string, MixChunkPtr> chunks_;
    std::map<std::string, std::string> failed_; // clips that would not load, with the reason
    int channels_ = 0;
};

} // namespace platform
