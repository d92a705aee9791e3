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

// 16 values of 0..32512 to 2t / 255, rounded, as in finish().
__attribute__((target("avx2"))) inline __m256i toBytesAvx2(__m256i t) {
    __m256i v = _mm256_add_epi16(_mm256_slli_epi16(t, 1), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
}

// Two rows whose weights make one: (p w0 + q w1 + half) >> 14 is p + (((q - p) w1 + half) >> 14),
// which is one rounding multiply of 16-bit lanes by 2 w1.
__attribute__((target("avx2"))) void verticalTwoAvx2(const std::int16_t* p, const std::int16_t* q,
                                                     int w1, int begin, int end,
                                                     std::uint8_t* out) {
    const __m256i f = _mm256_set1_epi16(static_cast<std::int16_t>(2 * w1));
    int x = begin;
    for (; x + 8 <= end; x += 8) {
        const std::size_t i = static_cast<std::size_t>(x) * 4;
        const auto* pv = reinterpret_cast<const __m256i*>(p + i);
        const auto* qv = reinterpret_cast<const __m256i*>(q + i);
        const __m256i p0 = _mm256_loadu_si256(pv), p1 = _mm256_loadu_si256(pv + 1);
        const __m256i q0 = _mm256_loadu_si256(qv), q1 = _mm256_loadu_si256(qv + 1);
        const __m256i t0 = _mm256_add_epi16(p0, _mm256_mulhrs_epi16(_mm256_sub_epi16(q0, p0), f));
        const __m256i t1 = _mm256_add_epi16(p1, _mm256_mulhrs_epi16(_mm256_sub_epi16(q1, p1), f));
        // Packing works within lanes: [0 1 4 5 | 2 3 6 7], put back in order.
        const __m256i packed = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(toBytesAvx2(t0), toBytesAvx2(t1)), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    // Every AVX2 routine here clears the upper halves of the vector registers before it calls
    // SSE code or returns: left dirty, they slow down every later SSE instruction of the process
    // (the system libraries' too) on many processors.
    _mm256_zeroupper();
    const std::int16_t* rows[2] = {p, q};
    const std::int16_t w[2] = {static_cast<std::int16_t>(kOne - w1), static_cast<std::int16_t>(w1)};
    verticalSse2(rows, w, 2, x, end, out);
}

__attribute__((target("avx2"))) void verticalAvx2(const std::int16_t* const* rows,
                                                  const std::int16_t* w, int count, int begin,
                                                  int end, std::uint8_t* out) {
    if (count == 2 && w[0] + w[1] == kOne) {
        if (w[1] == kOne) {
            verticalTwoAvx2(rows[1], rows[0], 0, begin, end, out);
        } else {
            verticalTwoAvx2(rows[0], rows[1], w[1], begin, end, out);
        }
        return;
    }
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
    _mm256_zeroupper();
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

// The horizontal taps of every box column, as the pass reads them. Columns go in groups of four
// (the box padded to a whole group), each group with the number of tap pairs its longest column
// needs (zero weights pad the others); a column's taps start at stored pixel first[x]. The
// weights of group g start at w[base[g]]: for each pair of neighbouring columns j (0 or 1) and
// tap pair k, eight words, four copies of the first column's pair and four of the second's.
struct ColumnTaps {
    const int* first;
    const std::int32_t* w;
    const int* base;
    const std::uint8_t* pairs;
    const std::int32_t* of(int x, int k) const {
        const int g = x >> 2, n = pairs[g];
        return w + base[g] + (((x >> 1) & 1) * n + k) * 8 + (x & 1) * 4;
    }
};

// The horizontal pass over one row. The source row is stored interleaved: entry i (8 lanes)
// holds pixels i and i + 1 channel by channel, so a pair of taps is one multiply-add. Columns
// [begin, end) are written to out as 15-bit premultiplied pixels; the vector forms may write
// whole groups of four around them.
using HorizontalFn = void (*)(const std::int16_t* line, const ColumnTaps& taps, int begin, int end,
                              std::int16_t* out);

void horizontalScalar(const std::int16_t* line, const ColumnTaps& taps, int begin, int end,
                      std::int16_t* out) {
    for (int x = begin; x < end; ++x) {
        std::int32_t acc[4] = {0, 0, 0, 0};
        for (int k = 0; k < taps.pairs[x >> 2]; ++k) {
            const std::int16_t* px = line + static_cast<std::size_t>(taps.first[x] + 2 * k) * 8;
            const auto word = static_cast<std::uint32_t>(*taps.of(x, k));
            const auto w0 = static_cast<std::int16_t>(word & 0xffff);
            const auto w1 = static_cast<std::int16_t>(word >> 16);
            for (int c = 0; c < 4; ++c) {
                acc[c] += px[2 * c] * std::int32_t{w0} + px[2 * c + 1] * std::int32_t{w1};
            }
        }
        for (int c = 0; c < 4; ++c) {
            out[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>((acc[c] + kHalf) >> kWeightBits);
        }
    }
}

#if defined(DRESSUP_X86)
void horizontalSse2(const std::int16_t* line, const ColumnTaps& taps, int begin, int end,
                    std::int16_t* out) {
    const __m128i half = _mm_set1_epi32(kHalf);
    for (int x = begin; x < end; ++x) {
        __m128i acc = _mm_setzero_si128();
        for (int k = 0; k < taps.pairs[x >> 2]; ++k) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                line + static_cast<std::size_t>(taps.first[x] + 2 * k) * 8));
            const __m128i wk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps.of(x, k)));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(px, wk));
        }
        acc = _mm_srai_epi32(_mm_add_epi32(acc, half), kWeightBits);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(x) * 4),
                         _mm_packs_epi32(acc, acc));
    }
}

// Two columns in one register (one per 128-bit lane), n tap pairs with weights at w.
__attribute__((target("avx2"))) inline __m256i
horizontalTwoAvx2(const std::int16_t* line, const int* first, int x, const std::int32_t* w, int n) {
    const std::int16_t* a = line + static_cast<std::size_t>(first[x]) * 8;
    const std::int16_t* b = line + static_cast<std::size_t>(first[x + 1]) * 8;
    const auto* wx = reinterpret_cast<const __m256i*>(w);
    __m256i acc = _mm256_setzero_si256();
    for (int k = 0; k < n; ++k) {
        const __m256i px = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k * 16))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k * 16)), 1);
        acc = _mm256_add_epi32(acc, _mm256_madd_epi16(px, _mm256_loadu_si256(wx + k)));
    }
    return _mm256_srai_epi32(_mm256_add_epi32(acc, _mm256_set1_epi32(kHalf)), kWeightBits);
}

// One group of four columns with n tap pairs (a constant where the compiler can unroll).
__attribute__((target("avx2"))) inline void horizontalGroupAvx2(const std::int16_t* line,
                                                                const ColumnTaps& taps, int x,
                                                                int n, std::int16_t* out) {
    const std::int32_t* w = taps.w + taps.base[x >> 2];
    const __m256i ab = horizontalTwoAvx2(line, taps.first, x, w, n);
    const __m256i cd = horizontalTwoAvx2(line, taps.first, x + 2, w + n * 8, n);
    // Lanes hold [a c | b d] once packed; the quarters go back in order.
    const __m256i packed =
        _mm256_permute4x64_epi64(_mm256_packs_epi32(ab, cd), _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<std::size_t>(x) * 4), packed);
}

__attribute__((target("avx2"))) void horizontalAvx2(const std::int16_t* line,
                                                    const ColumnTaps& taps, int begin, int end,
                                                    std::int16_t* out) {
    for (int x = begin & ~3; x < end; x += 4) {
        switch (const int n = taps.pairs[x >> 2]) {
        case 1:
            horizontalGroupAvx2(line, taps, x, 1, out);
            break;
        case 2:
            horizontalGroupAvx2(line, taps, x, 2, out);
            break;
        default:
            horizontalGroupAvx2(line, taps, x, n, out);
            break;
        }
    }
    _mm256_zeroupper();
}
#endif

HorizontalFn horizontalFor(PictureScaler::Simd simd) {
#if defined(DRESSUP_X86)
    using Simd = PictureScaler::Simd;
    if (simd == Simd::Best) {
        simd = kHaveAvx2 ? Simd::Avx2 : Simd::Sse2;
    }
    if (simd == Simd::Avx2 && kHaveAvx2) {
        return horizontalAvx2;
    }
    if (simd != Simd::Plain) {
        return horizontalSse2;
    }
#else
    (void)simd;
#endif
    return horizontalScalar;
}

// Straight 8-bit pixels to premultiplied 15-bit ones: colour * alpha / 2, alpha * 255 / 2. True
// when every pixel is opaque.
bool premultiplyRow(const std::uint8_t* s, int pixels, std::int16_t* q) {
    int i = 0;
    unsigned alphas = 255;
#if defined(DRESSUP_X86)
    __m128i every = _mm_set1_epi16(255);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    for (; i + 2 <= pixels; i += 2) {
        const __m128i v = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + static_cast<std::size_t>(i) * 4)),
            zero);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff);
        every = _mm_and_si128(every, a);
        a = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, full));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + static_cast<std::size_t>(i) * 4),
                         _mm_srli_epi16(_mm_mullo_epi16(v, a), 1));
    }
    alphas &= _mm_movemask_epi8(_mm_cmpeq_epi16(every, full)) == 0xffff ? 255u : 0u;
#endif
    for (; i < pixels; ++i) {
        const std::uint8_t* p = s + static_cast<std::size_t>(i) * 4;
        std::int16_t* o = q + static_cast<std::size_t>(i) * 4;
        const int a = p[3];
        alphas &= p[3];
        o[0] = static_cast<std::int16_t>((p[0] * a) >> 1);
        o[1] = static_cast<std::int16_t>((p[1] * a) >> 1);
        o[2] = static_cast<std::int16_t>((p[2] * a) >> 1);
        o[3] = static_cast<std::int16_t>((a * 255) >> 1);
    }
    return alphas == 255;
}

// A premultiplied row (4 lanes a pixel, with one more pixel after `end`) to the interleaved form
// the horizontal pass reads: entry i holds pixels i and i + 1, channel by channel.
void interleaveRow(const std::int16_t* q, int begin, int end, std::int16_t* out) {
    int i = begin;
#if defined(DRESSUP_X86)
    for (; i < end; ++i) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + static_cast<std::size_t>(i) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::size_t>(i) * 8),
                         _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)));
    }
#endif
    for (; i < end; ++i) {
        for (int c = 0; c < 4; ++c) {
            out[static_cast<std::size_t>(i) * 8 + static_cast<std::size_t>(c) * 2] =
                q[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(c)];
            out[static_cast<std::size_t>(i) * 8 + static_cast<std::size_t>(c) * 2 + 1] =
                q[static_cast<std::size_t>(i + 1) * 4 + static_cast<std::size_t>(c)];
        }
    }
}

#if defined(DRESSUP_X86)
__attribute__((target("avx2"))) bool premultiplyRowAvx2(const std::uint8_t* s, int pixels,
                                                        std::int16_t* q) {
    // Each channel's multiplier: the pixel's alpha, 255 for alpha itself.
    const __m256i alphaOf =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1, 6, 7, 6, 7, 6, 7,
                         -1, -1, 14, 15, 14, 15, 14, 15, -1, -1);
    const __m256i full = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    __m256i every = _mm256_set1_epi16(-1);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const __m256i v = _mm256_cvtepu8_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + static_cast<std::size_t>(i) * 4)));
        every = _mm256_and_si256(every, v);
        const __m256i a = _mm256_or_si256(_mm256_shuffle_epi8(v, alphaOf), full);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + static_cast<std::size_t>(i) * 4),
                            _mm256_srli_epi16(_mm256_mullo_epi16(v, a), 1));
    }
    // The alpha lanes of what every pixel had in common.
    const bool opaque =
        (_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(every, full), full)) &
         static_cast<int>(0xc0c0c0c0u)) == static_cast<int>(0xc0c0c0c0u);
    _mm256_zeroupper();
    return premultiplyRow(s + static_cast<std::size_t>(i) * 4, pixels - i,
                          q + static_cast<std::size_t>(i) * 4) &&
           opaque;
}

__attribute__((target("avx2"))) void interleaveRowAvx2(const std::int16_t* q, int begin, int end,
                                                       std::int16_t* out) {
    int i = begin;
    for (; i + 4 <= end; i += 4) {
        const auto* at = q + static_cast<std::size_t>(i) * 4;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 4));
        // Lanes: lo = [i | i + 2], hi = [i + 1 | i + 3].
        const __m256i lo = _mm256_unpacklo_epi16(a, b), hi = _mm256_unpackhi_epi16(a, b);
        auto* o = reinterpret_cast<__m256i*>(out + static_cast<std::size_t>(i) * 8);
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    _mm256_zeroupper();
    interleaveRow(q, i, end, out);
}
#endif

// Shrinks the box to its visible pixels (and the margin) when that saves an eighth or more. The
// runs, which begin and end on visible pixels, say where they are.
void tighten(ScaledSprite& s) {
    int x0 = s.boxX + s.boxW, x1 = 0, y0 = s.boxY + s.boxH, y1 = 0;
    for (int y = s.boxY; y < s.boxY + s.boxH; ++y) {
        const std::uint32_t b = s.rowFirstRun[static_cast<std::size_t>(y)];
        const std::uint32_t e = s.rowFirstRun[static_cast<std::size_t>(y) + 1];
        if (b == e) {
            continue;
        }
        x0 = std::min(x0, s.runs[b].begin);
        x1 = std::max(x1, s.runs[e - 1].end);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (x1 <= x0) {
        s.boxW = s.boxH = 0;
        s.premultiplied.clear();
        s.premultiplied.shrink_to_fit();
        return;
    }
    x0 -= s.boxX;
    x1 -= s.boxX;
    y0 -= s.boxY;
    y1 -= s.boxY;
    // The margin, in picture coordinates.
    const int nx0 = s.boxX + std::max(x0 - 1, 0), ny0 = s.boxY + std::max(y0 - 1, 0);
    const int nx1 = s.boxX + std::min(x1 + 1, s.boxW), ny1 = s.boxY + std::min(y1 + 1, s.boxH);
    const auto area = static_cast<std::int64_t>(nx1 - nx0) * (ny1 - ny0);
    if (area * 8 > static_cast<std::int64_t>(s.boxW) * s.boxH * 7) {
        return;
    }
    decltype(s.premultiplied) kept(static_cast<std::size_t>(area) * 4);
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
    if (source.keepX1 > source.keepX0 && source.keepY1 > source.keepY0) {
        out.boxX = std::max(out.boxX, source.keepX0);
        out.boxY = std::max(out.boxY, source.keepY0);
        out.boxW = std::min(out.boxW, source.keepX1);
        out.boxH = std::min(out.boxH, source.keepY1);
        if (out.boxW <= out.boxX || out.boxH <= out.boxY) {
            out.boxX = out.boxY = out.boxW = out.boxH = 0;
            out.findRuns();
            return out;
        }
    }
    out.boxW -= out.boxX;
    out.boxH -= out.boxY;
    const auto boxStride = static_cast<std::size_t>(out.boxW) * 4;
    // Every byte is written below: the scaled rows, and zeros around them.
    out.premultiplied.resize(boxStride * static_cast<std::size_t>(out.boxH));

    // The horizontal taps of every box column (ColumnTaps).
    const int groupW = (out.boxW + 3) & ~3;
    std::vector<int> colFirst(static_cast<std::size_t>(groupW), 0);
    std::vector<int> colEnd(colFirst.size(), 0); // one past the last stored pixel read, or 0
    std::vector<int> groupBase(static_cast<std::size_t>(groupW) / 4, 0);
    std::vector<std::uint8_t> groupPairs(groupBase.size(), 1);
    auto tapsOf = [&](int bx) {
        const int X = out.boxX + bx;
        return static_cast<std::size_t>(flipX ? out.width - 1 - X : X);
    };
    int maxPairs = 1, words = 0;
    for (std::size_t g = 0; g < groupBase.size(); ++g) {
        int n = 1;
        for (int bx = static_cast<int>(g) * 4; bx < std::min(out.boxW, static_cast<int>(g) * 4 + 4);
             ++bx) {
            n = std::max(n, tx.count[tapsOf(bx)] / 2);
        }
        groupPairs[g] = static_cast<std::uint8_t>(n);
        groupBase[g] = words;
        words += n * 16;
        maxPairs = std::max(maxPairs, n);
    }
    std::vector<std::int32_t> colWeights(static_cast<std::size_t>(words), 0);
    const ColumnTaps columns{colFirst.data(), colWeights.data(), groupBase.data(),
                             groupPairs.data()};
    // True when every column's weights make one: opaque rows then scale to opaque rows.
    bool everyColumnWhole = true;
    for (int bx = 0; bx < out.boxW; ++bx) {
        const std::size_t d = tapsOf(bx);
        const int n = tx.count[d];
        if (n == 0) {
            everyColumnWhole = false;
            continue;
        }
        const auto b = static_cast<std::size_t>(bx);
        int sum = 0;
        for (int k = 0; k < n; ++k) {
            sum += tx.weights[static_cast<std::size_t>(tx.base[d] + k)];
        }
        everyColumnWhole = everyColumnWhole && sum == kOne;
        colFirst[b] = tx.first[d];
        colEnd[b] = std::min(tx.first[d] + n, storedW);
        for (int k = 0; k < n / 2; ++k) {
            const std::int32_t word = tx.pairs[static_cast<std::size_t>(tx.base[d] / 2 + k)];
            std::fill_n(colWeights.data() + (columns.of(bx, k) - colWeights.data()), 4, word);
        }
    }
    const HorizontalFn horizontal = horizontalFor(simd);
#if defined(DRESSUP_X86)
    const bool groups = horizontal == horizontalAvx2; // writes whole groups of four columns
#else
    const bool groups = false;
#endif
    // The longest reach past a column's first pixel, for the padding of the source row.
    const int reach = 2 * maxPairs + 1;

    constexpr int kChunkRows = 32;
    const int chunks = (out.boxH + kChunkRows - 1) / kChunkRows;
    // Each strip's runs, and how many each row has.
    std::vector<std::vector<ScaledSprite::Run>> stripRuns(static_cast<std::size_t>(chunks));
    std::vector<std::uint32_t> rowRuns(static_cast<std::size_t>(out.height), 0);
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
        auto rowOut = [&](int y) {
            return out.premultiplied.data() + boxStride * static_cast<std::size_t>(y - out.boxY);
        };
        if (srcEnd <= srcBegin) {
            std::memset(rowOut(rowBegin), 0,
                        boxStride * static_cast<std::size_t>(rowEnd - rowBegin));
            return;
        }
        const int rows = srcEnd - srcBegin;
        // The premultiplied source row and its interleaved form, transparent past the visible
        // pixels (and for `reach` pixels after the row) so that padding taps read zeros.
        const auto lineLength = static_cast<std::size_t>(storedW + reach);
        std::vector<std::int16_t> line(lineLength * 4, 0), pairLine(lineLength * 8, 0);
        int lineB = 0, lineE = 0, pairB = 0, pairE = 0; // what each holds that is not zero
        const auto midStride = static_cast<std::size_t>(groupW) * 4;
        const auto mid = std::make_unique_for_overwrite<std::int16_t[]>(
            midStride * static_cast<std::size_t>(rows));
        std::vector<int> spanBegin(static_cast<std::size_t>(rows)), spanEnd(spanBegin.size());
        std::vector<std::uint8_t> rowOpaque(spanBegin.size(), 0); // every stored pixel opaque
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
            int mb = 0, me = out.boxW;
            if (vb > 0 || ve < storedW) {
                // Only the columns whose taps reach the visible pixels.
                auto active = [&](int bx) {
                    const auto b = static_cast<std::size_t>(bx);
                    return colEnd[b] > vb && colFirst[b] < ve;
                };
                while (mb < me && !active(mb)) {
                    ++mb;
                }
                while (me > mb && !active(me - 1)) {
                    --me;
                }
            }
            if (mb < me) {
                const int ib = std::max(vb - 1, 0);
                // Clear what the last row left outside this one's pixels.
                auto clean = [](std::int16_t* a, int lanes, int& oldB, int& oldE, int b, int e) {
                    if (oldB < oldE) {
                        const int cut = std::min(oldE, b), from = std::max(oldB, e);
                        if (oldB < cut) {
                            std::fill(a + static_cast<std::size_t>(oldB) * lanes,
                                      a + static_cast<std::size_t>(cut) * lanes, 0);
                        }
                        if (from < oldE) {
                            std::fill(a + static_cast<std::size_t>(from) * lanes,
                                      a + static_cast<std::size_t>(oldE) * lanes, 0);
                        }
                    }
                    oldB = b;
                    oldE = e;
                };
                clean(line.data(), 4, lineB, lineE, vb, ve);
                clean(pairLine.data(), 8, pairB, pairE, ib, ve);
                bool opaque = false;
#if defined(DRESSUP_X86)
                if (groups) {
                    opaque = premultiplyRowAvx2(p + static_cast<std::size_t>(vb) * 4, ve - vb,
                                                line.data() + static_cast<std::size_t>(vb) * 4);
                    interleaveRowAvx2(line.data(), ib, ve, pairLine.data());
                } else
#endif
                {
                    opaque = premultiplyRow(p + static_cast<std::size_t>(vb) * 4, ve - vb,
                                            line.data() + static_cast<std::size_t>(vb) * 4);
                    interleaveRow(line.data(), ib, ve, pairLine.data());
                }
                rowOpaque[static_cast<std::size_t>(r)] = opaque && vb == 0 && ve == storedW;
                horizontal(pairLine.data(), columns, mb, me, m);
                // What the pass did not write stays transparent.
                const int wb = groups ? mb & ~3 : mb;
                const int we = groups ? (me + 3) & ~3 : me;
                std::memset(m, 0, static_cast<std::size_t>(wb) * 8);
                std::memset(m + static_cast<std::size_t>(we) * 4, 0,
                            static_cast<std::size_t>(groupW - we) * 8);
            } else {
                std::memset(m, 0, midStride * 2);
                mb = out.boxW;
                me = 0;
            }
            spanBegin[static_cast<std::size_t>(r)] = mb;
            spanEnd[static_cast<std::size_t>(r)] = me;
        }
        std::vector<const std::int16_t*> rowPtrs;
        for (int y = rowBegin; y < rowEnd; ++y) {
            const std::size_t d = tapRow(y);
            const int n = ty.count[d];
            std::uint8_t* q = rowOut(y);
            if (n == 0) {
                std::memset(q, 0, boxStride);
                continue;
            }
            rowPtrs.clear();
            int b = out.boxW, e = 0;
            int sum = 0;
            bool opaque = everyColumnWhole;
            for (int k = 0; k < n; ++k) {
                // A padding tap (weight 0) may point one past the stored rows: any row will do.
                const int r = std::min(ty.first[d] + k, srcEnd - 1) - srcBegin;
                rowPtrs.push_back(mid.get() + midStride * static_cast<std::size_t>(r));
                const int w = ty.weights[static_cast<std::size_t>(ty.base[d] + k)];
                if (w != 0) {
                    b = std::min(b, spanBegin[static_cast<std::size_t>(r)]);
                    e = std::max(e, spanEnd[static_cast<std::size_t>(r)]);
                    opaque = opaque && rowOpaque[static_cast<std::size_t>(r)] != 0;
                    sum += w;
                }
            }
            // Whole weights of opaque pixels give alpha 255 everywhere: one opaque run.
            opaque = opaque && sum == kOne && b == 0 && e == out.boxW;
            if (e <= b) {
                std::memset(q, 0, boxStride);
                continue;
            }
            std::memset(q, 0, static_cast<std::size_t>(b) * 4);
            std::memset(q + static_cast<std::size_t>(e) * 4, 0,
                        static_cast<std::size_t>(out.boxW - e) * 4);
            // No colour exceeds its alpha: it does not in the source, and every step is a sum
            // with weights of zero or more followed by a rounding that keeps the order.
            vertical(rowPtrs.data(), ty.weights.data() + ty.base[d], n, b, e, q);
            // The row's runs while its pixels are at hand.
            auto& runs = stripRuns[static_cast<std::size_t>(c)];
            const std::size_t before = runs.size();
            if (opaque) {
                runs.push_back({out.boxX, out.boxX + out.boxW, ScaledSprite::RunKind::Opaque});
            } else {
                ScaledSprite::appendRowRuns(q + static_cast<std::size_t>(b) * 4, out.boxX + b,
                                            e - b, runs);
            }
            rowRuns[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(runs.size() - before);
        }
    };
    if (parallel && chunks > 1) {
        parallel(chunks, strip);
    } else {
        for (int c = 0; c < chunks; ++c) {
            strip(c);
        }
    }
    std::size_t total = 0;
    for (const auto& r : stripRuns) {
        total += r.size();
    }
    out.runs.reserve(total);
    for (const auto& r : stripRuns) {
        out.runs.insert(out.runs.end(), r.begin(), r.end());
    }
    out.rowFirstRun.assign(static_cast<std::size_t>(out.height) + 1, 0);
    std::uint32_t first = 0;
    for (std::size_t y = 0; y < rowRuns.size(); ++y) {
        out.rowFirstRun[y] = first;
        first += rowRuns[y];
    }
    out.rowFirstRun.back() = first;
    tighten(out);
    out.markBlocks();
    return out;
}

} // namespace platform
