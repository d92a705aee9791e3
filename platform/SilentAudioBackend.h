#pragma once

// The audio backend of headless runs and tests: plays nothing and records every sound started
// (clip file, the source's object, the volume it would have had, the game time), so a test can
// ask what a player would have heard.

#include "engine/Backends.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct PlayedSound {
    std::string clip;   // the clip's file
    std::string object; // path of the source's object
    float volume = 0;   // source volume x listener master volume x mixer gain
    double time = 0;    // game time when it started
    bool loop = false;
};

class SilentAudioBackend : public engine::AudioBackend {
public:
    void update(engine::Runtime& runtime) override;

    const std::vector<PlayedSound>& played() const { return played_; }
    // Voices sounding now (after the last update).
    std::size_t sounding() const { return voices_.size(); }
    void clear() { played_.clear(); }

private:
    std::vector<PlayedSound> played_;
    std::map<std::pair<const void*, std::uint64_t>, std::uint64_t> voices_; // -> play serial
};

} // namespace platform
