/*
 * Hands the whole file to stb_vorbis in memory, then copies its samples into a Pcm and frees the
 * decoder's buffer.
 */
#include "tests/content/vorbis.h"

#include <cstdlib>
#include <limits>

// The decoder SDL2_mixer itself uses; the whole implementation lives in this one file.
#include <stb/stb_vorbis.h>

namespace content_test {

std::optional<Pcm> decodeVorbis(const std::string& bytes) {
    // The decoder takes the length as an int, so a larger buffer must be refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    int channels = 0;
    int rate = 0;
    short* out = nullptr;
    const int frames =
        stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()), &channels, &rate, &out);
    if (frames < 0 || out == nullptr || channels <= 0) {
        std::free(out);
        return std::nullopt;
    }
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    // The frame count is per channel, so 100 stereo frames are 200 samples.
    pcm.samples.assign(out,
                       out + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::free(out);
    return pcm;
}

} // namespace content_test
