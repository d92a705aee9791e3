#include "platform/PictureScaler.h"

#include "platform/ScaledSpriteCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DRESSUP_X86 1
#endif

namespace platform {

namespace {

// Pixels are summed as premultiplied values in 15 bits (colour * alpha / 2, alpha * 255 / 2),
// weights in 14 bits: a product and a pair of them fit the signed 32-bit lanes of madd.
constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;
constexpr int kHalf = kOne / 2;

// The source pixels that make each destination pixel along one axis, as stored indices, with
// their weights; counts are even (a zero weight pads an odd one), so taps go in pairs.
struct Taps {
    std::vector<int> first, count, base;
    std::vector<std::int16_t> weights;
    std::vector<std::int32_t> pairs; // weights k and k + 1 in one 32-bit word, at base / 2
    int lo = 0, hi = 0;              // destination indices [lo, hi) that a stored pixel reaches
};

// `size` source pixels of the rectangle to `target`; rectangle index i is stored at index
// i + shift, and stored indices [0, stored) exist.
Taps makeTaps(int size, int target, int shift, int stored) {
    Taps t;
    t.first.assign(static_cast<std::size_t>(target), 0);
    t.count.assign(static_cast<std::size_t>(target), 0);
    t.base.assign(static_cast<std::size_t>(target), 0);
    t.lo = target;
    t.hi = 0;
    const double scale = static_cast<double>(size) / target;
    std::vector<double> w;
    std::vector<int> q;
    for (int d = 0; d < target; ++d) {
        w.clear();
        int i0 = 0;
        if (scale > 1.0) {
            // Shrinking: the average over the source interval the pixel covers.
            const double a = d * scale;
            const double b = std::min<double>(size, (d + 1) * scale);
            i0 = static_cast<int>(std::floor(a));
            const int i1 = std::min(size - 1, static_cast<int>(std::ceil(b)) - 1);
            for (int i = i0; i <= i1; ++i) {
                const double lo = std::max<double>(a, i);
                const double hi = std::min<double>(b, i + 1);
                w.push_back((hi - lo) / (b - a));
            }
        } else {
            // Growing (or the same size): bilinear between the two nearest pixel centres.
            double pos = (d + 0.5) * scale - 0.5;
            pos = std::clamp(pos, 0.0, static_cast<double>(size - 1));
            i0 = static_cast<int>(std::floor(pos));
            const int i1 = std::min(i0 + 1, size - 1);
            const double f = pos - i0;
            if (i1 == i0 || f == 0.0) {
                w.push_back(1.0);
            } else {
                w.push_back(1.0 - f);
                w.push_back(f);
            }
        }
        // 14-bit weights that sum to exactly one.
        q.assign(w.size(), 0);
        int sum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < w.size(); ++k) {
            q[k] = static_cast<int>(std::lround(w[k] * kOne));
            sum += q[k];
            if (w[k] > w[largest]) {
                largest = k;
            }
        }
        q[largest] += kOne - sum;
        // Only the stored pixels take part: the others are transparent.
        int b = 0, e = static_cast<int>(q.size());
        while (b < e && (i0 + b + shift < 0 || q[static_cast<std::size_t>(b)] == 0)) {
            ++b;
        }
        while (e > b && (i0 + e - 1 + shift >= stored || q[static_cast<std::size_t>(e) - 1] == 0)) {
            --e;
        }
        const auto di = static_cast<std::size_t>(d);
        if (b == e) {
            continue;
        }
        t.first[di] = i0 + b + shift;
        t.base[di] = static_cast<int>(t.weights.size());
        for (int k = b; k < e; ++k) {
            t.weights.push_back(static_cast<std::int16_t>(q[static_cast<std::size_t>(k)]));
        }
        int n = e - b;
        if (n % 2 != 0) {
            t.weights.push_back(0);
            ++n;
        }
        t.count[di] = n;
        for (int k = 0; k < n; k += 2) {
            const auto lo =
                static_cast<std::uint16_t>(t.weights[static_cast<std::size_t>(t.base[di] + k)]);
            const auto hi =
                static_cast<std::uint16_t>(t.weights[static_cast<std::size_t>(t.base[di] + k + 1)]);
            t.pairs.push_back(
                static_cast<std::int32_t>(lo | (static_cast<std::uint32_t>(hi) << 16)));
        }
        t.lo = std::min(t.lo, d);
        t.hi = std::max(t.hi, d + 1);
    }
    return t;
}

// The vertical pass over one destination row: rows[k] (weights w[k], k < count, count even) are
// summed column by column over [begin, end) (pixel columns of the box) and written to out as
// bytes. The plain code gives exactly what the vector code gives.
using VerticalFn = void (*)(const std::int16_t* const* rows, const std::int16_t* w, int count,
                            int begin, int end, std::uint8_t* out);

inline std::uint8_t finish(std::int32_t acc) {
    const std::int32_t t = (acc + kHalf) >> kWeightBits; // 0..32512
    const std::uint32_t x = static_cast<std::uint32_t>(t) * 2 + 128;
    return static_cast<std::uint8_t>((x + (x >> 8)) >> 8); // 2t / 255, rounded
}

void verticalScalar(const std::int16_t* const* rows, const std::int16_t* w, int count, int begin,
                    int end, std::uint8_t* out) {
    for (int i = begin * 4; i < end * 4; ++i) {
        std::int32_t acc = 0;
        for (int k = 0; k < count; ++k) {
            acc += rows[k][i] * std::int32_t{w[k]};
        }
        out[i] = finish(acc);
    }
}

#if defined(DRESSUP_X86)
inline __m128i pairWeights(const std::int16_t* w, int k) {
    return _mm_set1_epi32(
        static_cast<int>(static_cast<std::uint16_t>(w[k]) |
                         (static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[k + 1])) << 16)));
}

// 8 sums of 32 bits (two pixels) to 8 bytes: round, halve back to 0..255.
inline __m128i finishSse2(__m128i lo, __m128i hi) {
    const __m128i half = _mm_set1_epi32(kHalf);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, half), kWeightBits);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, half), kWeightBits);
    __m128i x = _mm_packs_epi32(lo, hi);
    x = _mm_add_epi16(_mm_slli_epi16(x, 1), _mm_set1_epi16(128));
    x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    return x;
}

void verticalSse2(const std::int16_t* const* rows, const std::int16_t* w, int count, int begin,
                  int end, std::uint8_t* out) {
    int x = begin;
    for (; x + 4 <= end; x += 4) {
        const std::size_t i = static_cast<std::size_t>(x) * 4;
        __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k < count; k += 2) {
            const __m128i wv = pairWeights(w, k);
            const auto* r0 = reinterpret_cast<const __m128i*>(rows[k] + i);
            const auto* r1 = reinterpret_cast<const __m128i*>(rows[k + 1] + i);
            const __m128i p = _mm_loadu_si128(r0), q = _mm_loadu_si128(r1);
            const __m128i p2 = _mm_loadu_si128(r0 + 1), q2 = _mm_loadu_si128(r1 + 1);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(p, q), wv));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(p, q), wv));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(p2, q2), wv));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(p2, q2), wv));
        }
        const __m128i bytes = _mm_packus_epi16(finishSse2(a0, a1), finishSse2(a2, a3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    }
    verticalScalar(rows, w, count, x, end, out);
}

__attribute__((target("avx2"))) inline __m256i finishAvx2(__m256i lo, __m256i hi) {
    const __m256i half = _mm256_set1_epi32(kHalf);
    lo = _mm256_srai_epi32(_mm256_add_epi32(lo, half), kWeightBits);
    hi = _mm256_srai_epi32(_mm256_add_epi32(hi, half), kWeightBits);
    __m256i v = _mm256_packs_epi32(lo, hi); // in-lane order undoes the unpacks
    v = _mm256_add_epi16(_mm256_slli_epi16(v, 1), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
}

__attribute__((target("avx2"))) void verticalAvx2(const std::int16_t* const* rows,
                                                  const std::int16_t* w, int count, int begin,
                                                  int end, std::uint8_t* out) {
    int x = begin;
    for (; x + 8 <= end; x += 8) {
        const std::size_t i = static_cast<std::size_t>(x) * 4;
        __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k < count; k += 2) {
            const __m256i wv = _mm256_set1_epi32(static_cast<int>(
                static_cast<std::uint16_t>(w[k]) |
                (static_cast<std::uint32_t>(static_cast<std::uint16_t>(w[k + 1])) << 16)));
            const auto* r0 = reinterpret_cast<const __m256i*>(rows[k] + i);
            const auto* r1 = reinterpret_cast<const __m256i*>(rows[k + 1] + i);
            const __m256i p = _mm256_loadu_si256(r0), q = _mm256_loadu_si256(r1);
            const __m256i p2 = _mm256_loadu_si256(r0 + 1), q2 = _mm256_loadu_si256(r1 + 1);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(p, q), wv));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(p, q), wv));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(p2, q2), wv));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(p2, q2), wv));
        }
        // b01 holds pixels [0 1 | 2 3], b23 [4 5 | 6 7]; packing works within lanes, giving
        // [0 1 4 5 | 2 3 6 7], put back in order by moving 64-bit quarters.
        const __m256i b01 = finishAvx2(a0, a1), b23 = finishAvx2(a2, a3);
        const __m256i packed =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(b01, b23), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    verticalSse2(rows, w, count, x, end, out);
}

bool haveAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

#if defined(DRESSUP_X86)
// Chosen once, when the program starts.
const bool kHaveAvx2 = haveAvx2();
#endif

VerticalFn verticalFor(PictureScaler::Simd simd) {
#if defined(DRESSUP_X86)
    using Simd = PictureScaler::Simd;
    if (simd == Simd::Best) {
        simd = kHaveAvx2 ? Simd::Avx2 : Simd::Sse2;
    }
    if (simd == Simd::Avx2 && kHaveAvx2) {
        return verticalAvx2;
    }
    if (simd != Simd::Plain) {
        return verticalSse2;
    }
#else
    (void)simd;
#endif
    return verticalScalar;
}

// One destination pixel of the horizontal pass: taps of a premultiplied 15-bit row, weights in
// pairs.
inline void horizontalPixel(const std::int16_t* row, const std::int32_t* pairs, int count,
                            std::int16_t* out) {
#if defined(DRESSUP_X86)
    auto two = [&](int k) {
        const __m128i px = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(row + static_cast<std::size_t>(k) * 8));
        return _mm_madd_epi16(_mm_unpacklo_epi16(px, _mm_srli_si128(px, 8)),
                              _mm_set1_epi32(pairs[k]));
    };
    __m128i acc = two(0);
    for (int k = 1; k < count / 2; ++k) {
        acc = _mm_add_epi32(acc, two(k));
    }
    acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(kHalf)), kWeightBits);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(acc, acc));
#else
    for (int c = 0; c < 4; ++c) {
        std::int32_t acc = 0;
        for (int k = 0; k < count; ++k) {
            const auto word = static_cast<std::uint32_t>(pairs[k / 2]);
            const auto w = static_cast<std::int16_t>(k % 2 ? word >> 16 : word & 0xffff);
            acc += row[k * 4 + c] * std::int32_t{w};
        }
        out[c] = static_cast<std::int16_t>((acc + kHalf) >> kWeightBits);
    }
#endif
}

#if defined(DRESSUP_X86)
// Two destination pixels of the horizontal pass at once, each with its own taps (the same
// count), one per 128-bit lane; out gets both, next to each other.
__attribute__((target("avx2"))) void
horizontalTwoAvx2(const std::int16_t* rowA, const std::int32_t* pairsA, const std::int16_t* rowB,
                  const std::int32_t* pairsB, int count, std::int16_t* out) {
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < count / 2; ++k) {
        const auto step = static_cast<std::size_t>(k) * 8;
        const __m256i px = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rowA + step))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowB + step)), 1);
        const __m256i inter = _mm256_unpacklo_epi16(px, _mm256_srli_si256(px, 8));
        const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(pairsA[k])),
                                                  _mm_set1_epi32(pairsB[k]), 1);
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(inter, w));
    }
    acc = _mm256_srai_epi32(_mm256_add_epi32(acc, _mm256_set1_epi32(kHalf)), kWeightBits);
    const __m256i packed = _mm256_packs_epi32(acc, acc);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4), _mm256_extracti128_si256(packed, 1));
}
#endif

// Straight 8-bit pixels to premultiplied 15-bit ones: colour * alpha / 2, alpha * 255 / 2.
void premultiplyRow(const std::uint8_t* s, int pixels, std::int16_t* q) {
    int i = 0;
#if defined(DRESSUP_X86)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    for (; i + 2 <= pixels; i += 2) {
        const __m128i v = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + static_cast<std::size_t>(i) * 4)),
            zero);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff);
        a = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, full));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + static_cast<std::size_t>(i) * 4),
                         _mm_srli_epi16(_mm_mullo_epi16(v, a), 1));
    }
#endif
    for (; i < pixels; ++i) {
        const std::uint8_t* p = s + static_cast<std::size_t>(i) * 4;
        std::int16_t* o = q + static_cast<std::size_t>(i) * 4;
        const int a = p[3];
        o[0] = static_cast<std::int16_t>((p[0] * a) >> 1);
        o[1] = static_cast<std::int16_t>((p[1] * a) >> 1);
        o[2] = static_cast<std::int16_t>((p[2] * a) >> 1);
        o[3] = static_cast<std::int16_t>((a * 255) >> 1);
    }
}

// Colour channels never exceed alpha in premultiplied form.
void clampToAlpha(std::uint8_t* p, int pixels) {
    int i = 0;
#if defined(DRESSUP_X86)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    for (; i + 4 <= pixels; i += 4) {
        auto* q = reinterpret_cast<__m128i*>(p + static_cast<std::size_t>(i) * 4);
        const __m128i v = _mm_loadu_si128(q);
        __m128i a = _mm_and_si128(v, alphaMask);
        a = _mm_or_si128(a, _mm_srli_epi32(a, 8));
        a = _mm_or_si128(a, _mm_srli_epi32(a, 16));
        _mm_storeu_si128(q, _mm_min_epu8(v, a));
    }
#endif
    for (; i < pixels; ++i) {
        std::uint8_t* q = p + static_cast<std::size_t>(i) * 4;
        q[0] = std::min(q[0], q[3]);
        q[1] = std::min(q[1], q[3]);
        q[2] = std::min(q[2], q[3]);
    }
}

// Shrinks the box to its visible pixels (and the margin) when that saves an eighth or more.
void tighten(ScaledSprite& s) {
    int x0 = s.boxW, x1 = 0, y0 = s.boxH, y1 = 0;
    for (int y = 0; y < s.boxH; ++y) {
        const std::uint8_t* p = s.premultiplied.data() + static_cast<std::size_t>(y) * s.boxW * 4;
        int b = 0;
        while (b < s.boxW && p[b * 4 + 3] == 0) {
            ++b;
        }
        if (b == s.boxW) {
            continue;
        }
        int e = s.boxW;
        while (p[(e - 1) * 4 + 3] == 0) {
            --e;
        }
        x0 = std::min(x0, b);
        x1 = std::max(x1, e);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x1 <= x0) {
        s.boxW = s.boxH = 0;
        s.premultiplied.clear();
        s.premultiplied.shrink_to_fit();
        return;
    }
    // The margin, in picture coordinates.
    const int nx0 = s.boxX + std::max(x0 - 1, 0), ny0 = s.boxY + std::max(y0 - 1, 0);
    const int nx1 = s.boxX + std::min(x1 + 1, s.boxW), ny1 = s.boxY + std::min(y1 + 1, s.boxH);
    const auto area = static_cast<std::int64_t>(nx1 - nx0) * (ny1 - ny0);
    if (area * 8 > static_cast<std::int64_t>(s.boxW) * s.boxH * 7) {
        return;
    }
    std::vector<std::uint8_t> kept(static_cast<std::size_t>(area) * 4);
    const auto stride = static_cast<std::size_t>(nx1 - nx0) * 4;
    for (int y = ny0; y < ny1; ++y) {
        std::memcpy(kept.data() + static_cast<std::size_t>(y - ny0) * stride, s.pixel(nx0, y),
                    stride);
    }
    s.premultiplied = std::move(kept);
    s.boxX = nx0;
    s.boxY = ny0;
    s.boxW = nx1 - nx0;
    s.boxH = ny1 - ny0;
}

} // namespace

bool PictureScaler::supported(Simd simd) {
#if defined(DRESSUP_X86)
    return simd != Simd::Avx2 || kHaveAvx2;
#else
    return simd == Simd::Best || simd == Simd::Plain;
#endif
}

const char* PictureScaler::best() {
#if defined(DRESSUP_X86)
    return kHaveAvx2 ? "avx2" : "sse2";
#else
    return "plain";
#endif
}

ScaledSprite PictureScaler::scale(const Source& source, int srcX, int srcY, int srcW, int srcH,
                                  int width, int height, bool flipX, bool flipY,
                                  const ParallelFor& parallel, Simd simd) {
    const VerticalFn vertical = verticalFor(simd);
#if defined(DRESSUP_X86)
    const bool wide = vertical == verticalAvx2;
#endif
    ScaledSprite out;
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    const engine::Image* img = source.pixels;
    const int fullW = std::max(source.fullWidth, 0), fullH = std::max(source.fullHeight, 0);
    const int x0 = std::clamp(srcX, 0, fullW), y0 = std::clamp(srcY, 0, fullH);
    const int sw = std::clamp(srcX + srcW, x0, fullW) - x0;
    const int sh = std::clamp(srcY + srcH, y0, fullH) - y0;
    const bool usable = img && !img->empty() &&
                        img->rgba.size() >= static_cast<std::size_t>(img->width) * img->height * 4;
    if (out.width == 0 || out.height == 0 || sw == 0 || sh == 0 || !usable) {
        out.findRuns();
        return out;
    }
    const int storedW = img->width, storedH = img->height;
    const Taps tx = makeTaps(sw, out.width, x0 - source.originX, storedW);
    const Taps ty = makeTaps(sh, out.height, y0 - source.originY, storedH);
    if (tx.lo >= tx.hi || ty.lo >= ty.hi) {
        out.findRuns();
        return out;
    }
    // The box: what the stored pixels reach, mirrored as drawn, with a margin of one pixel.
    auto box = [](const Taps& t, int size, bool flip, int& begin, int& end) {
        begin = flip ? size - t.hi : t.lo;
        end = flip ? size - t.lo : t.hi;
        begin = std::max(begin - 1, 0);
        end = std::min(end + 1, size);
    };
    box(tx, out.width, flipX, out.boxX, out.boxW);
    box(ty, out.height, flipY, out.boxY, out.boxH);
    out.boxW -= out.boxX;
    out.boxH -= out.boxY;
    const auto boxStride = static_cast<std::size_t>(out.boxW) * 4;
    out.premultiplied.assign(boxStride * static_cast<std::size_t>(out.boxH), 0);

    constexpr int kChunkRows = 32;
    const int chunks = (out.boxH + kChunkRows - 1) / kChunkRows;
    // Strip by strip: the horizontal pass over just the stored rows the strip reads, then the
    // vertical pass from those. A row two strips share is scaled by both, to the same values.
    auto strip = [&](int c) {
        const int rowBegin = out.boxY + c * kChunkRows;
        const int rowEnd = std::min(out.boxY + out.boxH, rowBegin + kChunkRows);
        auto tapRow = [&](int y) {
            return static_cast<std::size_t>(flipY ? out.height - 1 - y : y);
        };
        int srcBegin = storedH, srcEnd = 0;
        for (int y = rowBegin; y < rowEnd; ++y) {
            const std::size_t d = tapRow(y);
            if (ty.count[d] > 0) {
                srcBegin = std::min(srcBegin, ty.first[d]);
                srcEnd = std::max(srcEnd, std::min(ty.first[d] + ty.count[d], storedH));
            }
        }
        if (srcEnd <= srcBegin) {
            return;
        }
        const int rows = srcEnd - srcBegin;
        // Premultiplied source row, one transparent pixel past its end for the tap pairs.
        std::vector<std::int16_t> line((static_cast<std::size_t>(storedW) + 1) * 4, 0);
        const auto midStride = static_cast<std::size_t>(out.boxW) * 4;
        const auto mid = std::make_unique_for_overwrite<std::int16_t[]>(
            midStride * static_cast<std::size_t>(rows));
        std::vector<int> spanBegin(static_cast<std::size_t>(rows)), spanEnd(spanBegin.size());
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* p = img->row(srcBegin + r);
            int vb = 0, ve = storedW;
            while (vb < storedW && p[vb * 4 + 3] == 0) {
                ++vb;
            }
            while (ve > vb && p[(ve - 1) * 4 + 3] == 0) {
                --ve;
            }
            std::int16_t* m = mid.get() + midStride * static_cast<std::size_t>(r);
            int mb = out.boxW, me = 0;
            if (vb < ve) {
                premultiplyRow(p + static_cast<std::size_t>(vb) * 4, ve - vb,
                               line.data() + static_cast<std::size_t>(vb) * 4);
                auto tapsOf = [&](int bx) {
                    const int X = out.boxX + bx;
                    return static_cast<std::size_t>(flipX ? out.width - 1 - X : X);
                };
                auto active = [&](std::size_t d) {
                    const int f = tx.first[d], n = tx.count[d];
                    return n > 0 && f < ve && f + n > vb;
                };
                for (int bx = 0; bx < out.boxW; ++bx) {
                    const std::size_t d = tapsOf(bx);
                    std::int16_t* o = m + static_cast<std::size_t>(bx) * 4;
                    if (!active(d)) {
                        std::memset(o, 0, 8);
                        continue;
                    }
                    const int n = tx.count[d];
                    const std::int16_t* row =
                        line.data() + static_cast<std::size_t>(tx.first[d]) * 4;
                    mb = std::min(mb, bx);
#if defined(DRESSUP_X86)
                    if (wide && bx + 1 < out.boxW) {
                        const std::size_t d2 = tapsOf(bx + 1);
                        if (active(d2) && tx.count[d2] == n) {
                            horizontalTwoAvx2(row, tx.pairs.data() + tx.base[d] / 2,
                                              line.data() +
                                                  static_cast<std::size_t>(tx.first[d2]) * 4,
                                              tx.pairs.data() + tx.base[d2] / 2, n, o);
                            me = bx + 2;
                            ++bx;
                            continue;
                        }
                    }
#endif
                    horizontalPixel(row, tx.pairs.data() + tx.base[d] / 2, n, o);
                    me = bx + 1;
                }
                // Clean for the next row.
                std::memset(line.data() + static_cast<std::size_t>(vb) * 4, 0,
                            static_cast<std::size_t>(ve - vb) * 8);
            } else {
                std::memset(m, 0, midStride * 2);
            }
            spanBegin[static_cast<std::size_t>(r)] = mb;
            spanEnd[static_cast<std::size_t>(r)] = me;
        }
        std::vector<const std::int16_t*> rowPtrs;
        for (int y = rowBegin; y < rowEnd; ++y) {
            const std::size_t d = tapRow(y);
            const int n = ty.count[d];
            if (n == 0) {
                continue;
            }
            rowPtrs.clear();
            int b = out.boxW, e = 0;
            for (int k = 0; k < n; ++k) {
                // A padding tap (weight 0) may point one past the stored rows: any row will do.
                const int r = std::min(ty.first[d] + k, srcEnd - 1) - srcBegin;
                rowPtrs.push_back(mid.get() + midStride * static_cast<std::size_t>(r));
                if (ty.weights[static_cast<std::size_t>(ty.base[d] + k)] != 0) {
                    b = std::min(b, spanBegin[static_cast<std::size_t>(r)]);
                    e = std::max(e, spanEnd[static_cast<std::size_t>(r)]);
                }
            }
            if (e <= b) {
                continue;
            }
            std::uint8_t* q =
                out.premultiplied.data() + boxStride * static_cast<std::size_t>(y - out.boxY);
            vertical(rowPtrs.data(), ty.weights.data() + ty.base[d], n, b, e, q);
            clampToAlpha(q + static_cast<std::size_t>(b) * 4, e - b);
        }
    };
    if (parallel && chunks > 1) {
        parallel(chunks, strip);
    } else {
        for (int c = 0; c < chunks; ++c) {
            strip(c);
        }
    }
    tighten(out);
    out.findRuns();
    return out;
}

} // namespace platform
