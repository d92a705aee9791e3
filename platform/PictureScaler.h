#pragma once

// Scales a part of a picture (straight alpha) to a size on screen, premultiplied, in fixed point:
// area averaging where it shrinks, bilinear where it grows, one axis after the other. Sums run in
// 16-bit lanes with 14-bit weights (SSE2 everywhere, AVX2 where the processor has it, chosen when
// the program starts), within 1 per channel of the same filter in floating point.
//
// The picture may hold only part of a larger one (art cropped to its visible bounds when the game
// was built): `originX`/`originY` say where its pixels lie in the whole, and everything outside
// them is transparent. The filter is laid over the whole picture, so a cropped picture scales to
// exactly the pixels the uncropped one would. Rows and columns the visible pixels cannot reach
// are neither computed nor kept: the result holds the box around its visible pixels (with a
// transparent margin of one pixel where it does not touch the edge).

#include "engine/Image.h"

#include <functional>

namespace platform {

struct ScaledSprite;

class PictureScaler {
public:
    struct Source {
        const engine::Image* pixels = nullptr;
        int originX = 0, originY = 0; // where pixels' top-left lies in the whole picture
        int fullWidth = 0, fullHeight = 0;
        // The part of the result to keep, [keepX0, keepX1) x [keepY0, keepY1) in result pixels
        // (all of it when empty): a picture reaching past the screen keeps what shows. The
        // pixels kept are those of the whole result; the box holds no more than this part.
        int keepX0 = 0, keepY0 = 0, keepX1 = 0, keepY1 = 0;
    };
    // Runs work(i) for every i in [0, count), possibly side by side.
    using ParallelFor = std::function<void(int count, const std::function<void(int)>& work)>;

    // The instruction sets the sums can run in; Best is the widest the processor has.
    enum class Simd { Best, Plain, Sse2, Avx2 };
    static bool supported(Simd simd);
    // The name of what Best is on this processor: "avx2", "sse2" or "plain".
    static const char* best();

    // The rectangle (srcX, srcY, srcW, srcH) of the whole picture, clamped to it, to width x
    // height; mirrored on either axis as asked. Every instruction set gives the same bytes.
    static ScaledSprite scale(const Source& source, int srcX, int srcY, int srcW, int srcH,
                              int width, int height, bool flipX, bool flipY,
                              const ParallelFor& parallel = {}, Simd simd = Simd::Best);
};

} // namespace platform
