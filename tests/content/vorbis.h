#pragma once
// Decodes a whole Ogg Vorbis file into 16-bit samples, for the content tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace content_test {

struct Pcm {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples; // interleaved
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// nullopt when the bytes are no decodable Ogg Vorbis stream.
std::optional<Pcm> decodeVorbis(const std::string& bytes);

} // namespace content_test
