/*
 * Finds the orientation recorded in a JPEG and rearranges pixels to match it.
 * jpegExifOrientation() walks the segments and passes each APP1 payload to orientationInExif(),
 * where 0 means keep looking; the public result is always 1 to 8. oriented() then builds a new
 * picture by asking, for each output pixel, which stored pixel belongs there. Lengths and offsets
 * come from the data, so each is checked against the span before it is used.
 */
#include "platform/ExifOrientation.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShort = 3;

// Bytes 01 12 give 0x0112 in big-endian order and 0x1201 in little-endian order.
std::uint16_t read16(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                     : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

std::uint32_t read32(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                        std::uint32_t{p[2]} << 8 | p[3])
                     : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                        std::uint32_t{p[1]} << 8 | p[0]);
}

// The orientation in an APP1 segment's payload, 0 when it holds none.
int orientationInExif(std::span<const std::uint8_t> app1) {
    static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (app1.size() < 6 + 8 || std::memcmp(app1.data(), kExif, 6) != 0)
        return 0;
    const std::span<const std::uint8_t> tiff = app1.subspan(6);
    bool big = false;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 0;
    if (read16(tiff.data() + 2, big) != 42)
        return 0;
    const std::uint32_t ifd = read32(tiff.data() + 4, big);
    // The offset counts from the TIFF header, which fills the first 8 bytes. The upper limit
    // leaves room for the two-byte entry count, and the subtraction cannot wrap because at least 8
    // bytes were required above.
    if (ifd < 8 || ifd > tiff.size() - 2)
        return 0;
    const std::size_t entries = read16(tiff.data() + ifd, big);
    const std::size_t first = ifd + 2;
    // The entry count is not relied on alone: each 12-byte entry must also fit. With 26 bytes and
    // a directory at 8, entries start at 10, so one fits (up to 22) and a second would need 34.
    for (std::size_t i = 0; i < entries && first + (i + 1) * 12 <= tiff.size(); ++i) {
        const std::uint8_t* e = tiff.data() + first + i * 12;
        if (read16(e, big) != kOrientationTag)
            continue;
        if (read16(e + 2, big) != kShort || read32(e + 4, big) != 1)
            return 0;
        // A single short is stored in the entry's own value field, at byte 8, so there is no
        // offset to follow.
        return read16(e + 8, big);
    }
    return 0;
}

} // namespace

int jpegExifOrientation(std::span<const std::uint8_t> jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return 1;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size()) {
        if (jpeg[at] != 0xFF)
            return 1;
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2; // no length
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the first scan, or the end: no Exif before it
            return 1;
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
        // The length includes its own two bytes. At position 2 with length 16, the payload is 14
        // bytes from position 6, and the next marker is at 20.
        if (length < 2 || at + 2 + length > jpeg.size())
            return 1;
        if (marker == 0xE1) {
            const int o = orientationInExif(jpeg.subspan(at + 4, length - 2));
            // 0 continues the walk, since an APP1 segment can carry something other than Exif. A
            // value such as 9 ends it with 1.
            if (o != 0)
                return o >= 1 && o <= 8 ? o : 1;
        }
        at += 2 + length;
    }
    return 1;
}

engine::Image oriented(engine::Image stored, int orientation) {
    if (orientation < 2 || orientation > 8 || stored.empty())
        return stored;
    const int w = stored.width, h = stored.height;
    const bool swap = swapsSides(orientation);
    engine::Image out(swap ? h : w, swap ? w : h);
    for (int y = 0; y < out.height; ++y) {
        std::uint8_t* row = out.row(y);
        for (int x = 0; x < out.width; ++x) {
            // The stored pixel shown at (x, y), rows from the top.
            int sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x, sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                // For a stored 4x3 picture the output is 3x4, and its pixel (0, 0) comes from
                // stored (0, 2): the bottom-left corner moves to the top left, a clockwise quarter
                // turn.
                sx = y, sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y, sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y, sy = x;
                break;
            default:
                break;
            }
            std::memcpy(row + static_cast<std::size_t>(x) * 4, stored.at(sx, sy), 4);
        }
    }
    return out;
}

} // namespace platform
