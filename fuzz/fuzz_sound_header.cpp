// Sound headers (WAV chunks, Ogg pages and the Vorbis identification header): a file gives a
// plausible description or an error, never a crash or a read past the data.

#include "FuzzScratch.h"
#include "engine/AudioClip.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzsupport::Scratch scratch;
    const auto file = scratch.fresh("sound.ogg", data, size);
    std::string error;
    if (const auto info = engine::AudioClip::probe(file, &error)) {
        if (info->channels <= 0 || info->sampleRate <= 0 || info->frames < 0)
            __builtin_trap();
        (void)info->length();
    }
    return 0;
}
