#pragma once

// The final screen's watermark band, worked in the pictures' own 8-bit pixels.
//
// The band is the watermark laid over the bottom of the picture. With P the picture (W wide,
// H high) and M the watermark (w wide, h high), both with rows counted from the bottom edge, and
// every division by 2 truncated toward zero:
//   - watermark row i (0..h-1) lands on picture row  j + H/2 - h/2,  with j = i - (H - h)/2
//     (that is row i, except when H is even and h odd: row i + 1);
//   - watermark column k (0..w-1) lands on picture column  k + W/2 - w/2;
//   - under a watermark pixel whose alpha is below 1 the picture's pixel is lightened by 0.3 in
//     red, green and blue (and its alpha raised by 1), each sum saturating at 1; under an opaque
//     watermark pixel (alpha exactly 1) the picture takes the watermark's pixel.
// The values are those of the same arithmetic done on the channels as floats 0..1 and stored
// back as 8 bits (engine::Texture's setPixels): a table of the 256 lightened values gives them
// exactly. Rows or columns that would fall outside the picture are left out.

#include "engine/Image.h"

#include <array>
#include <cstdint>

namespace game {

// The picture row (from the bottom edge) of watermark row i.
int bandDestinationRow(int i, int pictureHeight, int watermarkHeight);
// The picture column of watermark column k.
int bandDestinationColumn(int k, int pictureWidth, int watermarkWidth);

// The first picture row, counted from the top, that the band can change (pictureHeight when it
// changes none): the rows above it are the picture's own.
int bandTopRow(int pictureHeight, int watermarkHeight);

// The 8-bit result of lightening each 8-bit value by 0.3 (index: the value before).
const std::array<std::uint8_t, 256>& bandLightenTable();

// Lays the watermark band over the picture in place. Both pictures are engine::Images (rows
// stored from the top, as codecs give them).
void combineWatermarkBand(engine::Image& picture, const engine::Image& watermark);

} // namespace game
