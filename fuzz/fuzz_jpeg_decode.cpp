// JPEG decoding of untrusted bytes (downloaded banners, gallery pictures, camera frames): no
// crash, leak or hang, and a decoded picture has consistent storage.

#include "platform/ImageCodecs.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::DecodeLimits limits; // the game's own (gallery pictures, the largest it takes)
    const std::span<const std::uint8_t> bytes(data, size);
    const platform::ImageCodecs codecs;
    (void)codecs.probeSize(bytes);
    try {
        const engine::Image image = platform::ImageCodecs::decodeJpeg(bytes, "fuzz input", limits);
        if (image.empty() || image.width > limits.maxSide || image.height > limits.maxSide ||
            image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
            __builtin_trap();
        }
    } catch (const engine::ServiceError&) {
    }
    return 0;
}
