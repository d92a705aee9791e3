#pragma once

#include "engine/Image.h"

#include <cstdint>
#include <vector>

namespace platform {

// A PNG writer for pictures made during play (screen captures at phone resolutions). The rows
// are cut into fixed bands; each band is filtered and deflated on its own thread, primed with
// the 32 KiB that precede it so the ratio stays close to a single stream, and the bands' deflate
// streams are joined into one zlib stream. On painted art the Up filter alone compresses as well
// as the per-row heuristics at a fraction of their cost, so it is the default. The output depends
// only on the picture and the settings, never on the number of threads. Opaque pictures are stored
// as RGB.
class PngFastEncoder {
public:
    struct Settings {
        int zlibLevel = 3;           // 1..9; 3 is the strongest of zlib's quick match finders
        int bandRows = 128;          // rows per band (the unit of parallel work)
        unsigned threads = 0;        // 0: one per hardware thread, at most 8
        bool adaptiveFilter = false; // per-row choice of Sub/Up/Paeth; false: Up everywhere
        // 0: zlib in parallel bands (above); 1..12: one libdeflate stream at that level instead
        // (one thread, no preset dictionary or flush to join bands with).
        int libdeflateLevel = 0;
    };

    PngFastEncoder() = default;
    explicit PngFastEncoder(Settings settings) : settings_(settings) {}

    std::vector<std::uint8_t> encode(const engine::Image& image) const;

private:
    Settings settings_{};
};

} // namespace platform
