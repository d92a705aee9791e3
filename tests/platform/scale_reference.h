#pragma once

// The picture scaler as it was in floating point, kept as the measure the fixed-point scaler is
// held to (within 1 per channel) and as the benchmarks' point of comparison. Returns the whole
// scaled picture, premultiplied, rows from the top.

#include "engine/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace scaletest {

// The source pixels (and weights) that make one destination pixel along one axis.
struct Taps {
    std::vector<int> first;      // per destination index: first source index
    std::vector<int> count;      // per destination index: how many source pixels
    std::vector<float> weights;  // count weights per destination index, concatenated
    std::vector<int> weightBase; // per destination index: offset into weights
};

inline Taps makeTaps(int sourceSize, int targetSize) {
    Taps t;
    t.first.resize(static_cast<std::size_t>(targetSize));
    t.count.resize(static_cast<std::size_t>(targetSize));
    t.weightBase.resize(static_cast<std::size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int d = 0; d < targetSize; ++d) {
        const auto di = static_cast<std::size_t>(d);
        t.weightBase[di] = static_cast<int>(t.weights.size());
        if (scale > 1.0) {
            // Shrinking: the average over the source interval the pixel covers.
            const double a = d * scale;
            const double b = std::min<double>(sourceSize, (d + 1) * scale);
            const int i0 = static_cast<int>(std::floor(a));
            const int i1 = std::min(sourceSize - 1, static_cast<int>(std::ceil(b)) - 1);
            t.first[di] = i0;
            t.count[di] = i1 - i0 + 1;
            for (int i = i0; i <= i1; ++i) {
                const double lo = std::max<double>(a, i);
                const double hi = std::min<double>(b, i + 1);
                t.weights.push_back(static_cast<float>((hi - lo) / (b - a)));
            }
        } else {
            // Growing (or same size): bilinear between the two nearest pixel centres.
            double pos = (d + 0.5) * scale - 0.5;
            pos = std::clamp(pos, 0.0, static_cast<double>(sourceSize - 1));
            const int i0 = static_cast<int>(std::floor(pos));
            const int i1 = std::min(i0 + 1, sourceSize - 1);
            const auto f = static_cast<float>(pos - i0);
            t.first[di] = i0;
            if (i1 == i0 || f == 0.0f) {
                t.count[di] = 1;
                t.weights.push_back(1.0f);
            } else {
                t.count[di] = 2;
                t.weights.push_back(1.0f - f);
                t.weights.push_back(f);
            }
        }
    }
    return t;
}

inline std::uint8_t toByte(float v) {
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= 255.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(v + 0.5f);
}

inline engine::Image referenceScale(const engine::Image& source, int srcX, int srcY, int srcW,
                                    int srcH, int width, int height, bool flipX, bool flipY) {
    engine::Image out(width, height);
    const int x0 = std::clamp(srcX, 0, source.width), y0 = std::clamp(srcY, 0, source.height);
    const int sw = std::clamp(srcX + srcW, x0, source.width) - x0;
    const int sh = std::clamp(srcY + srcH, y0, source.height) - y0;
    if (width <= 0 || height <= 0 || sw == 0 || sh == 0) {
        return out;
    }
    const Taps tx = makeTaps(sw, width), ty = makeTaps(sh, height);
    std::vector<float> mid(static_cast<std::size_t>(sh) * width * 4);
    for (int y = 0; y < sh; ++y) {
        for (int d = 0; d < width; ++d) {
            const auto di = static_cast<std::size_t>(d);
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < tx.count[di]; ++k) {
                const std::uint8_t* p = source.at(x0 + tx.first[di] + k, y0 + y);
                const float w = tx.weights[static_cast<std::size_t>(tx.weightBase[di] + k)];
                const float a = p[3] / 255.0f;
                acc[0] += p[0] * a * w;
                acc[1] += p[1] * a * w;
                acc[2] += p[2] * a * w;
                acc[3] += p[3] * w;
            }
            const int dx = flipX ? width - 1 - d : d;
            for (int c = 0; c < 4; ++c) {
                mid[(static_cast<std::size_t>(y) * width + dx) * 4 + c] = acc[c];
            }
        }
    }
    for (int d = 0; d < height; ++d) {
        const auto di = static_cast<std::size_t>(d);
        const int dy = flipY ? height - 1 - d : d;
        for (int x = 0; x < width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < ty.count[di]; ++k) {
                const float w = ty.weights[static_cast<std::size_t>(ty.weightBase[di] + k)];
                for (int c = 0; c < 4; ++c) {
                    acc[c] +=
                        mid[(static_cast<std::size_t>(ty.first[di] + k) * width + x) * 4 + c] * w;
                }
            }
            std::uint8_t* q = out.at(x, dy);
            const std::uint8_t a = toByte(acc[3]);
            q[0] = std::min(toByte(acc[0]), a);
            q[1] = std::min(toByte(acc[1]), a);
            q[2] = std::min(toByte(acc[2]), a);
            q[3] = a;
        }
    }
    return out;
}

} // namespace scaletest
