#pragma once

// The orientation a camera records in a JPEG's Exif block (tag 0x0112 of the first image file
// directory): how the stored rows and columns are to be turned or mirrored to show the picture
// upright. Phones store a portrait photo as landscape rows with orientation 6 or 8.
//
//   1 as stored         2 mirrored left-right   3 turned half round   4 mirrored top-bottom
//   5 transposed        6 turned a quarter clockwise
//   7 transverse        8 turned a quarter anticlockwise
//
// The reader walks the JPEG's segments up to the first scan and reads only inside the bytes it
// is given: a missing, short or malformed block, or a value outside 1 to 8, is orientation 1.

#include "engine/Image.h"

#include <cstdint>
#include <span>

namespace platform {

int jpegExifOrientation(std::span<const std::uint8_t> jpeg);

// Orientations 5 to 8 exchange width and height.
constexpr bool swapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// The picture as it is shown with `orientation` (1, or a value outside 1 to 8, returns it as it
// is).
engine::Image oriented(engine::Image stored, int orientation);

} // namespace platform
