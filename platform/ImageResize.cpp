/*
 * Resamples an RGBA picture by blending, for each destination pixel, the four source pixels around
 * its position. The column and row positions are worked out once by taps() and reused for the
 * whole picture, so the inner loop only reads indices and weights. The source is checked first,
 * because the pixel loop does no bounds checks of its own.
 */
#include "platform/ImageResize.h"

#include "engine/Services.h"

#include <cmath>
#include <vector>

namespace platform {
namespace {

struct Tap {
    int i0 = 0;
    int i1 = 0;
    float t = 0.0f; // weight of i1
};

// Source positions for each destination index, corners aligned.
std::vector<Tap> taps(int sourceSize, int targetSize) {
    std::vector<Tap> out(static_cast<std::size_t>(targetSize));
    // Example: 3 source pixels to 5 gives a scale of 2/4 = 0.5, so d = 3 lands at 1.5 and blends
    // pixels 1 and 2 equally. A target of 1 avoids the division by zero and takes the first pixel.
    const double scale =
        targetSize > 1 ? static_cast<double>(sourceSize - 1) / (targetSize - 1) : 0.0;
    for (int d = 0; d < targetSize; ++d) {
        const double pos = d * scale;
        int i0 = static_cast<int>(std::floor(pos));
        if (i0 > sourceSize - 1) {
            i0 = sourceSize - 1;
        }
        const int i1 = i0 + 1 < sourceSize ? i0 + 1 : i0;
        out[static_cast<std::size_t>(d)] = {i0, i1, static_cast<float>(pos - i0)};
    }
    // Rounding in d * scale can leave the last position a hair off the last pixel, so it is set
    // exactly.
    if (targetSize > 1) {
        out.back() = {sourceSize - 1, sourceSize - 1, 0.0f};
    }
    return out;
}

} // namespace

engine::Image ImageResize::bilinear(const engine::Image& source, int width, int height) {
    if (source.empty() ||
        source.rgba.size() != static_cast<std::size_t>(source.width) * source.height * 4) {
        throw engine::ServiceError("Resize: the source picture is empty");
    }
    if (width < 1 || height < 1) {
        throw engine::ServiceError("Resize: target size " + std::to_string(width) + "x" +
                                   std::to_string(height) + " is not a picture");
    }
    const std::vector<Tap> xs = taps(source.width, width);
    const std::vector<Tap> ys = taps(source.height, height);
    engine::Image out(width, height);
    for (int y = 0; y < height; ++y) {
        const Tap& ty = ys[static_cast<std::size_t>(y)];
        const std::uint8_t* r0 = source.row(ty.i0);
        const std::uint8_t* r1 = source.row(ty.i1);
        std::uint8_t* dst = out.row(y);
        for (int x = 0; x < width; ++x) {
            const Tap& tx = xs[static_cast<std::size_t>(x)];
            const std::uint8_t* a = r0 + static_cast<std::size_t>(tx.i0) * 4;
            const std::uint8_t* b = r0 + static_cast<std::size_t>(tx.i1) * 4;
            const std::uint8_t* c = r1 + static_cast<std::size_t>(tx.i0) * 4;
            const std::uint8_t* d = r1 + static_cast<std::size_t>(tx.i1) * 4;
            for (int ch = 0; ch < 4; ++ch) {
                const float top = a[ch] + (b[ch] - a[ch]) * tx.t;
                const float bottom = c[ch] + (d[ch] - c[ch]) * tx.t;
                const float v = top + (bottom - top) * ty.t;
                // Adding 0.5 makes the cast round to nearest: 127.6 becomes 128, while 255 still
                // gives 255.
                dst[x * 4 + ch] = static_cast<std::uint8_t>(v + 0.5f);
            }
        }
    }
    return out;
}

} // namespace platform
