/*
 * Plays the engine's sounds by comparing, at each update(), the voices the engine reports with the
 * mixer channels noted in voices_. A voice that is new or restarted gets a decoded chunk from
 * chunkFor() and a channel from freeChannel(); one that goes on has its volume set; one no longer
 * reported is halted. Voices share chunks through chunks_, keyed by file path, and the paths held
 * in voices_ decide which chunks may be freed.
 */
#include "platform/SdlAudioBackend.h"

#include "engine/AudioClip.h"
#include "engine/AudioFrame.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Services.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {
constexpr int kInitialChannels = 16;
}

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw engine::ServiceError(std::string("audio: ") + SDL_GetError());
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Copied before the cleanup calls, which may replace SDL's error text.
        const std::string why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw engine::ServiceError("audio: " + why);
    }
    channels_ = Mix_AllocateChannels(kInitialChannels);
}

SdlAudioBackend::~SdlAudioBackend() {
    // Channels stop first because they read the chunks' memory, and the chunks are freed while the
    // mixer is still open.
    stopAll();
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The last user of SDL also frees what SDL keeps besides its subsystems.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

void SdlAudioBackend::stopAll() {
    Mix_HaltChannel(-1);
    voices_.clear();
}

Mix_Chunk* SdlAudioBackend::chunkFor(const std::filesystem::path& file, engine::Runtime& runtime) {
    const std::string key = file.string();
    if (auto it = chunks_.find(key); it != chunks_.end()) {
        return it->second.get();
    }
    // A file that failed once is not opened again, so its error is logged once and not at every
    // frame.
    if (failed_.count(key)) {
        return nullptr;
    }
    // The file is closed here, not by the loader: SDL_mixer leaks it when the bytes are no sound.
    SDL_RWops* rw = SDL_RWFromFile(key.c_str(), "rb");
    MixChunkPtr chunk(rw ? Mix_LoadWAV_RW(rw, 0) : nullptr);
    if (rw) {
        SDL_RWclose(rw);
    }
    if (!chunk) {
        const std::string why = Mix_GetError();
        failed_[key] = why;
        runtime.log().error("Audio: cannot play " + key + ": " + why);
        return nullptr;
    }
    Mix_Chunk* raw = chunk.get();
    chunks_.emplace(key, std::move(chunk));
    return raw;
}

// A channel counts as taken while a voice holds it, even after its sound has ended. When all are
// taken the number doubles, say from 16 to 32, and the second search finds channel 16.
int SdlAudioBackend::freeChannel() {
    std::set<int> used;
    for (const auto& [key, v] : voices_) {
        used.insert(v.channel);
    }
    for (int c = 0; c < channels_; ++c) {
        if (!used.count(c) && !Mix_Playing(c)) {
            return c;
        }
    }
    channels_ = Mix_AllocateChannels(channels_ * 2);
    return freeChannel();
}

void SdlAudioBackend::update(engine::Runtime& runtime) {
    const engine::AudioFrame frame = engine::collectAudio(runtime);
    std::set<std::pair<const void*, std::uint64_t>> seen;
    for (const engine::AudioVoice& v : frame.voices) {
        if (!v.clip || !v.source) {
            continue;
        }
        const auto key = std::make_pair(static_cast<const void*>(v.source), v.objectId);
        seen.insert(key);
        const float volume = std::clamp(
            (v.source->mute ? 0.0f : v.source->volume()) * frame.masterVolume, 0.0f, 1.0f);
        // Scales 0..1 to the mixer's 0..128: a source at 0.5 under a master volume of 0.5 gives
        // 0.25, so 32.
        const int mixVolume = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
        const std::string clip = v.clip->file().string();
        auto it = voices_.find(key);
        // A one-shot that has ended keeps its entry with the same serial, so it is not started
        // again while its source is still reported.
        if (it == voices_.end() || it->second.serial != v.playSerial || it->second.clip != clip) {
            if (it != voices_.end()) {
                Mix_HaltChannel(it->second.channel);
                voices_.erase(it);
            }
            Mix_Chunk* chunk = chunkFor(v.clip->file(), runtime);
            if (!chunk) {
                continue;
            }
            const int channel = freeChannel();
            // Set before playing, so that the first samples are not mixed at the channel's
            // previous volume.
            Mix_Volume(channel, mixVolume);
            if (Mix_PlayChannel(channel, chunk, v.loop ? -1 : 0) < 0) {
                runtime.log().error("Audio: cannot play " + clip + ": " + Mix_GetError());
                // No voice is stored, so the next update() tries to start it again.
                continue;
            }
            voices_[key] = Voice{channel, v.playSerial, clip};
            continue;
        }
        Mix_Volume(it->second.channel, mixVolume);
    }
    // Sources that stopped, were disabled or went away.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!seen.count(it->first)) {
            Mix_HaltChannel(it->second.channel);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    // Clips no channel plays any more are let go.
    if (chunks_.size() > 32) {
        std::set<std::string> inUse;
        for (const auto& [key, v] : voices_) {
            // The same path string is the key in chunks_, which lets the loop below match them.
            inUse.insert(v.clip);
        }
        for (auto it = chunks_.begin(); it != chunks_.end();) {
            it = inUse.count(it->first) ? std::next(it) : chunks_.erase(it);
        }
    }
}

int SdlAudioBackend::playingChannels() const {
    return Mix_Playing(-1);
}

int SdlAudioBackend::channelVolume(const void* source) const {
    // Takes the first voice with this source, whatever its object id. A volume of -1 asks the
    // mixer without changing anything.
    for (const auto& [key, v] : voices_) {
        if (key.first == source) {
            return Mix_Volume(v.channel, -1);
        }
    }
    return -1;
}

} // namespace platform
