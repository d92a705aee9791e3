#pragma once

#include "engine/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class BandWorkers;

// A PNG writer for pictures made during play (screen captures at phone resolutions). The rows
// are cut into fixed bands; each band is filtered and deflated on its own thread, primed with
// the 32 KiB that precede it so the ratio stays close to a single stream, and the bands' deflate
// streams are joined into one zlib stream. On painted art the Up filter alone compresses as well
// as the per-row heuristics at a fraction of their cost, so it is the default. The output depends
// only on the picture and the settings, never on the number of threads. Opaque pictures are stored
// as RGB.
class PngFastEncoder {
public:
    // Whether this build can deflate with ISA-L (the desktop build; not the browser's).
    static bool hasIsal();
#ifdef DRESSUP_HAVE_ISAL
    static constexpr int kIsalDefault = 2;
#else
    static constexpr int kIsalDefault = 0;
#endif

    struct Settings {
        int zlibLevel = 3;           // 1..9; 3 is the strongest of zlib's quick match finders
        int bandRows = 32;           // rows per band (the unit of parallel work and of reuse)
        unsigned threads = 0;        // 0: one per hardware thread, at most 8
        bool adaptiveFilter = false; // per-row choice of Sub/Up/Paeth; false: Up everywhere
        // 0: zlib in parallel bands (above); 1..12: one libdeflate stream at that level instead
        // (one thread, no preset dictionary or flush to join bands with).
        int libdeflateLevel = 0;
        // Where the build has it (hasIsal()), the bands are deflated by ISA-L's igzip at this
        // level (1..3), several times quicker than zlib at a like size; 0, or without it: zlib.
        int isalLevel = kIsalDefault;
        bool operator==(const Settings&) const = default;
    };

    // The deflated bands of an encode, kept for a later encode of a picture that differs from
    // it only from some row down (a photo's band laid over the bottom of its capture).
    struct Bands {
        struct Band {
            std::vector<std::uint8_t> deflated;
            std::uint32_t adler = 1;
            std::size_t length = 0; // filtered bytes in the band
        };
        int width = 0, height = 0, bpp = 0;
        Settings settings{};
        std::vector<Band> bands;
    };

    PngFastEncoder() = default;
    explicit PngFastEncoder(Settings settings) : settings_(settings) {}
    // Bands deflated on `workers` (threads kept by the caller, not started for each encode; one
    // encode at a time on them) instead of on threads started for the encode.
    PngFastEncoder(Settings settings, BandWorkers& workers)
        : settings_(settings), workers_(&workers) {}

    // `keep`, when given, receives the bands (zlib bands only; left empty otherwise).
    std::vector<std::uint8_t> encode(const engine::Image& image, Bands* keep = nullptr) const;
    // The same bytes as encode(image), for a picture whose rows above `firstChangedRow` (from the
    // top) are those of the picture `earlier` was kept from: the bands that end above that row
    // are taken from `earlier` as they are (a band's deflate depends only on its own filtered
    // rows and the 32 KiB before them, and a filtered row only on itself and the row above), and
    // only the others are filtered and deflated again. Encodes whole when `earlier` was made with
    // other settings or for another size or pixel format.
    std::vector<std::uint8_t> encodeAfter(const engine::Image& image, const Bands& earlier,
                                          int firstChangedRow, Bands* keep = nullptr) const;

private:
    Settings settings_{};
    BandWorkers* workers_ = nullptr;
};

} // namespace platform
