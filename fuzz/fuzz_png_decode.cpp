// PNG decoding of untrusted bytes (downloaded banners, gallery pictures). A decoded picture must
// have consistent storage, and it must survive a round trip through the capture PNG writer.
// The quick decoder is checked against libspng on every input: whatever it takes, libspng must
// take too, with the same pixels.

#include "platform/ImageCodecs.h"
#include "platform/PngFastDecoder.h"
#include "platform/PngFastEncoder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small limits keep each input's memory bounded; the limit checks themselves are under test.
    const engine::DecodeLimits limits{1024, 512LL * 1024, 1u << 20};
    const std::span<const std::uint8_t> bytes(data, size);
    const platform::ImageCodecs codecs;
    (void)codecs.probeSize(bytes);

    const std::optional<engine::Image> quick = platform::PngFastDecoder::decode(bytes, limits);
    std::optional<engine::Image> reference;
    try {
        reference = platform::ImageCodecs::decodePngWithLibspng(bytes, "fuzz input", limits);
    } catch (const engine::ServiceError&) {
    }
    if (quick && (!reference || quick->width != reference->width ||
                  quick->height != reference->height || quick->rgba != reference->rgba)) {
        __builtin_trap();
    }

    engine::Image image;
    try {
        image = platform::ImageCodecs::decodePng(bytes, "fuzz input", limits);
    } catch (const engine::ServiceError&) {
        if (reference) {
            __builtin_trap(); // the decoder the game uses refused what libspng takes
        }
        return 0;
    }
    if (!reference || image.rgba != reference->rgba) {
        __builtin_trap();
    }
    if (image.empty() || image.width > limits.maxSide || image.height > limits.maxSide ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        __builtin_trap();
    }
    if (image.rgba.size() <= (64u << 10)) {
        const platform::PngFastEncoder encoder({3, 7, 2, true});
        const engine::Image back =
            platform::ImageCodecs::decodePng(encoder.encode(image), "round trip", limits);
        if (back.rgba != image.rgba) {
            __builtin_trap();
        }
    }
    return 0;
}
