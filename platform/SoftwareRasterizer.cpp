#include "platform/SoftwareRasterizer.h"

#include "engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// x / 255, rounded, exact for 0..65535.
inline std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

constexpr int kBandRows = 64;
// Fewer pixels to draw again than this are drawn on the calling thread alone.
// Each thread drawing or scaling a frame gets at least this many pixels: waking a helper costs
// the caller and the helper some microseconds of CPU each, and a drawn pixel a few nanoseconds,
// so fewer pixels spend more CPU on waking than the helper saves. Past four threads a whole
// frame is no faster (memory and the page faults of new pictures bound it, not the cores), and
// each further thread only adds CPU.
constexpr std::int64_t kPixelsPerThread = 64 * 1024;
constexpr unsigned kMostThreads = 4;

int roundPixel(float v) {
    return static_cast<int>(std::floor(v + 0.5f));
}

// Blends premultiplied source pixels over the frame: d = s + d * (1 - sa). The SSE2 part gives
// exactly the plain one's bytes.
inline void blendRun(std::uint8_t* d, const std::uint8_t* s, int n) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255);
    auto over = [&](__m128i sp, __m128i dp) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sp, 0xff), 0xff);
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(dp, _mm_sub_epi16(c255, a)), c128);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; n >= 4; n -= 4, d += 16, s += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = over(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = over(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_add_epi8(sv, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (int i = 0; i < n; ++i) {
        const std::uint32_t inv = 255u - s[3];
        d[0] = static_cast<std::uint8_t>(s[0] + div255(d[0] * inv));
        d[1] = static_cast<std::uint8_t>(s[1] + div255(d[1] * inv));
        d[2] = static_cast<std::uint8_t>(s[2] + div255(d[2] * inv));
        d[3] = static_cast<std::uint8_t>(s[3] + div255(d[3] * inv));
        d += 4;
        s += 4;
    }
}

// Blends one premultiplied colour over n pixels: d = c + d * inv / 255, inv = 255 - alpha. The SSE2
// part gives exactly the plain one's bytes.
inline void blendColourRun(std::uint8_t* d, const std::uint8_t* c, std::uint32_t inv, int n) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i invv = _mm_set1_epi16(static_cast<short>(inv));
    std::int32_t packed = 0;
    std::memcpy(&packed, c, 4);
    const __m128i colour = _mm_set1_epi32(packed);
    auto scaled = [&](__m128i dp) {
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(dp, invv), c128);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; n >= 4; n -= 4, d += 16) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i lo = scaled(_mm_unpacklo_epi8(dv, zero));
        const __m128i hi = scaled(_mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_add_epi8(colour, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (int i = 0; i < n; ++i, d += 4) {
        for (int ch = 0; ch < 4; ++ch) {
            d[ch] = static_cast<std::uint8_t>(c[ch] + div255(d[ch] * inv));
        }
    }
}

// Sets n pixels to one colour.
inline void fillRun(std::uint8_t* d, const std::uint8_t* c, int n) {
    std::uint8_t pattern[64];
    for (int i = 0; i < 16; ++i) {
        std::memcpy(pattern + i * 4, c, 4);
    }
    for (; n >= 16; n -= 16, d += 64) {
        std::memcpy(d, pattern, 64);
    }
    std::memcpy(d, pattern, static_cast<std::size_t>(n) * 4);
}

// The same with a premultiplied tint applied to the source first.
inline void blendRunTinted(std::uint8_t* d, const std::uint8_t* s, int n,
                           const std::uint16_t* mul) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t sr = div255(s[0] * std::uint32_t{mul[0]});
        const std::uint32_t sg = div255(s[1] * std::uint32_t{mul[1]});
        const std::uint32_t sb = div255(s[2] * std::uint32_t{mul[2]});
        const std::uint32_t sa = div255(s[3] * std::uint32_t{mul[3]});
        const std::uint32_t inv = 255u - sa;
        d[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, sr + div255(d[0] * inv)));
        d[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, sg + div255(d[1] * inv)));
        d[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, sb + div255(d[2] * inv)));
        d[3] = static_cast<std::uint8_t>(sa + div255(d[3] * inv));
        d += 4;
        s += 4;
    }
}

#if defined(__SSE2__)
// One 8-bit pixel widened to four 16-bit lanes.
inline __m128i loadPixel(const std::uint8_t* q) {
    int v = 0;
    std::memcpy(&v, q, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}

inline __m128i div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// The end of a sample: the premultiplied pixel in the low four lanes of px, tinted unless
// `plain`, blended over d (nothing written when it is transparent).
inline void tintAndBlendOver(std::uint8_t* d, __m128i px, bool plain, const std::uint16_t* mul) {
    if (!plain) {
        px = div255x8(_mm_mullo_epi16(
            px, _mm_set_epi16(0, 0, 0, 0, static_cast<short>(mul[3]), static_cast<short>(mul[2]),
                              static_cast<short>(mul[1]), static_cast<short>(mul[0]))));
    }
    const int alpha = _mm_extract_epi16(px, 3);
    if (alpha == 0) {
        return;
    }
    const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - alpha));
    const __m128i out = _mm_add_epi16(px, div255x8(_mm_mullo_epi16(loadPixel(d), inv)));
    const int packed = _mm_cvtsi128_si32(
        _mm_packus_epi16(_mm_unpacklo_epi64(out, _mm_setzero_si128()), _mm_setzero_si128()));
    std::memcpy(d, &packed, 4);
}
#endif

#if !defined(__SSE2__)
// One sampled pixel blended over d, tinted unless `plain`: the end of both sample paths.
inline void blendSample(std::uint8_t* d, const std::uint8_t* px, bool plain,
                        const std::uint16_t* mul) {
    if (plain) {
        if (px[3] != 0) {
            blendRun(d, px, 1);
        }
    } else {
        blendRunTinted(d, px, 1, mul);
    }
}
#endif

// One bilinear sample of four premultiplied pixels (a b / c e, weights tu and tv out of 256),
// tinted unless `plain`, blended over d. The SSE2 and the plain version compute exactly the same
// numbers: the horizontal blend is cut to 8 bits before the vertical one.
inline void sampleOver(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b,
                       const std::uint8_t* c, const std::uint8_t* e, std::uint32_t tu,
                       std::uint32_t tv, bool plain, const std::uint16_t* mul) {
#if defined(__SSE2__)
    const auto wl = static_cast<short>(256 - tu), wr = static_cast<short>(tu);
    const __m128i wu = _mm_set_epi16(wr, wr, wr, wr, wl, wl, wl, wl);
    const __m128i ab = _mm_mullo_epi16(_mm_unpacklo_epi64(loadPixel(a), loadPixel(b)), wu);
    const __m128i ce = _mm_mullo_epi16(_mm_unpacklo_epi64(loadPixel(c), loadPixel(e)), wu);
    const __m128i top = _mm_srli_epi16(_mm_add_epi16(ab, _mm_srli_si128(ab, 8)), 8);
    const __m128i bottom = _mm_srli_epi16(_mm_add_epi16(ce, _mm_srli_si128(ce, 8)), 8);
    __m128i px = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(256 - tv))),
                               _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(tv))));
    px = _mm_srli_epi16(_mm_add_epi16(px, _mm_set1_epi16(128)), 8);
    tintAndBlendOver(d, px, plain, mul);
#else
    std::uint8_t px[4];
    for (int ch = 0; ch < 4; ++ch) {
        const std::uint32_t top = (a[ch] * (256 - tu) + b[ch] * tu) >> 8;
        const std::uint32_t bottom = (c[ch] * (256 - tu) + e[ch] * tu) >> 8;
        px[ch] = static_cast<std::uint8_t>((top * (256 - tv) + bottom * tv + 128) >> 8);
    }
    blendSample(d, px, plain, mul);
#endif
}

// The vertical half of a sample: two 8-bit premultiplied pixels a column apart in the source
// (`top` and `bottom`, already blended horizontally), weight tv of the bottom one out of 256,
// tinted unless `plain`, blended over d; the same numbers as sampleOver.
inline void sampleColumnOver(std::uint8_t* d, const std::uint8_t* top, const std::uint8_t* bottom,
                             std::uint32_t tv, bool plain, const std::uint16_t* mul) {
#if defined(__SSE2__)
    const auto wt = static_cast<short>(256 - tv), wb = static_cast<short>(tv);
    const __m128i tb = _mm_mullo_epi16(_mm_unpacklo_epi64(loadPixel(top), loadPixel(bottom)),
                                       _mm_set_epi16(wb, wb, wb, wb, wt, wt, wt, wt));
    __m128i px = _mm_add_epi16(tb, _mm_srli_si128(tb, 8));
    px = _mm_srli_epi16(_mm_add_epi16(px, _mm_set1_epi16(128)), 8);
    tintAndBlendOver(d, px, plain, mul);
#else
    std::uint8_t px[4];
    for (int ch = 0; ch < 4; ++ch) {
        px[ch] = static_cast<std::uint8_t>((top[ch] * (256 - tv) + bottom[ch] * tv + 128) >> 8);
    }
    blendSample(d, px, plain, mul);
#endif
}

// c = (l * (256 - t) + r * t) >> 8 per channel: the horizontal half of a sample.
inline void blendPixelPair(std::uint8_t* c, const std::uint8_t* l, const std::uint8_t* r,
                           std::uint32_t t) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    int a = 0, b = 0;
    std::memcpy(&a, l, 4);
    std::memcpy(&b, r, 4);
    const auto wl = static_cast<short>(256 - t), wr = static_cast<short>(t);
    const __m128i lr = _mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)), zero),
        _mm_set_epi16(wr, wr, wr, wr, wl, wl, wl, wl));
    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(lr, _mm_srli_si128(lr, 8)), 8);
    const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(sum, zero));
    std::memcpy(c, &packed, 4);
#else
    for (int ch = 0; ch < 4; ++ch) {
        c[ch] = static_cast<std::uint8_t>((l[ch] * (256 - t) + r[ch] * t) >> 8);
    }
#endif
}

// sampleColumnOver for n pixels in a row: pixel i reads column[pick[i]] and the one after it,
// with weight[i]; two at a time with SSE2, the same numbers (a pixel whose sample is clear gets
// d * 255 / 255, which is d).
inline void sampleColumnRunOver(std::uint8_t* d, const std::uint8_t* column,
                                const std::int32_t* pick, const std::uint16_t* weight,
                                std::size_t n, bool plain, const std::uint16_t* mul) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255);
    const __m128i c256 = _mm_set1_epi16(256);
    const __m128i tint = _mm_set_epi16(static_cast<short>(mul[3]), static_cast<short>(mul[2]),
                                       static_cast<short>(mul[1]), static_cast<short>(mul[0]),
                                       static_cast<short>(mul[3]), static_cast<short>(mul[2]),
                                       static_cast<short>(mul[1]), static_cast<short>(mul[0]));
    auto div255 = [&](__m128i x) {
        x = _mm_add_epi16(x, c128);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 2 <= n; i += 2, d += 8) {
        // Each pixel's two source pixels lie side by side in the column.
        const __m128i a = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + pick[i] * 4)), zero);
        const __m128i b = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + pick[i + 1] * 4)), zero);
        // Weights: [256 - t] x 4 for the first pixel of each pair, [t] x 4 for the second.
        const __m128i ta = _mm_set1_epi16(static_cast<short>(weight[i]));
        const __m128i tb = _mm_set1_epi16(static_cast<short>(weight[i + 1]));
        const __m128i wa = _mm_unpacklo_epi64(_mm_sub_epi16(c256, ta), ta);
        const __m128i wb = _mm_unpacklo_epi64(_mm_sub_epi16(c256, tb), tb);
        const __m128i pa = _mm_mullo_epi16(a, wa), pb = _mm_mullo_epi16(b, wb);
        __m128i px = _mm_add_epi16(_mm_unpacklo_epi64(pa, pb), _mm_unpackhi_epi64(pa, pb));
        px = _mm_srli_epi16(_mm_add_epi16(px, c128), 8);
        if (!plain) {
            px = div255(_mm_mullo_epi16(px, tint));
        }
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xff), 0xff);
        const __m128i dv =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d)), zero);
        const __m128i out =
            _mm_add_epi16(px, div255(_mm_mullo_epi16(dv, _mm_sub_epi16(c255, alpha))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(out, zero));
    }
#endif
    for (; i < n; ++i, d += 4) {
        const std::uint8_t* top = column + static_cast<std::size_t>(pick[i]) * 4;
        sampleColumnOver(d, top, top + 4, weight[i], plain, mul);
    }
}

} // namespace

SoftwareRasterizer::SoftwareRasterizer(unsigned threads) : workers_(threads) {}

unsigned SoftwareRasterizer::threadsFor(std::int64_t pixels) const {
    return std::min(kMostThreads, workers_.threadsFor(pixels, kPixelsPerThread));
}

void SoftwareRasterizer::clear(engine::Image& frame, int width, int height, Rgba8 colour) {
    if (frame.width != width || frame.height != height) {
        frame = engine::Image(width, height);
    }
    const std::uint8_t px[4] = {colour.r, colour.g, colour.b, colour.a};
    if (frame.rgba.empty()) {
        return;
    }
    std::uint8_t* row0 = frame.row(0);
    for (int x = 0; x < width; ++x) {
        std::memcpy(row0 + static_cast<std::size_t>(x) * 4, px, 4);
    }
    for (int y = 1; y < height; ++y) {
        std::memcpy(frame.row(y), row0, static_cast<std::size_t>(width) * 4);
    }
}

bool SoftwareRasterizer::prepare(const ScreenQuad& q, int frameW, int frameH, Prepared& out) {
    const engine::Texture* texture = q.texture.get();
    const engine::Image* image = q.image.get();
    if (!texture && !image) {
        return false;
    }
    const int texW = texture ? texture->width() : image->width;
    const int texH = texture ? texture->height() : image->height;
    const int srcX = std::clamp(q.srcX, 0, texW);
    const int srcY = std::clamp(q.srcY, 0, texH);
    const int srcW = std::clamp(q.srcW, 0, texW - srcX);
    const int srcH = std::clamp(q.srcH, 0, texH - srcY);
    if (srcW <= 0 || srcH <= 0 || q.tint.a == 0) {
        return false;
    }
    // Placements that are no numbers, or absurdly far or large, draw nothing (and cannot
    // overflow the pixel arithmetic).
    constexpr float kMaxCoordinate = 1e7f;
    for (float v : {q.origin.x, q.origin.y, q.right.x, q.right.y, q.down.x, q.down.y}) {
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
            return false;
        }
    }
    const float cu0 = std::clamp(std::min(q.clipU0, q.clipU1), 0.0f, 1.0f);
    const float cu1 = std::clamp(std::max(q.clipU0, q.clipU1), 0.0f, 1.0f);
    const float cv0 = std::clamp(std::min(q.clipV0, q.clipV1), 0.0f, 1.0f);
    const float cv1 = std::clamp(std::max(q.clipV0, q.clipV1), 0.0f, 1.0f);
    if (cu1 <= cu0 || cv1 <= cv0) {
        return false;
    }

    // The pixels the quad may touch: the frame, within the quad's clip rectangle.
    const int left = q.clipped ? std::max(0, q.clipLeft) : 0;
    const int top = q.clipped ? std::max(0, q.clipTop) : 0;
    const int right = q.clipped ? std::min(frameW, q.clipRight) : frameW;
    const int bottom = q.clipped ? std::min(frameH, q.clipBottom) : frameH;
    if (right <= left || bottom <= top) {
        return false;
    }

    // Premultiplied tint.
    out.plain = q.tint.isOpaqueWhite();
    out.mul[0] = static_cast<std::uint16_t>(div255(q.tint.r * std::uint32_t{q.tint.a}));
    out.mul[1] = static_cast<std::uint16_t>(div255(q.tint.g * std::uint32_t{q.tint.a}));
    out.mul[2] = static_cast<std::uint16_t>(div255(q.tint.b * std::uint32_t{q.tint.a}));
    out.mul[3] = q.tint.a;

    const void* identity = nullptr;
    std::uint64_t version = 0;
    if (texture) {
        out.owner = std::static_pointer_cast<const void>(q.texture);
        identity = texture;
        version = texture->version();
    } else {
        out.owner = std::static_pointer_cast<const void>(q.image);
        identity = image;
    }
    out.quad = &q;
    // The source at its own size, premultiplied: what turned and resizing quads sample.
    const ScaledSpriteCache::Key native{identity, version, srcX, srcY,  srcW,
                                        srcH,     srcW,    srcH, false, false};

    if (q.axisAligned()) {
        const float xa = q.origin.x, xb = q.origin.x + q.right.x;
        const float ya = q.origin.y, yb = q.origin.y + q.down.y;
        const int x0 = roundPixel(std::min(xa, xb)), x1 = roundPixel(std::max(xa, xb));
        const int y0 = roundPixel(std::min(ya, yb)), y1 = roundPixel(std::max(ya, yb));
        const int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0) {
            return false;
        }
        const bool flipX = q.right.x < 0, flipY = q.down.y < 0;
        // The fill clip, in screen columns and rows.
        const int cu0px = roundPixel(cu0 * static_cast<float>(w));
        const int cu1px = roundPixel(cu1 * static_cast<float>(w));
        const int cv0px = roundPixel(cv0 * static_cast<float>(h));
        const int cv1px = roundPixel(cv1 * static_cast<float>(h));
        int cx0 = flipX ? x1 - cu1px : x0 + cu0px;
        int cx1 = flipX ? x1 - cu0px : x0 + cu1px;
        int cy0 = flipY ? y1 - cv1px : y0 + cv0px;
        int cy1 = flipY ? y1 - cv0px : y0 + cv1px;
        cx0 = std::max(cx0, left);
        cy0 = std::max(cy0, top);
        cx1 = std::min(cx1, right);
        cy1 = std::min(cy1, bottom);
        if (cx1 <= cx0 || cy1 <= cy0) {
            return false;
        }
        out.x = x0;
        out.y = y0;
        out.clipX0 = cx0;
        out.clipY0 = cy0;
        out.clipX1 = cx1;
        out.clipY1 = cy1;
        if (q.solid) {
            out.fill = true;
            return true;
        }
        // Much larger than the frame (a zoomed picture): only a part shows, so sampling it
        // directly beats keeping all of it scaled.
        const bool huge = static_cast<std::int64_t>(w) * h >
                          4 * static_cast<std::int64_t>(frameW) * frameH + 4096;
        if ((huge || cache_.isChanging(identity, w, h, version)) && (w != srcW || h != srcH)) {
            // Resized or repainted from frame to frame: sample the source directly rather
            // than scale it again in every frame.
            out.width = w;
            out.height = h;
            out.flipX = flipX;
            out.flipY = flipY;
            out.key = native;
            out.stretched = true;
            // Source column of each visible screen column (from clipX0): pixel centres onto
            // pixel centres, 16.16.
            const double fx = 65536.0 * srcW / w;
            const int visible = cx1 - cx0;
            out.columns.resize(static_cast<std::size_t>(visible));
            out.columnWeights.resize(static_cast<std::size_t>(visible));
            for (int i = 0; i < visible; ++i) {
                const int col = cx0 + i - x0;
                const std::int64_t c = flipX ? w - 1 - col : col;
                auto u = static_cast<std::int64_t>((2 * c + 1) * fx / 2) - 32768;
                u = std::clamp<std::int64_t>(u, 0, static_cast<std::int64_t>(srcW - 1) << 16);
                out.columns[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(u >> 16);
                out.columnWeights[static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>((u >> 8) & 255);
            }
            return true;
        }
        out.key = {identity, version, srcX, srcY, srcW, srcH, w, h, flipX, flipY};
        // A large picture reaching well past the frame (a background wider than the screen)
        // keeps only what the frame shows, once it stays in place.
        const int keepX0 = std::max(0, -x0), keepX1 = std::min(w, frameW - x0);
        const int keepY0 = std::max(0, -y0), keepY1 = std::min(h, frameH - y0);
        const std::int64_t area = static_cast<std::int64_t>(w) * h;
        const std::int64_t shown = static_cast<std::int64_t>(keepX1 - keepX0) * (keepY1 - keepY0);
        if (area >= 65536 && 4 * shown <= 3 * area && !cache_.isMoving(identity, x0, y0)) {
            out.key.keepX0 = keepX0;
            out.key.keepY0 = keepY0;
            out.key.keepX1 = keepX1;
            out.key.keepY1 = keepY1;
        }
        out.transformed = false;
        return true;
    }

    // Turned or skewed: invert the mapping from source pixels to the screen. A quarter turn is
    // taken as exact (the sine and cosine of a float angle leave a trace of the other axis far
    // below the 1/256 pixel the samples resolve), so every screen row reads one source column.
    out.quarter = q.quarterTurned();
    if (out.quarter) {
        setInverse(q.origin, {0, q.right.y}, {q.down.x, 0}, srcW, srcH, out);
    } else {
        setInverse(q.origin, q.right, q.down, srcW, srcH, out);
    }
    if (out.ux == 0 && out.uy == 0) {
        return false;
    }
    out.uMin = cu0 * srcW;
    out.uMax = cu1 * srcW;
    out.vMin = cv0 * srcH;
    out.vMax = cv1 * srcH;
    const float xs[4] = {q.origin.x, q.origin.x + q.right.x, q.origin.x + q.down.x,
                         q.origin.x + q.right.x + q.down.x};
    const float ys[4] = {q.origin.y, q.origin.y + q.right.y, q.origin.y + q.down.y,
                         q.origin.y + q.right.y + q.down.y};
    out.clipX0 = std::max(left, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))));
    out.clipX1 = std::min(right, static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))));
    out.clipY0 = std::max(top, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
    out.clipY1 = std::min(bottom, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
    if (out.clipX1 <= out.clipX0 || out.clipY1 <= out.clipY0) {
        return false;
    }
    out.key = native;
    out.transformed = true;
    return true;
}

void SoftwareRasterizer::setInverse(engine::Vec2 origin, engine::Vec2 right, engine::Vec2 down,
                                    int srcW, int srcH, Prepared& out) {
    const double ax = right.x / srcW, ay = right.y / srcW; // screen per source column
    const double bx = down.x / srcH, by = down.y / srcH;   // screen per source row
    const double det = ax * by - bx * ay;
    if (std::fabs(det) < 1e-12) {
        out.ux = out.uy = out.vx = out.vy = 0;
        return;
    }
    // u = ( by*(X-ox) - bx*(Y-oy)) / det ; v = (-ay*(X-ox) + ax*(Y-oy)) / det
    out.ux = by / det;
    out.uy = -bx / det;
    out.vx = -ay / det;
    out.vy = ax / det;
    out.u0 = -(out.ux * origin.x + out.uy * origin.y);
    out.v0 = -(out.vx * origin.x + out.vy * origin.y);
}

void SoftwareRasterizer::resolvePictures() {
    // Cached pictures first; the missing ones are decoded here (textures decode on the main
    // thread only), then scaled side by side.
    struct Missing {
        ScaledSpriteCache::Key key;
        std::weak_ptr<const void> owner;
        const ScreenQuad* quad = nullptr;
        PictureScaler::Source source;
        ScaledSprite result;
    };
    std::vector<Missing> missing;
    std::vector<std::size_t> waiting; // prepared entries whose picture is missing
    for (std::size_t i = 0; i < prepared_.size(); ++i) {
        Prepared& p = prepared_[i];
        if (p.fill) {
            continue;
        }
        p.sprite = cache_.find(p.key, p.owner);
        if (p.sprite) {
            continue;
        }
        waiting.push_back(i);
        const bool known = std::any_of(missing.begin(), missing.end(),
                                       [&](const Missing& m) { return m.key == p.key; });
        if (!known) {
            missing.push_back({p.key, p.owner, p.quad, {}, {}});
        }
    }
    if (missing.empty()) {
        return;
    }
    auto scaleOne = [](Missing& m, const ScaledSpriteCache::ParallelFor& parallel) {
        m.result =
            PictureScaler::scale(m.source, m.key.srcX, m.key.srcY, m.key.srcW, m.key.srcH,
                                 m.key.width, m.key.height, m.key.flipX, m.key.flipY, parallel);
    };
    // Decoded a batch at a time (a scene's pictures are never all decoded at once) and let go
    // again once scaled: what is drawn comes from the scaled copies. A texture that has to be
    // decoded again soon after it was let go (one drawn at ever new sizes or parts) keeps its
    // pixels until it has been quiet for a while.
    constexpr std::size_t kBatchBytes = std::size_t{8} << 20;
    // What the scaled copies will hold: at most the part of each picture its file keeps (a
    // cropped picture's visible part) at the size drawn, within what the frame keeps of it. An
    // estimate of whole pictures would make room for far more than comes and drop pictures that
    // are drawn again a few frames later.
    std::size_t incoming = 0;
    for (const Missing& m : missing) {
        auto w = static_cast<std::size_t>(m.key.width), h = static_cast<std::size_t>(m.key.height);
        if (const engine::Texture* t = m.quad->texture.get();
            t && m.key.srcW > 0 && m.key.srcH > 0) {
            w = std::min(w, static_cast<std::size_t>(t->storedWidth()) * w /
                                    static_cast<std::size_t>(m.key.srcW) +
                                2);
            h = std::min(h, static_cast<std::size_t>(t->storedHeight()) * h /
                                    static_cast<std::size_t>(m.key.srcH) +
                                2);
        }
        if (m.key.keepX1 > m.key.keepX0) {
            w = std::min(w, static_cast<std::size_t>(m.key.keepX1 - m.key.keepX0));
            h = std::min(h, static_cast<std::size_t>(m.key.keepY1 - m.key.keepY0));
        }
        incoming += w * h * 4;
    }
    cache_.makeRoom(incoming);
    for (std::size_t next = 0; next < missing.size();) {
        std::size_t end = next;
        std::size_t bytes = 0;
        for (; end < missing.size() && (end == next || bytes < kBatchBytes); ++end) {
            Missing& m = missing[end];
            const ScreenQuad& q = *m.quad;
            // A texture cropped when the game was built keeps only its visible part; the
            // scaler lays it where it lies in the whole picture.
            if (q.texture) {
                const engine::Texture* t = q.texture.get();
                const engine::Image& pixels = t->image();
                bytes += pixels.rgba.size();
                m.source = {&pixels, t->storedX(), t->storedY(), t->width(), t->height()};
            } else {
                m.source = {q.image.get(), 0, 0, q.image->width, q.image->height};
            }
            m.source.keepX0 = m.key.keepX0;
            m.source.keepY0 = m.key.keepY0;
            m.source.keepX1 = m.key.keepX1;
            m.source.keepY1 = m.key.keepY1;
        }
        if (end - next < workers_.threads()) {
            // Few pictures (a scene's background, a new piece of clothing): each one's rows are
            // shared out among the threads, as many as its pixels are worth.
            for (std::size_t i = next; i < end; ++i) {
                const unsigned threads =
                    threadsFor(std::int64_t{missing[i].key.width} * missing[i].key.height);
                const ScaledSpriteCache::ParallelFor parallel =
                    [this, threads](int count, const std::function<void(int)>& work) {
                        workers_.run(count, work, threads);
                    };
                scaleOne(missing[i], parallel);
            }
        } else {
            std::int64_t pixels = 0;
            for (std::size_t i = next; i < end; ++i) {
                pixels += std::int64_t{missing[i].key.width} * missing[i].key.height;
            }
            workers_.run(
                static_cast<int>(end - next),
                [&](int i) { scaleOne(missing[next + static_cast<std::size_t>(i)], {}); },
                threadsFor(pixels));
        }
        for (std::size_t i = next; i < end; ++i) {
            const std::shared_ptr<engine::Texture>& t = missing[i].quad->texture;
            const auto sameTexture = [&](const Missing& m) { return m.quad->texture == t; };
            if (!t || !t->isDecoded() ||
                std::any_of(missing.begin() + static_cast<std::ptrdiff_t>(i) + 1, missing.end(),
                            sameTexture)) {
                continue; // not a texture, or wanted again below
            }
            const auto released = releasedAt_.find(t.get());
            if (released != releasedAt_.end() && frames_ - released->second < kKeepRedecoded) {
                keptDecoded_.push_back({t, frames_});
            } else if (t->releasePixels()) {
                releasedAt_[t.get()] = frames_;
            }
        }
        next = end;
    }
    std::vector<const ScaledSprite*> made;
    made.reserve(missing.size());
    for (Missing& m : missing) {
        made.push_back(&cache_.insert(m.key, m.owner, std::move(m.result)));
    }
    for (std::size_t i : waiting) {
        for (std::size_t k = 0; k < missing.size(); ++k) {
            if (missing[k].key == prepared_[i].key) {
                prepared_[i].sprite = made[k];
                break;
            }
        }
    }
}

void SoftwareRasterizer::endFrame() {
    cache_.endFrame();
    ++frames_;
    std::erase_if(keptDecoded_, [&](const auto& kept) {
        if (frames_ - kept.second < kKeepRedecoded) {
            return false;
        }
        if (const auto t = kept.first.lock(); t && t->releasePixels()) {
            releasedAt_[t.get()] = frames_;
        }
        return true;
    });
    if (releasedAt_.size() > 256) {
        std::erase_if(releasedAt_,
                      [&](const auto& e) { return frames_ - e.second >= kKeepRedecoded; });
    }
}

void SoftwareRasterizer::findVisibleRuns(const Area& a, std::vector<Piece>& pieces,
                                         std::vector<std::size_t>& starts) const {
    // Row by row from the last quad to the first: the runs of each picture drawn from the cache,
    // less what the opaque runs and fills drawn after it cover. What they cover would be
    // overwritten whatever lay below, so leaving it out gives the same pixels.
    pieces.clear();
    std::vector<std::pair<int, int>> covered, merged; // sorted, apart
    std::vector<Piece> found;
    // The quads that reach the area, last first.
    std::vector<std::uint32_t> reaching;
    for (std::size_t k = prepared_.size(); k-- > 0;) {
        const Prepared& p = prepared_[k];
        if (drawable(p) && p.clipY1 > a.y0 && p.clipY0 < a.y1 && p.clipX1 > a.x0 &&
            p.clipX0 < a.x1 && !p.stretched && !p.transformed) {
            reaching.push_back(static_cast<std::uint32_t>(k));
        }
    }
    for (int y = a.y0; y < a.y1; ++y) {
        covered.clear();
        auto cover = [&](int b, int e) {
            merged.clear();
            bool placed = false;
            for (const auto& c : covered) {
                if (c.second < b) {
                    merged.push_back(c);
                } else if (c.first > e) {
                    if (!placed) {
                        merged.emplace_back(b, e);
                        placed = true;
                    }
                    merged.push_back(c);
                } else {
                    b = std::min(b, c.first);
                    e = std::max(e, c.second);
                }
            }
            if (!placed) {
                merged.emplace_back(b, e);
            }
            covered.swap(merged);
        };
        for (const std::uint32_t k : reaching) {
            if (covered.size() == 1 && covered[0].first <= a.x0 && covered[0].second >= a.x1) {
                break; // the row is covered: nothing below shows
            }
            const Prepared& p = prepared_[k];
            if (y < p.clipY0 || y >= p.clipY1) {
                continue;
            }
            const int x0 = std::max(p.clipX0, a.x0), x1 = std::min(p.clipX1, a.x1);
            if (x1 <= x0) {
                continue;
            }
            if (p.fill) {
                if (p.mul[3] == 255) {
                    cover(x0, x1);
                }
                continue;
            }
            const ScaledSprite& s = *p.sprite;
            const auto sy = static_cast<std::size_t>(y - p.y);
            const std::uint32_t r0 = s.rowFirstRun[sy], r1 = s.rowFirstRun[sy + 1];
            for (std::uint32_t r = r0; r < r1; ++r) {
                const ScaledSprite::Run& run = s.runs[r];
                const int b = std::max(run.begin + p.x, x0);
                const int e = std::min(run.end + p.x, x1);
                if (e <= b) {
                    continue;
                }
                // The parts of [b, e) no later opaque pixel covers.
                int from = b;
                for (const auto& c : covered) {
                    if (c.second <= from) {
                        continue;
                    }
                    if (c.first >= e) {
                        break;
                    }
                    if (c.first > from) {
                        found.push_back(
                            {static_cast<std::uint32_t>(k), y, from, c.first, run.kind});
                    }
                    from = std::max(from, c.second);
                    if (from >= e) {
                        break;
                    }
                }
                if (from < e) {
                    found.push_back({k, y, from, e, run.kind});
                }
                if (p.plain && run.kind == ScaledSprite::RunKind::Opaque) {
                    cover(b, e);
                }
            }
        }
    }
    // Grouped by quad, in drawing order.
    starts.assign(prepared_.size() + 1, 0);
    for (const Piece& piece : found) {
        ++starts[piece.quad + 1];
    }
    for (std::size_t k = 0; k < prepared_.size(); ++k) {
        starts[k + 1] += starts[k];
    }
    pieces.resize(found.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (const Piece& piece : found) {
        pieces[next[piece.quad]++] = piece;
    }
}

void SoftwareRasterizer::drawPieces(const Prepared& p, engine::Image& frame,
                                    std::span<const Piece> pieces) {
    const ScaledSprite& s = *p.sprite;
    for (const Piece& piece : pieces) {
        const std::uint8_t* sp = s.pixel(piece.begin - p.x, piece.y - p.y);
        std::uint8_t* dp = frame.row(piece.y) + static_cast<std::size_t>(piece.begin) * 4;
        const int n = piece.end - piece.begin;
        if (!p.plain) {
            blendRunTinted(dp, sp, n, p.mul);
        } else if (piece.kind == ScaledSprite::RunKind::Opaque) {
            std::memcpy(dp, sp, static_cast<std::size_t>(n) * 4);
        } else {
            blendRun(dp, sp, n);
        }
    }
}

void SoftwareRasterizer::drawFill(const Prepared& p, engine::Image& frame, const Area& area) {
    const int y0 = std::max(p.clipY0, area.y0);
    const int y1 = std::min(p.clipY1, area.y1);
    const int clipX0 = std::max(p.clipX0, area.x0), clipX1 = std::min(p.clipX1, area.x1);
    const int n = clipX1 - clipX0;
    if (n <= 0) {
        return;
    }
    const std::uint8_t colour[4] = {
        static_cast<std::uint8_t>(p.mul[0]), static_cast<std::uint8_t>(p.mul[1]),
        static_cast<std::uint8_t>(p.mul[2]), static_cast<std::uint8_t>(p.mul[3])};
    const std::uint32_t inv = 255u - p.mul[3];
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* d = frame.row(y) + static_cast<std::size_t>(clipX0) * 4;
        if (inv == 0) {
            fillRun(d, colour, n);
        } else {
            blendColourRun(d, colour, inv, n);
        }
    }
}

void SoftwareRasterizer::drawStretched(const Prepared& p, engine::Image& frame, const Area& area) {
    const ScaledSprite& s = *p.sprite;
    const int sw = s.width, sh = s.height;
    const int bxLast = s.boxX + s.boxW - 1;
    const int y0 = std::max(p.clipY0, area.y0);
    const int y1 = std::min(p.clipY1, area.y1);
    const int clipX0 = std::max(p.clipX0, area.x0), clipX1 = std::min(p.clipX1, area.x1);
    // Source position of a screen column or row centre, 16.16 fixed point; the same mapping as
    // the cached scaling (pixel centres onto pixel centres).
    const auto fy = static_cast<std::int64_t>(65536.0 * sh / p.height);
    for (int y = y0; y < y1; ++y) {
        int row = y - p.y;
        if (p.flipY) {
            row = p.height - 1 - row;
        }
        std::int64_t v = (2 * row + 1) * fy / 2 - 32768;
        v = std::clamp<std::int64_t>(v, 0, static_cast<std::int64_t>(sh - 1) << 16);
        const int v0 = static_cast<int>(v >> 16), v1 = std::min(v0 + 1, sh - 1);
        const auto tv = static_cast<std::uint32_t>((v >> 8) & 255);
        // Columns that can see a pixel of either source row.
        int sb = sw, se = 0;
        for (int r : {v0, v1}) {
            const std::uint32_t a = s.rowFirstRun[static_cast<std::size_t>(r)];
            const std::uint32_t b = s.rowFirstRun[static_cast<std::size_t>(r) + 1];
            if (a < b) {
                sb = std::min(sb, s.runs[a].begin);
                se = std::max(se, s.runs[b - 1].end);
            }
        }
        if (se <= sb) {
            continue;
        }
        int cb = static_cast<int>((static_cast<std::int64_t>(sb - 1) * p.width) / sw) - 1;
        int ce = static_cast<int>((static_cast<std::int64_t>(se + 1) * p.width + sw - 1) / sw) + 1;
        if (p.flipX) {
            const int t = p.width - ce;
            ce = p.width - cb;
            cb = t;
        }
        const int xb = std::max(clipX0, p.x + cb);
        const int xe = std::min(clipX1, p.x + ce);
        std::uint8_t* d = frame.row(y) + static_cast<std::size_t>(std::max(xb, 0)) * 4;
        for (int x = xb; x < xe; ++x, d += 4) {
            const auto col = static_cast<std::size_t>(x - p.clipX0);
            // Columns outside the stored box read its transparent margin (or the picture's
            // edge, as the whole picture would).
            const int u0 = std::clamp(p.columns[col], s.boxX, bxLast);
            const int u1 = std::clamp(std::min(p.columns[col] + 1, sw - 1), s.boxX, bxLast);
            const std::uint32_t tu = p.columnWeights[col];
            const std::uint8_t* a = s.pixel(u0, v0);
            const std::uint8_t* b = s.pixel(u1, v0);
            const std::uint8_t* c = s.pixel(u0, v1);
            const std::uint8_t* e = s.pixel(u1, v1);
            if ((a[3] | b[3] | c[3] | e[3]) == 0) {
                continue;
            }
            sampleOver(d, a, b, c, e, tu, tv, p.plain, p.mul);
        }
    }
}

void SoftwareRasterizer::drawTransformed(const Prepared& p, engine::Image& frame,
                                         const Area& area) {
    if (p.quarter) {
        drawQuarterTurned(p, frame, area);
        return;
    }
    const ScaledSprite& s = *p.sprite;
    const int y0 = std::max(p.clipY0, area.y0);
    const int y1 = std::min(p.clipY1, area.y1);
    const int clipX0 = std::max(p.clipX0, area.x0), clipX1 = std::min(p.clipX1, area.x1);
    const int bx0 = s.boxX, bx1 = s.boxX + s.boxW - 1;
    const int by0 = s.boxY, by1 = s.boxY + s.boxH - 1;
    const auto dU = static_cast<std::int64_t>(p.ux * 65536.0);
    const auto dV = static_cast<std::int64_t>(p.vx * 65536.0);
    for (int y = y0; y < y1; ++y) {
        const double cy = y + 0.5;
        // Columns whose centres map inside the drawn part of the source: each bound on u and v
        // is a half-plane, an interval of x on this row.
        double lo = p.clipX0, hi = p.clipX1;
        auto limit = [&](double base, double slope, double minV, double maxV) {
            // minV <= base + slope * (x + 0.5) < maxV
            if (std::fabs(slope) < 1e-12) {
                if (base < minV || base >= maxV) {
                    hi = lo;
                }
                return;
            }
            double a = (minV - base) / slope - 0.5, b = (maxV - base) / slope - 0.5;
            if (a > b) {
                std::swap(a, b);
            }
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        };
        limit(p.u0 + p.uy * cy, p.ux, p.uMin, p.uMax);
        limit(p.v0 + p.vy * cy, p.vx, p.vMin, p.vMax);
        // Stepped from the quad's first column on this row, wherever drawing starts: a pixel
        // gets the same sample when only a part of the frame is drawn again.
        const int first = std::max(p.clipX0, static_cast<int>(std::ceil(lo)));
        const int xb = std::max(clipX0, first);
        const int xe = std::min(clipX1, static_cast<int>(std::ceil(hi)));
        if (xe <= xb) {
            continue;
        }
        const double cx = first + 0.5;
        auto u = static_cast<std::int64_t>((p.u0 + p.ux * cx + p.uy * cy - 0.5) * 65536.0) +
                 dU * (xb - first);
        auto v = static_cast<std::int64_t>((p.v0 + p.vx * cx + p.vy * cy - 0.5) * 65536.0) +
                 dV * (xb - first);
        std::uint8_t* d = frame.row(y) + static_cast<std::size_t>(xb) * 4;
        for (int x = xb; x < xe; ++x, d += 4, u += dU, v += dV) {
            const int iu = static_cast<int>(u >> 16), iv = static_cast<int>(v >> 16);
            const auto tu = static_cast<std::uint32_t>((u >> 8) & 255);
            const auto tv = static_cast<std::uint32_t>((v >> 8) & 255);
            // Clamped to the stored box: outside it lies its transparent margin, or the
            // picture's edge.
            const int u0i = std::clamp(iu, bx0, bx1), u1i = std::clamp(iu + 1, bx0, bx1);
            const int v0i = std::clamp(iv, by0, by1), v1i = std::clamp(iv + 1, by0, by1);
            if (!s.blockSeen(u0i, v0i)) {
                continue;
            }
            const std::uint8_t* a = s.pixel(u0i, v0i);
            const std::uint8_t* b = s.pixel(u1i, v0i);
            const std::uint8_t* c = s.pixel(u0i, v1i);
            const std::uint8_t* e = s.pixel(u1i, v1i);
            if ((a[3] | b[3] | c[3] | e[3]) == 0) {
                continue;
            }
            sampleOver(d, a, b, c, e, tu, tv, p.plain, p.mul);
        }
    }
}

void SoftwareRasterizer::drawQuarterTurned(const Prepared& p, engine::Image& frame,
                                           const Area& area) {
    // The turned path's numbers for a mapping where u depends on the row only and v on the
    // column only (ux = vy = 0): every row steps through the same source rows, so their picks
    // and weights are found once, and each row blends its one pair of source columns into a
    // column of 8-bit pixels (the samples' first, horizontal blend, cut to 8 bits as there)
    // that all its pixels then read.
    const ScaledSprite& s = *p.sprite;
    const int y0 = std::max(p.clipY0, area.y0);
    const int y1 = std::min(p.clipY1, area.y1);
    const int clipX0 = std::max(p.clipX0, area.x0), clipX1 = std::min(p.clipX1, area.x1);
    const int bx0 = s.boxX, bx1 = s.boxX + s.boxW - 1;
    const int by0 = s.boxY, by1 = s.boxY + s.boxH - 1;
    if (y1 <= y0 || clipX1 <= clipX0 || std::fabs(p.vx) < 1e-12) {
        return;
    }
    // Columns whose centres map inside the drawn rows of the source (as the turned path finds
    // them; the same for every row).
    double a = (p.vMin - p.v0) / p.vx - 0.5, b = (p.vMax - p.v0) / p.vx - 0.5;
    if (a > b) {
        std::swap(a, b);
    }
    const double lo = std::max<double>(p.clipX0, a), hi = std::min<double>(p.clipX1, b);
    const int first = std::max(p.clipX0, static_cast<int>(std::ceil(lo)));
    const int xb = std::max(clipX0, first);
    const int xe = std::min(clipX1, static_cast<int>(std::ceil(hi)));
    if (xe <= xb) {
        return;
    }
    // Per column: where its pair of source rows starts in the blended column, which holds
    // source rows by0 - 1 .. by1 + 1 (the ends repeated, as the clamped samples read them),
    // and the weight of the second row.
    const auto n = static_cast<std::size_t>(xe - xb);
    std::vector<std::int32_t> pick(n);
    std::vector<std::uint16_t> weight(n);
    const auto dV = static_cast<std::int64_t>(p.vx * 65536.0);
    auto v = static_cast<std::int64_t>((p.v0 + p.vx * (first + 0.5) - 0.5) * 65536.0) +
             dV * (xb - first);
    int rowLo = by1 + 1, rowHi = by0 - 1;
    for (std::size_t i = 0; i < n; ++i, v += dV) {
        const int iv = std::clamp(static_cast<int>(v >> 16), by0 - 1, by1);
        pick[i] = iv - (by0 - 1);
        weight[i] = static_cast<std::uint16_t>((v >> 8) & 255);
        rowLo = std::min(rowLo, iv);
        rowHi = std::max(rowHi, iv + 1);
    }
    std::vector<std::uint8_t> column(static_cast<std::size_t>(s.boxH + 2) * 4);
    for (int y = y0; y < y1; ++y) {
        const double u = p.u0 + p.uy * (y + 0.5);
        if (u < p.uMin || u >= p.uMax) {
            continue;
        }
        const auto uf = static_cast<std::int64_t>((u - 0.5) * 65536.0);
        const int iu = static_cast<int>(uf >> 16);
        const auto tu = static_cast<std::uint32_t>((uf >> 8) & 255);
        const int u0i = std::clamp(iu, bx0, bx1), u1i = std::clamp(iu + 1, bx0, bx1);
        // The blended column over the source rows this row's pixels read.
        const int r0 = std::max(rowLo, by0 - 1), r1 = std::min(rowHi, by1 + 1);
        std::uint8_t seen = 0;
        for (int r = r0; r <= r1; ++r) {
            const int sr = std::clamp(r, by0, by1);
            const std::uint8_t* l = s.pixel(u0i, sr);
            const std::uint8_t* rt = s.pixel(u1i, sr);
            blendPixelPair(column.data() + static_cast<std::size_t>(r - (by0 - 1)) * 4, l, rt, tu);
            seen |= l[3] | rt[3];
        }
        if (seen == 0) {
            continue;
        }
        sampleColumnRunOver(frame.row(y) + static_cast<std::size_t>(xb) * 4, column.data(),
                            pick.data(), weight.data(), n, p.plain, p.mul);
    }
}

void SoftwareRasterizer::draw(const std::vector<ScreenQuad>& quads, engine::Image& frame) {
    if (frame.empty()) {
        return;
    }
    prepareAll(quads, frame);
    const Area whole{0, 0, frame.width, frame.height};
    drawAreas(frame, std::span<const Area>(&whole, 1), nullptr);
}

void SoftwareRasterizer::drawAreas(const std::vector<ScreenQuad>& quads, engine::Image& frame,
                                   std::span<const Area> areas, Rgba8 background) {
    if (frame.empty() || areas.empty()) {
        return;
    }
    prepareAll(quads, frame);
    drawAreas(frame, areas, &background);
}

void SoftwareRasterizer::prepareAll(const std::vector<ScreenQuad>& quads,
                                    const engine::Image& frame) {
    prepared_.clear();
    prepared_.reserve(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        Prepared p;
        if (prepare(quads[i], frame.width, frame.height, p)) {
            p.index = i;
            prepared_.push_back(std::move(p));
        }
    }
    resolvePictures();
}

void SoftwareRasterizer::prepareFrame(const std::vector<ScreenQuad>& quads,
                                      const engine::Image& frame) {
    prepareAll(quads, frame);
}

std::vector<std::uint8_t> SoftwareRasterizer::howDrawn(std::size_t quadCount) const {
    std::vector<std::uint8_t> out(quadCount, 0);
    for (const Prepared& p : prepared_) {
        if (p.index < quadCount && drawable(p)) {
            out[p.index] = p.fill ? 1 : p.stretched ? 2 : p.quarter ? 5 : p.transformed ? 3 : 4;
        }
    }
    return out;
}

std::vector<std::optional<SoftwareRasterizer::Placement>>
SoftwareRasterizer::placements(std::size_t quadCount) const {
    std::vector<std::optional<Placement>> out(quadCount);
    for (const Prepared& p : prepared_) {
        if (p.index < quadCount && drawable(p) && !p.fill && !p.stretched && !p.transformed) {
            out[p.index] =
                Placement{p.key, p.owner, p.x, p.y, Area{p.clipX0, p.clipY0, p.clipX1, p.clipY1}};
        }
    }
    return out;
}

void SoftwareRasterizer::drawPrepared(engine::Image& frame, std::span<const Area> areas,
                                      Rgba8 background) {
    if (!frame.empty() && !areas.empty()) {
        drawAreas(frame, areas, &background);
    }
}

bool SoftwareRasterizer::coversOpaquely(const Prepared& p, const Area& a) {
    if (p.clipX0 > a.x0 || p.clipY0 > a.y0 || p.clipX1 < a.x1 || p.clipY1 < a.y1) {
        return false;
    }
    if (p.fill) {
        return p.mul[3] == 255;
    }
    if (!p.sprite || p.transformed || p.stretched || !p.plain) {
        return false;
    }
    // Every row of the area inside one opaque run.
    const ScaledSprite& s = *p.sprite;
    for (int y = a.y0; y < a.y1; ++y) {
        const auto sy = static_cast<std::size_t>(y - p.y);
        const std::uint32_t r0 = s.rowFirstRun[sy], r1 = s.rowFirstRun[sy + 1];
        bool inside = false;
        for (std::uint32_t r = r0; r < r1 && !inside; ++r) {
            const ScaledSprite::Run& run = s.runs[r];
            inside = run.kind == ScaledSprite::RunKind::Opaque && run.begin + p.x <= a.x0 &&
                     run.end + p.x >= a.x1;
        }
        if (!inside) {
            return false;
        }
    }
    return true;
}

void SoftwareRasterizer::drawAreas(engine::Image& frame, std::span<const Area> areas,
                                   const Rgba8* background) {
    // The areas' background: skipped where the first picture drawn covers it opaquely.
    std::vector<std::uint8_t> cleared(areas.size(), 0);
    if (background) {
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const bool covered = !prepared_.empty() && drawable(prepared_.front()) &&
                                 coversOpaquely(prepared_.front(), areas[i]);
            cleared[i] = covered ? 0 : 1;
            skippedClears_ += covered ? 1 : 0;
        }
    }
    // Only the bands an area reaches, on as many threads as its pixels are worth: a small change
    // is drawn on this thread alone, where waking the others would cost more than it saves.
    const int bands = (frame.height + kBandRows - 1) / kBandRows;
    std::vector<std::uint8_t> reached(static_cast<std::size_t>(std::max(bands, 0)), 0);
    std::int64_t pixels = 0;
    for (const Area& a : areas) {
        const int y0 = std::max(a.y0, 0), y1 = std::min(a.y1, frame.height);
        const int x0 = std::max(a.x0, 0), x1 = std::min(a.x1, frame.width);
        if (y1 <= y0 || x1 <= x0) {
            continue;
        }
        pixels += static_cast<std::int64_t>(x1 - x0) * (y1 - y0);
        for (int b = y0 / kBandRows; b <= (y1 - 1) / kBandRows; ++b) {
            reached[static_cast<std::size_t>(b)] = 1;
        }
    }
    std::vector<int> drawn;
    for (int b = 0; b < bands; ++b) {
        if (reached[static_cast<std::size_t>(b)] != 0) {
            drawn.push_back(b);
        }
    }
    auto drawBand = [&](int index) {
        const int band = drawn[static_cast<std::size_t>(index)];
        std::vector<Piece> pieces;
        std::vector<std::size_t> starts;
        const int yBegin = band * kBandRows;
        const int yEnd = std::min(frame.height, yBegin + kBandRows);
        for (std::size_t i = 0; i < areas.size(); ++i) {
            Area a = areas[i];
            a.y0 = std::max(a.y0, yBegin);
            a.y1 = std::min(a.y1, yEnd);
            a.x0 = std::max(a.x0, 0);
            a.x1 = std::min(a.x1, frame.width);
            if (a.y1 <= a.y0 || a.x1 <= a.x0) {
                continue;
            }
            if (cleared[i] != 0) {
                const std::uint8_t px[4] = {background->r, background->g, background->b,
                                            background->a};
                for (int y = a.y0; y < a.y1; ++y) {
                    fillRun(frame.row(y) + static_cast<std::size_t>(a.x0) * 4, px, a.x1 - a.x0);
                }
            }
            findVisibleRuns(a, pieces, starts);
            for (std::size_t k = 0; k < prepared_.size(); ++k) {
                const Prepared& p = prepared_[k];
                if (!drawable(p) || p.clipY1 <= a.y0 || p.clipY0 >= a.y1 || p.clipX1 <= a.x0 ||
                    p.clipX0 >= a.x1) {
                    continue;
                }
                if (p.fill) {
                    drawFill(p, frame, a);
                } else if (p.stretched) {
                    drawStretched(p, frame, a);
                } else if (p.transformed) {
                    drawTransformed(p, frame, a);
                } else {
                    drawPieces(p, frame,
                               std::span<const Piece>(pieces.data() + starts[k],
                                                      starts[k + 1] - starts[k]));
                }
            }
        }
    };
    workers_.run(static_cast<int>(drawn.size()), drawBand, threadsFor(pixels));
}

} // namespace platform
