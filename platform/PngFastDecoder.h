#pragma once

#include "engine/Image.h"
#include "engine/Services.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// A quick PNG decoder for the pictures the game ships and writes: non-interlaced, 8 bits a
// sample, grey, grey+alpha, RGB, RGBA or palette (with or without tRNS). It walks the chunks
// itself, checking every CRC and the same limits as the general decoder before it allocates,
// gathers the IDAT data, inflates it in one call (libdeflate) and unfilters the rows into RGBA.
// Its result is byte for byte what ImageCodecs' libspng path gives. Whatever it does not handle,
// or finds at fault, it declines (nullopt) and leaves to the general decoder, which then decodes
// or reports the error. Safe to use from several threads at once.
class PngFastDecoder {
public:
    static std::optional<engine::Image> decode(std::span<const std::uint8_t> bytes,
                                               const engine::DecodeLimits& limits);

    // One row's filter undone: `out` receives `count` bytes from the filtered `in` and the
    // previous unfiltered row `prev` (all zeros for the first row); `bpp` is the bytes a pixel
    // (1..4). Returns false for an unknown filter type. The reference is plain byte-at-a-time
    // code; unfilterRow is the one the decoder uses (vector code where it helps), and it also
    // works in place with `out` at or before `in` in one buffer (never overlapping `prev`).
    static bool unfilterRow(int filter, int bpp, const std::uint8_t* in, const std::uint8_t* prev,
                            std::uint8_t* out, std::size_t count);
    static bool unfilterRowReference(int filter, int bpp, const std::uint8_t* in,
                                     const std::uint8_t* prev, std::uint8_t* out,
                                     std::size_t count);
};

} // namespace platform
