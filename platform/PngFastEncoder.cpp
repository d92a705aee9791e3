#include "platform/PngFastEncoder.h"

#include "engine/Services.h"
#include "platform/BandWorkers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <zlib.h>

#ifdef DRESSUP_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

namespace platform {
namespace {

constexpr std::size_t kWindow = 32768;
constexpr std::size_t kIdatChunk = 256u * 1024u;

// The CRC-32 of PNG chunks (ISA-L's folding one where the build has it: the same numbers).
std::uint32_t chunkCrc(const std::uint8_t* data, std::size_t len) {
#ifdef DRESSUP_HAVE_ISAL
    return crc32_gzip_refl(0, data, len);
#else
    return static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(len)));
#endif
}

// Runs fn(0..count-1) on up to `threads` threads (the calling one included).
template <class Fn> void parallelFor(std::size_t count, unsigned threads, Fn fn) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            fn(i);
        }
    };
    std::vector<std::thread> pool;
    const unsigned extra = std::min<std::size_t>(threads, count) > 1
                               ? static_cast<unsigned>(std::min<std::size_t>(threads, count)) - 1
                               : 0;
    pool.reserve(extra);
    try {
        for (unsigned t = 0; t < extra; ++t) {
            pool.emplace_back(worker);
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked (none at all in the browser build): the rest is done here.
    }
    worker();
    for (std::thread& t : pool) {
        t.join();
    }
}

// fn(0..count-1) on the given workers, or else on up to `threads` threads started for it.
template <class Fn>
void runBands(std::size_t count, unsigned threads, BandWorkers* workers, const Fn& fn) {
    if (workers) {
        workers->run(static_cast<int>(count), [&](int i) { fn(static_cast<std::size_t>(i)); });
    } else {
        parallelFor(count, threads, fn);
    }
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void putChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
              std::size_t len) {
    putU32(out, static_cast<std::uint32_t>(len));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + len);
    const std::uint32_t crc = chunkCrc(out.data() + start, len + 4);
    putU32(out, static_cast<std::uint32_t>(crc));
}

inline std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Cost of a filtered byte in the usual "minimum sum of absolute differences" heuristic.
inline unsigned cost(std::uint8_t v) {
    return v < 128 ? v : 256u - v;
}

// Filters one row (raw bytes `cur`, previous row `prev`) into out[0] = filter type, out[1..].
void filterRow(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, int bpp,
               bool adaptive, std::uint8_t* out) {
    std::uint8_t* dst = out + 1;
    if (!adaptive) {
        out[0] = 2;
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
        }
        return;
    }
    const auto b = static_cast<std::size_t>(bpp);
    unsigned sub = 0, up = 0, pae = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= b ? cur[i - b] : 0;
        const int upLeft = i >= b ? prev[i - b] : 0;
        sub += cost(static_cast<std::uint8_t>(cur[i] - left));
        up += cost(static_cast<std::uint8_t>(cur[i] - prev[i]));
        pae += cost(static_cast<std::uint8_t>(cur[i] - paeth(left, prev[i], upLeft)));
    }
    if (up <= sub && up <= pae) {
        out[0] = 2;
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = static_cast<std::uint8_t>(cur[i] - prev[i]);
        }
    } else if (sub <= pae) {
        out[0] = 1;
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = static_cast<std::uint8_t>(cur[i] - (i >= b ? cur[i - b] : 0));
        }
    } else {
        out[0] = 4;
        for (std::size_t i = 0; i < n; ++i) {
            const int left = i >= b ? cur[i - b] : 0;
            const int upLeft = i >= b ? prev[i - b] : 0;
            dst[i] = static_cast<std::uint8_t>(cur[i] - paeth(left, prev[i], upLeft));
        }
    }
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Whether every pixel from row `fromRow` down is opaque: eight bytes at a time and-ed together,
// a block at a time.
bool isOpaque(const engine::Image& image, std::size_t fromRow = 0) {
    const std::uint8_t* p = image.rgba.data();
    const std::size_t n = image.rgba.size();
    std::size_t i = fromRow * static_cast<std::size_t>(image.width) * 4;
    if constexpr (kLittleEndian) {
        constexpr std::uint64_t kAlpha = 0xff000000ff000000ull;
        constexpr std::size_t kBlock = 512;
        for (; i + kBlock <= n; i += kBlock) {
            std::uint64_t all = ~std::uint64_t{0};
            for (std::size_t k = 0; k < kBlock; k += 8) {
                std::uint64_t w;
                std::memcpy(&w, p + i + k, 8);
                all &= w;
            }
            if ((all & kAlpha) != kAlpha) {
                return false;
            }
        }
    }
    for (i += 3; i < n; i += 4) {
        if (p[i] != 255) {
            return false;
        }
    }
    return true;
}

// a - b in each of the eight bytes, without borrows between them.
inline std::uint64_t subtractBytes(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    return ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
}

// The Up filter of picture row `cur` against `prev` (null above the first row), packed to `bpp`
// bytes a pixel. The bytes of a packed row are those of the RGBA row, so the difference is taken
// on the RGBA rows, two pixels at a time, and packed after: each pair's six bytes are stored as
// eight, the last two overwritten by the next pair.
void upFilterRow(const std::uint8_t* cur, const std::uint8_t* prev, std::size_t width, int bpp,
                 std::uint8_t* dst) {
    std::size_t x = 0;
    if constexpr (kLittleEndian) {
        auto pair = [&](std::size_t at) {
            std::uint64_t a, b = 0;
            std::memcpy(&a, cur + at * 4, 8);
            if (prev) {
                std::memcpy(&b, prev + at * 4, 8);
            }
            return subtractBytes(a, b);
        };
        if (bpp == 4) {
            for (; x + 2 <= width; x += 2) {
                const std::uint64_t d = pair(x);
                std::memcpy(dst + x * 4, &d, 8);
            }
        } else {
            for (; x + 2 < width; x += 2) {
                const std::uint64_t d = pair(x);
                const std::uint64_t packed = (d & 0xffffffull) | ((d >> 8) & 0xffffff000000ull);
                std::memcpy(dst + x * 3, &packed, 8);
            }
        }
    }
    for (; x < width; ++x) {
        for (int k = 0; k < bpp; ++k) {
            const std::size_t i = x * 4 + static_cast<std::size_t>(k);
            dst[x * static_cast<std::size_t>(bpp) + static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>(cur[i] - (prev ? prev[i] : 0));
        }
    }
}

using KeptBand = PngFastEncoder::Bands::Band;

bool deflateBand(const std::uint8_t* data, std::size_t len, const std::uint8_t* dict,
                 std::size_t dictLen, bool last, int level, KeptBand& band) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    if (dictLen > 0) {
        deflateSetDictionary(&z, dict, static_cast<uInt>(dictLen));
    }
    // Drawn frames shrink to a tenth or less: the output starts at an eighth of the input and
    // grows when needed, not at the worst case (a little more than the input) for every band.
    band.deflated.resize(std::max<std::size_t>(len / 8, 4096));
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(len);
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<uInt>(band.deflated.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    bool ok = true;
    for (;;) {
        const int ret = deflate(&z, flush);
        if (ret == Z_STREAM_ERROR) {
            ok = false;
            break;
        }
        if ((last && ret == Z_STREAM_END) || (!last && z.avail_in == 0 && z.avail_out > 0)) {
            break;
        }
        const std::size_t used = band.deflated.size() - z.avail_out;
        band.deflated.resize(band.deflated.size() * 2);
        z.next_out = band.deflated.data() + used;
        z.avail_out = static_cast<uInt>(band.deflated.size() - used);
    }
    band.deflated.resize(band.deflated.size() - z.avail_out);
    deflateEnd(&z);
    band.adler = static_cast<std::uint32_t>(adler32(1L, data, static_cast<uInt>(len)));
    band.length = len;
    return ok;
}

#ifdef DRESSUP_HAVE_ISAL
// The same with ISA-L's igzip: a raw deflate piece primed with the dictionary, ended by a sync
// flush (or as the last block), so the pieces join into one stream as zlib's do.
bool deflateBandIsal(const std::uint8_t* data, std::size_t len, const std::uint8_t* dict,
                     std::size_t dictLen, bool last, int level, KeptBand& band) {
    // The level's working memory (its hash table is reset by the deflater itself): a medium
    // size, which stays below the allocator's threshold for fresh mappings.
    static constexpr std::uint32_t kLevelBuf[] = {0, ISAL_DEF_LVL1_MEDIUM, ISAL_DEF_LVL2_MEDIUM,
                                                  ISAL_DEF_LVL3_MEDIUM};
    level = std::clamp(level, 0, 3);
    const std::uint32_t levelBytes = kLevelBuf[level];
    const std::unique_ptr<std::uint8_t[]> levelBuf(levelBytes ? new std::uint8_t[levelBytes]
                                                              : nullptr);
    isal_zstream z;
    isal_deflate_init(&z);
    z.level = static_cast<std::uint32_t>(level);
    z.level_buf = levelBuf.get();
    z.level_buf_size = levelBytes;
    z.gzip_flag = IGZIP_DEFLATE;
    z.hist_bits = 15;
    z.flush = SYNC_FLUSH;
    z.end_of_stream = last ? 1 : 0;
    if (dictLen > 0 && isal_deflate_set_dict(&z, const_cast<std::uint8_t*>(dict),
                                             static_cast<std::uint32_t>(dictLen)) != COMP_OK) {
        return false;
    }
    band.deflated.resize(std::max<std::size_t>(len / 8, 4096));
    z.next_in = const_cast<std::uint8_t*>(data);
    z.avail_in = static_cast<std::uint32_t>(len);
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<std::uint32_t>(band.deflated.size());
    for (;;) {
        if (isal_deflate(&z) != COMP_OK) {
            return false;
        }
        const bool done = last ? z.internal_state.state == ZSTATE_END
                               : z.avail_in == 0 && z.internal_state.state == ZSTATE_NEW_HDR;
        if (done) {
            break;
        }
        if (band.deflated.size() > 2 * len + 65536) {
            return false; // never done: a stored copy would have been smaller
        }
        const std::size_t used = band.deflated.size() - z.avail_out;
        band.deflated.resize(band.deflated.size() * 2);
        z.next_out = band.deflated.data() + used;
        z.avail_out = static_cast<std::uint32_t>(band.deflated.size() - used);
    }
    band.deflated.resize(band.deflated.size() - z.avail_out);
    band.adler = isal_adler32(1, data, len);
    band.length = len;
    return true;
}
#endif

// The picture's rows packed to `bpp` bytes a pixel and filtered, a row range at a time.
class RowFilter {
public:
    RowFilter(const engine::Image& image, int bpp, bool adaptive)
        : image_(image), bpp_(bpp), adaptive_(adaptive),
          rowBytes_(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(bpp)) {}

    std::size_t stride() const { return rowBytes_ + 1; }

    // Rows [y0, y1) filtered into out, stride() bytes each.
    void filter(std::size_t y0, std::size_t y1, std::uint8_t* out) const {
        if (!adaptive_) {
            const auto width = static_cast<std::size_t>(image_.width);
            for (std::size_t y = y0; y < y1; ++y) {
                std::uint8_t* row = out + (y - y0) * stride();
                row[0] = 2;
                upFilterRow(image_.row(static_cast<int>(y)),
                            y > 0 ? image_.row(static_cast<int>(y) - 1) : nullptr, width, bpp_,
                            row + 1);
            }
            return;
        }
        std::vector<std::uint8_t> prev(rowBytes_, 0), cur(rowBytes_);
        if (y0 > 0) {
            pack(y0 - 1, prev);
        }
        for (std::size_t y = y0; y < y1; ++y) {
            pack(y, cur);
            filterRow(cur.data(), prev.data(), rowBytes_, bpp_, adaptive_,
                      out + (y - y0) * stride());
            std::swap(prev, cur);
        }
    }

private:
    void pack(std::size_t y, std::vector<std::uint8_t>& dst) const {
        const std::uint8_t* src = image_.row(static_cast<int>(y));
        if (bpp_ == 4) {
            std::memcpy(dst.data(), src, rowBytes_);
            return;
        }
        const auto width = static_cast<std::size_t>(image_.width);
        for (std::size_t x = 0; x < width; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }

    const engine::Image& image_;
    int bpp_;
    bool adaptive_;
    std::size_t rowBytes_;
};

// The filtered rows deflated in bands of `bandRows` rows in parallel, each band a piece of one
// zlib stream. Each band filters its own rows, and the rows before it that its 32 KiB dictionary
// covers, into a buffer of its own while it runs: the whole filtered picture is never held at
// once. The first `reused` bands are copied from `earlier` instead.
std::vector<KeptBand> deflateInBands(const RowFilter& rows, std::size_t height,
                                     std::size_t bandRows, unsigned threads, BandWorkers* workers,
                                     int level, int isalLevel, const std::vector<KeptBand>* earlier,
                                     std::size_t reused) {
    const std::size_t stride = rows.stride();
    const std::size_t bands = (height + bandRows - 1) / bandRows;
    std::vector<KeptBand> parts(bands);
    std::atomic<bool> failed{false};
    for (std::size_t b = 0; b < reused; ++b) {
        parts[b] = (*earlier)[b];
    }
    runBands(bands - reused, threads, workers, [&](std::size_t i) {
        const std::size_t b = reused + i;
        const std::size_t y0 = b * bandRows;
        const std::size_t y1 = std::min(height, y0 + bandRows);
        const std::size_t start = y0 * stride;
        const std::size_t dictLen = std::min(start, kWindow);
        const std::size_t firstRow = (start - dictLen) / stride;
        std::vector<std::uint8_t> filtered((y1 - firstRow) * stride);
        rows.filter(firstRow, y1, filtered.data());
        const std::uint8_t* data = filtered.data() + (y0 - firstRow) * stride;
        const std::size_t len = (y1 - y0) * stride;
        const bool last = b + 1 == bands;
#ifdef DRESSUP_HAVE_ISAL
        const bool ok =
            isalLevel > 0
                ? deflateBandIsal(data, len, data - dictLen, dictLen, last, isalLevel, parts[b])
                : deflateBand(data, len, data - dictLen, dictLen, last, level, parts[b]);
#else
        (void)isalLevel;
        const bool ok = deflateBand(data, len, data - dictLen, dictLen, last, level, parts[b]);
#endif
        if (!ok) {
            failed = true;
        }
    });
    if (failed) {
        throw engine::ServiceError("PNG encode: deflate failed");
    }
    return parts;
}

// The zlib stream made of `pieces`, in IDAT chunks of kIdatChunk bytes (the last one shorter).
void putIdatChunks(std::vector<std::uint8_t>& out,
                   const std::vector<std::span<const std::uint8_t>>& pieces) {
    std::size_t total = 0;
    for (const auto& p : pieces) {
        total += p.size();
    }
    auto piece = pieces.begin();
    std::size_t at = 0; // within *piece
    for (std::size_t off = 0; off < total; off += kIdatChunk) {
        std::size_t left = std::min(kIdatChunk, total - off);
        putU32(out, static_cast<std::uint32_t>(left));
        const std::size_t start = out.size();
        out.insert(out.end(), {'I', 'D', 'A', 'T'});
        while (left > 0) {
            if (at == piece->size()) {
                ++piece;
                at = 0;
                continue;
            }
            const std::size_t n = std::min(left, piece->size() - at);
            out.insert(out.end(), piece->data() + at, piece->data() + at + n);
            at += n;
            left -= n;
        }
        const std::uint32_t crc = chunkCrc(out.data() + start, out.size() - start);
        putU32(out, static_cast<std::uint32_t>(crc));
    }
}

} // namespace

bool PngFastEncoder::hasIsal() {
#ifdef DRESSUP_HAVE_ISAL
    return true;
#else
    return false;
#endif
}

std::vector<std::uint8_t> PngFastEncoder::encode(const engine::Image& image, Bands* keep) const {
    return encodeAfter(image, Bands{}, 0, keep);
}

std::vector<std::uint8_t> PngFastEncoder::encodeAfter(const engine::Image& image,
                                                      const Bands& earlier, int firstChangedRow,
                                                      Bands* keep) const {
    if (image.empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        throw engine::ServiceError("PNG encode: the picture is empty or its size is inconsistent");
    }
    const auto height = static_cast<std::size_t>(image.height);
    const std::size_t bandRows = static_cast<std::size_t>(std::max(1, settings_.bandRows));
    const std::size_t bands = (height + bandRows - 1) / bandRows;
    const bool sameShape = earlier.width == image.width && earlier.height == image.height &&
                           earlier.settings == settings_ && earlier.bands.size() == bands &&
                           firstChangedRow > 0;
    // An opaque earlier picture is still opaque above the first changed row.
    const std::size_t unchangedRows =
        sameShape && earlier.bpp == 3 ? std::min(height, static_cast<std::size_t>(firstChangedRow))
                                      : 0;
    const int bpp = isOpaque(image, unchangedRows) ? 3 : 4;
    unsigned threads = settings_.threads;
    if (threads == 0) {
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    }
    const int level = std::clamp(settings_.zlibLevel, 1, 9);

    const RowFilter rows(image, bpp, settings_.adaptiveFilter);
    const std::size_t stride = rows.stride();
    std::vector<KeptBand> parts;
    std::vector<std::uint8_t> single; // the libdeflate stream
    if (settings_.libdeflateLevel > 0) {
        std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
            libdeflate_alloc_compressor(std::clamp(settings_.libdeflateLevel, 1, 12)),
            libdeflate_free_compressor);
        if (!compressor) {
            throw engine::ServiceError("PNG encode: out of memory");
        }
        std::vector<std::uint8_t> filtered(stride * height);
        runBands(bands, threads, workers_, [&](std::size_t b) {
            const std::size_t y0 = b * bandRows;
            rows.filter(y0, std::min(height, y0 + bandRows), filtered.data() + y0 * stride);
        });
        single.resize(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
        const std::size_t n = libdeflate_zlib_compress(
            compressor.get(), filtered.data(), filtered.size(), single.data(), single.size());
        if (n == 0) {
            throw engine::ServiceError("PNG encode: deflate failed");
        }
        single.resize(n);
    } else {
        // Bands that end above the first changed row are those of `earlier`, byte for byte.
        std::size_t reused = 0;
        if (sameShape && earlier.bpp == bpp) {
            reused = std::min(bands, static_cast<std::size_t>(firstChangedRow) / bandRows);
        }
        parts = deflateInBands(rows, height, bandRows, threads, workers_, level,
                               hasIsal() ? settings_.isalLevel : 0, &earlier.bands, reused);
    }

    static constexpr std::array<std::uint8_t, 2> kZlibHeader{
        0x78, 0x01}; // 32 KiB window, fastest-compression hint; 0x7801 % 31 == 0
    std::array<std::uint8_t, 4> adlerBytes{};
    std::vector<std::span<const std::uint8_t>> pieces;
    if (parts.empty()) {
        pieces.emplace_back(single);
    } else {
        pieces.reserve(parts.size() + 2);
        pieces.emplace_back(kZlibHeader);
        uLong adler = 1;
        for (const KeptBand& p : parts) {
            adler = adler32_combine(adler, p.adler, static_cast<z_off_t>(p.length));
            pieces.emplace_back(p.deflated);
        }
        for (int i = 0; i < 4; ++i) {
            adlerBytes[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(adler >> (24 - 8 * i));
        }
        pieces.emplace_back(adlerBytes);
    }
    std::size_t zbytes = 0;
    for (const auto& p : pieces) {
        zbytes += p.size();
    }

    std::vector<std::uint8_t> out;
    out.reserve(zbytes + zbytes / kIdatChunk * 12 + 64);
    static constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P',  'N',  'G',
                                                            '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> ihdr;
    putU32(ihdr, static_cast<std::uint32_t>(image.width));
    putU32(ihdr, static_cast<std::uint32_t>(image.height));
    ihdr.push_back(8);                // bit depth
    ihdr.push_back(bpp == 4 ? 6 : 2); // colour type: RGBA or RGB
    ihdr.push_back(0);                // deflate
    ihdr.push_back(0);                // adaptive filtering
    ihdr.push_back(0);                // not interlaced
    putChunk(out, "IHDR", ihdr.data(), ihdr.size());
    putIdatChunks(out, pieces);
    putChunk(out, "IEND", nullptr, 0);
    if (keep) {
        *keep = Bands{};
        if (!parts.empty()) {
            keep->width = image.width;
            keep->height = image.height;
            keep->bpp = bpp;
            keep->settings = settings_;
            keep->bands = std::move(parts);
        }
    }
    return out;
}

} // namespace platform
