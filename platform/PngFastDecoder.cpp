/*
 * Decodes in two passes. The first checks the whole chunk stream and records the header, colour
 * tables and the pieces of image data without copying them; the second inflates those pieces and
 * undoes the row filters from top to bottom, turning each row into RGBA as it goes. Rows must run
 * in that order because a filter refers to the finished row above. The inflated data and the
 * result share one buffer, so writing must never overtake reading. A refusal at any step drops the
 * partial picture, and no mutable state is kept between calls.
 */
#include "platform/PngFastDecoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

using engine::DecodeLimits;
using engine::Image;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Packs a four-letter chunk name in the byte order be32 reads it, so names can serve as case
// labels. The array of five counts the terminating zero.
constexpr std::uint32_t tag(const char (&name)[5]) {
    return (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

// Reads byte by byte, so p needs no alignment. Widening before the shift keeps a top byte of 128
// or more from overflowing a signed int.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Lets the unique_ptr in decode free the decompressor on every return path.
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The values are the PNG header's own colour type codes, unscoped so that they compare directly
// with the raw byte.
enum ColorType : int { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// At 8 bits a sample this is also the bytes per pixel, which the row filters use as their step.
// Zero marks an unknown type, and walkChunks relies on that to reject it.
int channelsOf(int colorType) {
    switch (colorType) {
    case Grey:
    case Palette:
        return 1;
    case GreyAlpha:
        return 2;
    case Rgb:
        return 3;
    case Rgba:
        return 4;
    default:
        return 0;
    }
}

// What the chunk walk found: the header, the colour tables and the image data's pieces.
struct Layout {
    // The fields are to be trusted only after walkChunks has returned true; a refused file may
    // leave them half filled.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colorType = -1;
    // Holds all 256 entries whatever the file declares, so any index byte stays inside the table.
    // Undeclared entries read as zeros until decode turns the picture down.
    std::array<std::uint8_t, 256 * 4> palette{}; // RGBA, alpha from tRNS
    int paletteEntries = 0;
    bool hasKey = false;               // tRNS for grey or RGB: one colour is transparent
    std::array<std::uint8_t, 3> key{}; // grey in key[0], or R, G, B
    // Views into the caller's bytes, not copies: the input must outlive the Layout. Empty pieces
    // are left out.
    std::vector<std::span<const std::uint8_t>> idat;
    std::size_t idatBytes = 0;
};

// Walks the chunk stream; false when the file is not one the fast path takes (or is faulty).
bool walkChunks(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, Layout& out) {
    // The size is tested before the signature is compared, so a short input is never read past its
    // end.
    if (bytes.size() > limits.maxInputBytes || bytes.size() < 8 ||
        std::memcmp(bytes.data(), kSignature, 8) != 0) {
        return false;
    }
    // PNG limits a chunk's length to 2^31 - 1, even where the input limit is higher.
    const std::size_t maxChunk = std::min<std::size_t>(
        limits.maxInputBytes, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
    bool seenHeader = false, seenPalette = false, seenTrns = false, seenBkgd = false;
    // Image data must be one unbroken run of IDAT chunks; this state only moves forward.
    enum class Data { Before, Inside, After } data = Data::Before;
    std::size_t pos = 8;
    while (true) {
        // A chunk takes at least 12 bytes: length, type and CRC, four each. pos never passes the
        // end, so the subtraction cannot wrap.
        if (bytes.size() - pos < 12) {
            return false;
        }
        const std::uint8_t* chunk = bytes.data() + pos;
        const std::uint32_t length = be32(chunk);
        // Compared by subtraction, since adding an untested length to pos could wrap where size_t
        // is 32 bits.
        if (length > maxChunk || bytes.size() - pos - 12 < length) {
            return false;
        }
        const std::uint8_t* body = chunk + 8;
        // The CRC covers the type and the body but not the length field, hence the start at chunk
        // + 4 and the four extra bytes.
        if (libdeflate_crc32(0, chunk + 4, std::size_t{length} + 4) != be32(body + length)) {
            return false;
        }
        // Moved on before the chunk is handled, so that the IEND case can compare pos with the end
        // of the input.
        pos += std::size_t{length} + 12;
        const std::uint32_t type = be32(chunk + 4);
        // The first chunk must be the header, as the later checks depend on its colour type. A
        // second header reaches the default case and is refused.
        if (!seenHeader) {
            if (type != tag("IHDR") || length != 13) {
                return false;
            }
            seenHeader = true;
            out.width = be32(body);
            out.height = be32(body + 4);
            const int bitDepth = body[8];
            out.colorType = body[9];
            // The last three bytes are the compression method, filter method and interlacing; only
            // zero is taken for each.
            if (bitDepth != 8 || channelsOf(out.colorType) == 0 || body[10] != 0 || body[11] != 0 ||
                body[12] != 0) {
                return false;
            }
            constexpr auto maxPngSide =
                static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
            // A negative limit counts as zero and so refuses every picture, instead of turning
            // into a huge unsigned number.
            const auto maxSide = static_cast<std::uint32_t>(std::max(limits.maxSide, 0));
            // Both sides are below 2^31 by the time they are multiplied, so the 64-bit product
            // cannot overflow.
            if (out.width == 0 || out.height == 0 || out.width > maxPngSide ||
                out.height > maxPngSide || out.width > maxSide || out.height > maxSide ||
                std::uint64_t{out.width} * out.height >
                    static_cast<std::uint64_t>(std::max<std::int64_t>(limits.maxPixels, 0))) {
                return false;
            }
            continue;
        }
        // The first other chunk after an IDAT closes the run. For IEND this happens just before
        // its own case, which therefore finds After only if there was image data.
        if (data == Data::Inside && type != tag("IDAT")) {
            data = Data::After;
        }
        if (data == Data::After && type != tag("IEND")) {
            return false; // only the end may follow the image data here
        }
        switch (type) {
        case tag("IDAT"):
            if (out.colorType == Palette && !seenPalette) {
                return false;
            }
            data = Data::Inside;
            // An empty IDAT still counts as image data seen. A file with nothing but empty ones
            // passes this walk and is refused by decode.
            if (length > 0) {
                out.idat.emplace_back(body, length);
                out.idatBytes += length;
            }
            break;
        case tag("IEND"):
            // The end, with nothing after it.
            return length == 0 && data == Data::After && pos == bytes.size();
        case tag("PLTE"):
            if (out.colorType != Palette || seenPalette || seenTrns || seenBkgd ||
                data != Data::Before || length == 0 || length % 3 != 0 || length > 256 * 3) {
                return false;
            }
            seenPalette = true;
            out.paletteEntries = static_cast<int>(length / 3);
            for (int i = 0; i < out.paletteEntries; ++i) {
                std::memcpy(&out.palette[static_cast<std::size_t>(i) * 4], body + i * 3, 3);
                // Opaque unless tRNS says otherwise. That chunk may be shorter than the palette,
                // and the entries it does not reach keep this 255.
                out.palette[static_cast<std::size_t>(i) * 4 + 3] = 255;
            }
            break;
        case tag("tRNS"):
            if (seenTrns || data != Data::Before) {
                return false;
            }
            seenTrns = true;
            if (out.colorType == Palette) {
                // The palette must come first: its size bounds the alpha list, and loading it
                // later would overwrite the alphas.
                if (!seenPalette || length == 0 ||
                    length > static_cast<std::uint32_t>(out.paletteEntries)) {
                    return false;
                }
                for (std::uint32_t i = 0; i < length; ++i) {
                    out.palette[std::size_t{i} * 4 + 3] = body[i];
                }
            } else if (out.colorType == Grey || out.colorType == Rgb) {
                // Each sample is stored in two bytes even in an 8-bit picture, so grey needs a
                // length of 2 and RGB of 6.
                const std::uint32_t samples = out.colorType == Grey ? 1 : 3;
                if (length != samples * 2) {
                    return false;
                }
                for (std::uint32_t i = 0; i < samples; ++i) {
                    const std::uint16_t value = be16(body + i * 2);
                    // An 8-bit sample could never equal such a value, and cutting it to a byte
                    // would make the wrong colour transparent.
                    if (value > 255) {
                        return false;
                    }
                    out.key[i] = static_cast<std::uint8_t>(value);
                }
                out.hasKey = true;
            } else {
                // Pictures with an alpha channel of their own may not carry tRNS here.
                return false;
            }
            break;
        case tag("bKGD"): {
            // Accepted (and not used) only in its plain form.
            if (seenBkgd || data != Data::Before) {
                return false;
            }
            seenBkgd = true;
            if (out.colorType == Palette) {
                if (!seenPalette || length != 1 || body[0] >= out.paletteEntries) {
                    return false;
                }
                break;
            }
            const std::uint32_t samples =
                out.colorType == Grey || out.colorType == GreyAlpha ? 1 : 3;
            if (length != samples * 2) {
                return false;
            }
            for (std::uint32_t i = 0; i < samples; ++i) {
                if (be16(body + i * 2) > 255) {
                    return false;
                }
            }
            break;
        }
        default:
            return false; // anything else is left to the general decoder
        }
    }
}

// ---- Row filters --------------------------------------------------------------------------------

std::uint8_t paeth(int a, int b, int c) {
    // Picks the neighbour closest to a + b - c, with ties going to a, then b, then c; the
    // encoder's choice must be matched exactly. For a = 10, b = 20, c = 12, p is 18 and the
    // distances are 8, 2 and 6, so b is chosen. p can run from -255 to 510, so it needs an int.
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

#if defined(__SSE2__)
// Sub, Average and Paeth for 3 and 4 bytes a pixel, one pixel at a time in 16-bit lanes (whose
// high bytes stay zero: the sums are taken byte-wise, modulo 256). Each step loads before it
// stores, so the output may lie at or before the input in the same buffer.
template <int Bpp> std::uint32_t load(const std::uint8_t* p) {
    // Copies exactly Bpp bytes, so a three-byte pixel at the end of a row does not read beyond it.
    // The unused fourth byte stays zero.
    std::uint32_t v = 0;
    std::memcpy(&v, p, Bpp);
    return v;
}
template <int Bpp> void store(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, Bpp);
}

inline __m128i widen(std::uint32_t v) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
}
// The pack saturates, but with every lane at most 255 it changes nothing.
inline std::uint32_t narrow(__m128i v) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}
// SSE2 has no 16-bit absolute value, so the larger of v and -v is taken. The differences stay
// within 510 of zero, far from the one value whose negation overflows.
inline __m128i abs16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// a carries the pixel just finished, on which the next one depends; that is why the row cannot be
// done sixteen bytes at once.
template <int Bpp> void subSse2(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i + Bpp <= count; i += Bpp) {
        a = _mm_add_epi8(widen(load<Bpp>(in + i)), a);
        store<Bpp>(out + i, narrow(a));
    }
}

template <int Bpp>
void averageSse2(const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out,
                 std::size_t count) {
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i + Bpp <= count; i += Bpp) {
        const __m128i b = widen(load<Bpp>(prev + i));
        // The sum can reach 510, hence the wide lanes. PNG rounds the average down: 3 and 4 give
        // 3, where the byte average instruction would give 4.
        const __m128i avg = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        a = _mm_add_epi8(widen(load<Bpp>(in + i)), avg);
        store<Bpp>(out + i, narrow(a));
    }
}

template <int Bpp>
void paethSse2(const std::uint8_t* in, const std::uint8_t* prev, std::uint8_t* out,
               std::size_t count) {
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    for (std::size_t i = 0; i + Bpp <= count; i += Bpp) {
        const __m128i b = widen(load<Bpp>(prev + i));
        // With p = a + b - c, the distances reduce to |b - c|, |a - c| and |(b - c) + (a - c)|, so
        // p is never formed. For a = 10, b = 20, c = 12 they are 8, 2 and 6, as in paeth.
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(bc);
        const __m128i pb = abs16(ac);
        const __m128i pc = abs16(_mm_add_epi16(bc, ac));
        // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        // Each comparison gives a lane of all ones or all zeros, so and, and-not and or choose per
        // channel without a branch.
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
        const __m128i pred = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
        a = _mm_add_epi8(widen(load<Bpp>(in + i)), pred);
        store<Bpp>(out + i, narrow(a));
        // The pixel above becomes the upper-left neighbour of the next one.
        c = b;
    }
}
#endif

} // namespace

bool PngFastDecoder::unfilterRowReference(int filter, int bpp, const std::uint8_t* in,
                                          const std::uint8_t* prev, std::uint8_t* out,
                                          std::size_t count) {
    const auto step = static_cast<std::size_t>(bpp);
    for (std::size_t i = 0; i < count; ++i) {
        // The left neighbour is read from out, not in: the predictor uses finished bytes, so the
        // row must be filled from left to right.
        const int a = i >= step ? out[i - step] : 0;
        const int b = prev[i];
        const int c = i >= step ? prev[i - step] : 0;
        int predictor = 0;
        switch (filter) {
        case 0:
            break;
        case 1:
            predictor = a;
            break;
        case 2:
            predictor = b;
            break;
        case 3:
            predictor = (a + b) / 2;
            break;
        case 4:
            predictor = paeth(a, b, c);
            break;
        default:
            return false;
        }
        // The sum wraps modulo 256 as the format defines: 200 plus a predictor of 100 gives 44.
        out[i] = static_cast<std::uint8_t>(in[i] + predictor);
    }
    return true;
}

// Filters None and Up have no dependence along the row and are finished in the first switch; the
// other three go to vector code by pixel size or to the scalar loops at the end.
bool PngFastDecoder::unfilterRow(int filter, int bpp, const std::uint8_t* in,
                                 const std::uint8_t* prev, std::uint8_t* out, std::size_t count) {
    const auto step = static_cast<std::size_t>(bpp);
    switch (filter) {
    case 0:
        // memmove, since in and out may overlap when the row is unfiltered in place.
        std::memmove(out, in, count);
        return true;
    case 2: {
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= count; i += 16) {
            const __m128i sum =
                _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
        }
#endif
        // Takes the bytes left after the last full sixteen, or the whole row without SSE2.
        for (; i < count; ++i) {
            out[i] = static_cast<std::uint8_t>(in[i] + prev[i]);
        }
        return true;
    }
    case 1:
    case 3:
    case 4:
        break;
    default:
        return false;
    }
#if defined(__SSE2__)
    // The vector loops handle whole pixels only; a count that is not a multiple of the step would
    // leave its last bytes unwritten.
    if ((bpp == 3 || bpp == 4) && count % step == 0) {
        if (bpp == 4) {
            filter == 1   ? subSse2<4>(in, out, count)
            : filter == 3 ? averageSse2<4>(in, prev, out, count)
                          : paethSse2<4>(in, prev, out, count);
        } else {
            filter == 1   ? subSse2<3>(in, out, count)
            : filter == 3 ? averageSse2<3>(in, prev, out, count)
                          : paethSse2<3>(in, prev, out, count);
        }
        return true;
    }
#endif
    // The first pixel has no left neighbour; after it, one loop per filter.
    const std::size_t head = std::min(step, count);
    for (std::size_t i = 0; i < head; ++i) {
        const int b = prev[i];
        // With no left or upper-left neighbour, both count as zero: Average becomes b / 2, and
        // Paeth always comes out as b.
        out[i] = static_cast<std::uint8_t>(in[i] + (filter == 1 ? 0 : filter == 3 ? b / 2 : b));
    }
    if (filter == 1) {
        for (std::size_t i = head; i < count; ++i) {
            out[i] = static_cast<std::uint8_t>(in[i] + out[i - step]);
        }
    } else if (filter == 3) {
        for (std::size_t i = head; i < count; ++i) {
            out[i] = static_cast<std::uint8_t>(in[i] + ((out[i - step] + prev[i]) >> 1));
        }
    } else {
        for (std::size_t i = head; i < count; ++i) {
            out[i] =
                static_cast<std::uint8_t>(in[i] + paeth(out[i - step], prev[i], prev[i - step]));
        }
    }
    return true;
}

std::optional<Image> PngFastDecoder::decode(std::span<const std::uint8_t> bytes,
                                            const DecodeLimits& limits) {
    Layout layout;
    if (!walkChunks(bytes, limits, layout) || layout.idat.empty()) {
        return std::nullopt;
    }
    const int channels = channelsOf(layout.colorType);
    const std::uint64_t rowBytes = std::uint64_t{layout.width} * static_cast<unsigned>(channels);
    // Each row is preceded by one byte naming its filter.
    const std::uint64_t filtered = (rowBytes + 1) * layout.height;
    const std::uint64_t rgbaBytes = std::uint64_t{layout.width} * layout.height * 4;
    // Done in 64 bits, which the side limit in walkChunks keeps from overflowing, and before the
    // values are narrowed to size_t and int below.
    if (filtered > std::numeric_limits<std::size_t>::max() / 2 ||
        rgbaBytes > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) ||
        std::uint64_t{layout.width} * layout.height >
            static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    // Deflate cannot expand more than about 1032 to 1: data too short for the declared size is
    // declined before anything is allocated.
    if (filtered / 1032 > layout.idatBytes + 64) {
        return std::nullopt;
    }
    const auto stride = static_cast<std::size_t>(rowBytes);
    const auto height = static_cast<std::size_t>(layout.height);

    std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) {
        return std::nullopt;
    }
    // One buffer serves both the inflated rows and the picture. RGBA rows are unfiltered in
    // place, each moving forward by its filter byte; narrower rows are inflated into the end of
    // the buffer, so that expanding row y to RGBA never reaches row y + 1's data.
    const std::size_t bufferBytes = static_cast<std::size_t>(std::max(filtered, rgbaBytes));
    const std::size_t rawOffset = bufferBytes - static_cast<std::size_t>(filtered);
    std::vector<std::uint8_t> joined;
    Image image;
    std::vector<std::uint8_t> rows; // scratch: a zero row, then two working rows
    try {
        std::span<const std::uint8_t> stream = layout.idat.front();
        // The inflater takes one contiguous input. A single piece is read straight from the file's
        // bytes; several are joined first.
        if (layout.idat.size() > 1) {
            joined.reserve(layout.idatBytes);
            for (const auto piece : layout.idat) {
                joined.insert(joined.end(), piece.begin(), piece.end());
            }
            stream = joined;
        }
        image.rgba.resize(bufferBytes);
        image.width = static_cast<int>(layout.width);
        image.height = static_cast<int>(layout.height);
        std::size_t usedIn = 0;
        std::size_t usedOut = 0;
        // The stream must fill the expected size exactly and be used up to its last byte; data too
        // short, too long or followed by extra bytes is declined.
        if (libdeflate_zlib_decompress_ex(
                inflater.get(), stream.data(), stream.size(), image.rgba.data() + rawOffset,
                static_cast<std::size_t>(filtered), &usedIn, &usedOut) != LIBDEFLATE_SUCCESS ||
            usedIn != stream.size() || usedOut != filtered) {
            return std::nullopt;
        }
        // Frees the compressed copy before the row buffers are allocated. stream may point into it
        // and must not be used from here on.
        joined = {};
        rows.assign(stride * 3, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }

    // This row stays zero throughout, standing in for the missing row above the first one.
    const std::uint8_t* zero = rows.data();
    std::uint8_t* work[2] = {rows.data() + stride, rows.data() + stride * 2};
    const std::uint8_t* prev = zero;
    bool badIndex = false;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = image.rgba.data() + rawOffset + y * (stride + 1);
        std::uint8_t* dst = image.row(static_cast<int>(y));
        // RGBA rows are finished in the picture itself. The others alternate between two working
        // rows, so that the row above is still intact while the current one is written.
        std::uint8_t* cur = layout.colorType == Rgba ? dst : work[y & 1];
        if (!unfilterRow(in[0], channels, in + 1, prev, cur, stride)) {
            return std::nullopt;
        }
        prev = cur;
        const std::size_t w = layout.width;
        switch (layout.colorType) {
        case Rgba:
            break;
        case Rgb:
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t* s = cur + x * 3;
                std::uint8_t* d = dst + x * 4;
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            }
            // The colour is compared in full, and a match only clears the alpha: the pixel keeps
            // its R, G and B.
            if (layout.hasKey) {
                for (std::size_t x = 0; x < w; ++x) {
                    const std::uint8_t* s = cur + x * 3;
                    if (s[0] == layout.key[0] && s[1] == layout.key[1] && s[2] == layout.key[2]) {
                        dst[x * 4 + 3] = 0;
                    }
                }
            }
            break;
        case Grey:
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t g = cur[x];
                std::uint8_t* d = dst + x * 4;
                d[0] = d[1] = d[2] = g;
                d[3] = layout.hasKey && g == layout.key[0] ? 0 : 255;
            }
            break;
        case GreyAlpha:
            for (std::size_t x = 0; x < w; ++x) {
                std::uint8_t* d = dst + x * 4;
                d[0] = d[1] = d[2] = cur[x * 2];
                d[3] = cur[x * 2 + 1];
            }
            break;
        case Palette: {
            // At least one entry exists, since image data without a palette was refused. The
            // largest valid index, 255 for a full palette, fits the byte where the count would
            // not.
            const auto entries = static_cast<std::uint8_t>(layout.paletteEntries - 1);
            std::uint8_t highest = 0;
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t index = cur[x];
                // Keeping the highest index replaces a test and exit for each pixel; a bad one is
                // looked up harmlessly and refuses the picture after the last row.
                highest = std::max(highest, index);
                std::memcpy(dst + x * 4, &layout.palette[std::size_t{index} * 4], 4);
            }
            badIndex = badIndex || highest > entries;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    if (badIndex) {
        return std::nullopt; // an index past the palette: the general decoder decides
    }
    // Cuts off what is left of the filter bytes after RGBA rows moved forward: a 2 x 2 picture
    // shrinks from 18 bytes to 16. For the narrower types the size is already right.
    image.rgba.resize(static_cast<std::size_t>(rgbaBytes));
    return image;
}

} // namespace platform
