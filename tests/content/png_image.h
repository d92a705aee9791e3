/*
 * Gives the art tests two ways to look at a picture, a cheap look at its header and a full decode
 * to RGBA. A decode loads the whole file, joins its IDAT chunks, expands them with Inflater,
 * undoes the row filters and widens each pixel to four bytes. The cropped-picture functions sit on
 * top of the stored ones and look the picture up in its folder's sidecar. Header readers answer
 * nullopt for a file they can't use, while pixel decoders throw std::runtime_error.
 */
#pragma once
// A small PNG reader for the art tests: the header (size, bit depth, colour type) of any PNG, and
// the pixels of 8-bit RGBA / RGB / grey pictures without interlacing, as rendered by the art
// pipeline. Inflate (stored, fixed and dynamic Huffman blocks) is written out here so the tests
// need nothing beyond the standard library.
//
// Pictures the pipeline stored cropped to their visible part (listed in their folder's
// "_cropped.yaml") read as the whole picture: readPngHeader gives the whole size and decodePng the
// whole pixels with the part put back where it lay, so a part recorded in the wrong place shows as
// a piece in the wrong place. readStoredPngHeader / decodeStoredPng read the file as it is.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace art_test {

// The IHDR fields the tests need. The zero defaults matter: a file without an IHDR chunk keeps
// bitDepth 0, which decodeStoredPng then refuses as an unsupported layout.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int interlace = 0;
};

struct PngImage {
    PngHeader header;
    std::vector<std::uint8_t> rgba; // width * height * 4, rows from the top

    // Alpha is the fourth byte of a pixel. In a picture 10 wide, pixel (2, 1) is number 12, so its
    // alpha is at 12 * 4 + 3 = 51. There is no range check: x and y must lie inside the picture.
    std::uint8_t alpha(std::uint32_t x, std::uint32_t y) const {
        return rgba[(y * header.width + x) * 4 + 3];
    }
};

// PNG stores its numbers with the high byte first, so the bytes 0, 0, 2, 88 give 2 * 256 + 88 =
// 600. The caller guarantees four readable bytes at p.
inline std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

// Nullopt means the file could not be opened; an empty file gives an empty vector instead.
inline std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

inline constexpr std::array<std::uint8_t, 8> kPngSignature{137, 80, 78, 71, 13, 10, 26, 10};

// Where a cropped picture's stored part lies in the whole picture.
struct PngCrop {
    // x and y are the part's top left corner, in pixels of the whole picture.
    std::uint32_t wholeWidth = 0, wholeHeight = 0, x = 0, y = 0;
};

// The entry of `path` in its folder's "_cropped.yaml" ("name.png": [whole width, whole height,
// x, y], one a line, as the art pipeline writes it); nullopt when the picture is stored whole.
inline std::optional<PngCrop> croppedAs(const std::filesystem::path& path) {
    // Without a sidecar the stream fails to open, the loop below never runs and the picture counts
    // as stored whole.
    std::ifstream in(path.parent_path() / "_cropped.yaml");
    // The quotes and the colon belong to the key, so "1.png" can't match the entry of "11.png".
    // The key must stand at the very start of the line.
    const std::string key = "\"" + path.filename().string() + "\":";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        PngCrop c;
        // All four numbers must be read. The line "1.png": [600, 1200, 40, 75] describes a 600 x
        // 1200 picture whose part starts at column 40, row 75. A line with fewer numbers throws,
        // so a damaged entry isn't mistaken for a picture stored whole.
        if (std::sscanf(line.c_str() + key.size(), " [%u, %u, %u, %u]", &c.wholeWidth,
                        &c.wholeHeight, &c.x, &c.y) != 4) {
            throw std::runtime_error("bad _cropped.yaml line: " + line);
        }
        return c;
    }
    return std::nullopt;
}

// The sums are made in 64 bits because a large offset plus a size could wrap round in 32 bits and
// seem to fit. A part may touch the far edge: x 40 with width 560 fits a whole width of 600.
inline bool fits(const PngCrop& c, std::uint32_t w, std::uint32_t h) {
    return std::uint64_t(c.x) + w <= c.wholeWidth && std::uint64_t(c.y) + h <= c.wholeHeight;
}

// The IHDR chunk of a PNG file; nullopt when the file is missing or not a PNG.
inline std::optional<PngHeader> readStoredPngHeader(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // 33 bytes are the signature (8) and the complete IHDR chunk: length (4), type (4), data (13)
    // and checksum (4). A shorter file fails the read and gives nullopt.
    std::array<std::uint8_t, 33> b{};
    if (!in.read(reinterpret_cast<char*>(b.data()), b.size())) {
        return std::nullopt;
    }
    if (std::memcmp(b.data(), kPngSignature.data(), 8) != 0 ||
        std::memcmp(b.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    PngHeader h;
    // The chunk's data starts at byte 16: width, height, then one byte each for depth (24), colour
    // type (25), compression (26), filter method (27) and interlacing (28).
    h.width = be32(b.data() + 16);
    h.height = be32(b.data() + 20);
    h.bitDepth = b[24];
    h.colorType = b[25];
    h.interlace = b[28];
    return h;
}

// ---------------------------------------------------------------- inflate

class Inflater {
public:
    // Keeps only a pointer to the data, which must outlive the object. `expected` merely reserves
    // room; the output may turn out shorter or longer.
    Inflater(const std::uint8_t* data, std::size_t size, std::size_t expected = 0)
        : in_(data), size_(size) {
        out_.reserve(expected);
    }

    // Expands the stream block by block until one is marked as the last. The output is moved out
    // at the end, so an Inflater serves for one run.
    std::vector<std::uint8_t> run() {
        // zlib header
        need(2);
        const int cmf = in_[0];
        // The low four bits of the first byte must be 8, for deflate, and both bytes read as one
        // number must divide by 31. The common pair 0x78 0x9c is 30876 = 31 * 996.
        if ((cmf & 0x0f) != 8 || ((cmf << 8) | in_[1]) % 31 != 0) {
            throw std::runtime_error("not a zlib stream");
        }
        pos_ = 2;
        bool last = false;
        while (!last) {
            last = bits(1) != 0;
            const int type = bits(2);
            if (type == 0) {
                stored();
            } else if (type == 1) {
                fixedTables();
                block();
            } else if (type == 2) {
                dynamicTables();
                block();
            } else {
                throw std::runtime_error("bad deflate block type");
            }
        }
        return std::move(out_);
    }

private:
    // A canonical Huffman code: count[n] is how many codes have n bits, and symbol lists the
    // symbols by code length, then by value. That order is enough to decode without storing the
    // codes themselves.
    struct Huffman {
        std::array<std::uint16_t, 16> count{};
        std::vector<std::uint16_t> symbol;
        // Codes of up to kFastBits bits, by their next kFastBits input bits: (length << 9) |
        // symbol.
        std::array<std::uint16_t, 1u << 9> fast{};
    };
    // Must agree with the size of `fast` and with the shift and mask in decode. Nine bits hold the
    // largest symbol, 287, and the length above them still fits in 16 bits.
    static constexpr int kFastBits = 9;

    void need(std::size_t n) const {
        if (pos_ + n > size_) {
            throw std::runtime_error("deflate data ends early");
        }
    }

    // The next n bits without taking them; past the end of the data they read as zero (a code
    // that needs them is rejected when it is taken).
    std::uint32_t peek(int n) {
        // Deflate fills bytes from the low bit up, so a new byte goes above the bits already held.
        // The largest request here is 13 bits, so the buffer never holds more than 20.
        while (bitCnt_ < n) {
            std::uint32_t byte = 0;
            if (pos_ < size_) {
                byte = in_[pos_];
            } else {
                ++padding_;
            }
            // The position moves on for padding bytes too.
            ++pos_;
            bitBuf_ |= byte << bitCnt_;
            bitCnt_ += 8;
        }
        return bitBuf_ & ((1u << n) - 1);
    }

    void consume(int n) {
        // Padding sits above the real bits, so at least 8 bits per padding byte must remain. With
        // 3 real bits and one padding byte 11 are held: taking 3 leaves 8 and is accepted, taking
        // 4 leaves 7 and throws.
        if (bitCnt_ - n < 8 * padding_) {
            throw std::runtime_error("deflate data ends early");
        }
        bitBuf_ >>= n;
        bitCnt_ -= n;
    }

    int bits(int n) {
        if (n == 0) {
            return 0;
        }
        const int v = int(peek(n));
        consume(n);
        return v;
    }

    void stored() {
        // Skip to the byte boundary and hand whole bytes already read back to the input.
        consume(bitCnt_ % 8);
        if (padding_ > 0) {
            throw std::runtime_error("deflate data ends early");
        }
        // decode peeks nine bits even for a short code, so a whole byte may have been read too
        // early. With 12 bits held, 4 are dropped above, 8 remain and the position goes back by
        // one.
        pos_ -= std::size_t(bitCnt_ / 8);
        bitBuf_ = 0;
        bitCnt_ = 0;
        need(4);
        // The length is stored low byte first, followed by its complement as a check. A length of
        // 5 is 05 00 fa ff, and 5 ^ 0xffff is 0xfffa.
        const unsigned len = in_[pos_] | (in_[pos_ + 1] << 8);
        const unsigned nlen = in_[pos_ + 2] | (in_[pos_ + 3] << 8);
        if ((len ^ 0xffffu) != nlen) {
            throw std::runtime_error("bad stored block");
        }
        pos_ += 4;
        need(len);
        out_.insert(out_.end(), in_ + pos_, in_ + pos_ + len);
        pos_ += len;
    }

    // Makes the decoding tables from the code length of each symbol, 0 meaning unused; lengths
    // must stay below 16. Lengths 2, 1, 3, 3 give the counts 1, 1, 2 and the first codes 0, 10 and
    // 110, so symbol 1 is 0, symbol 0 is 10, symbol 2 is 110 and symbol 3 is 111. The symbol list
    // becomes 1, 0, 2, 3.
    static void build(Huffman& h, const std::uint8_t* lengths, int n) {
        h.count.fill(0);
        h.symbol.assign(std::size_t(n), 0);
        h.fast.fill(0);
        for (int i = 0; i < n; ++i) {
            h.count[lengths[i]]++;
        }
        // Unused symbols were counted under length 0. Left in, they would shift the first code of
        // length 1 and all the codes after it.
        h.count[0] = 0;
        std::array<std::uint16_t, 16> offs{};
        std::array<std::uint32_t, 16> next{};
        std::uint32_t code = 0;
        for (int len = 1; len < 16; ++len) {
            code = (code + h.count[std::size_t(len - 1)]) << 1;
            next[std::size_t(len)] = code;
        }
        // Each length's symbols start where the shorter ones end. The loop stops at 14 because it
        // writes the entry after len.
        for (int len = 1; len < 15; ++len) {
            offs[std::size_t(len + 1)] =
                std::uint16_t(offs[std::size_t(len)] + h.count[std::size_t(len)]);
        }
        for (int i = 0; i < n; ++i) {
            const int len = lengths[i];
            if (len == 0) {
                continue;
            }
            h.symbol[offs[std::size_t(len)]++] = std::uint16_t(i);
            const std::uint32_t c = next[std::size_t(len)]++;
            if (len <= kFastBits) {
                // A code arrives with its top bit first, while peek puts the first bit lowest, so
                // the table is indexed by the reversed code: 110 becomes 011.
                std::uint32_t rev = 0;
                for (int b = 0; b < len; ++b) {
                    rev |= ((c >> b) & 1u) << (len - 1 - b);
                }
                // Whatever bits follow a short code, the lookup must find it. A 3-bit code
                // therefore fills every eighth slot, 64 of the 512.
                for (std::uint32_t k = rev; k < h.fast.size(); k += 1u << len) {
                    h.fast[k] = std::uint16_t((len << 9) | i);
                }
            }
        }
    }

    // Looks the next nine bits up in the table and takes only as many as the code has. A zero
    // entry means no short code matches, since a filled entry has a length of at least 1; the loop
    // then reads the code bit by bit.
    int decode(const Huffman& h) {
        const std::uint16_t entry = h.fast[peek(kFastBits)];
        if (entry != 0) {
            consume(entry >> 9);
            return entry & 0x1ff;
        }
        int code = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= bits(1);
            const int count = h.count[std::size_t(len)];
            // `first` is the first code of this length and `index` the number of symbols with
            // shorter codes. With the lengths 2, 1, 3, 3 the bits 1, 1, 0 reach length 3 with code
            // 6, first 6 and index 2, which is symbol[2], or symbol 2.
            if (code - count < first) {
                return h.symbol[std::size_t(index + (code - first))];
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw std::runtime_error("bad Huffman code");
    }

    // The code lengths that the deflate format sets for blocks without their own tables. Symbols
    // 286 and 287 get codes to complete the set, but block rejects them.
    void fixedTables() {
        std::array<std::uint8_t, 320> l{};
        int i = 0;
        for (; i < 144; ++i)
            l[std::size_t(i)] = 8;
        for (; i < 256; ++i)
            l[std::size_t(i)] = 9;
        for (; i < 280; ++i)
            l[std::size_t(i)] = 7;
        for (; i < 288; ++i)
            l[std::size_t(i)] = 8;
        build(lit_, l.data(), 288);
        for (i = 0; i < 30; ++i)
            l[std::size_t(i)] = 5;
        build(dist_, l.data(), 30);
    }

    void dynamicTables() {
        // The counts reach at most 288 and 32, together 320, which is the size of `lens`.
        const int nlen = bits(5) + 257;
        const int ndist = bits(5) + 1;
        const int ncode = bits(4) + 4;
        static constexpr std::array<int, 19> order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                   11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 320> l{};
        for (int i = 0; i < ncode; ++i) {
            // The lengths come in the format's own order, and those beyond ncode are not sent;
            // they stay 0, unused.
            l[std::size_t(order[std::size_t(i)])] = std::uint8_t(bits(3));
        }
        Huffman codes;
        build(codes, l.data(), 19);
        std::array<std::uint8_t, 320> lens{};
        int i = 0;
        // Literal and distance lengths form one sequence, so a repeat may run from the first table
        // into the second. They are split only afterwards.
        while (i < nlen + ndist) {
            int sym = decode(codes);
            if (sym < 16) {
                lens[std::size_t(i++)] = std::uint8_t(sym);
                continue;
            }
            int rep = 0;
            std::uint8_t val = 0;
            // Symbol 16 repeats the previous length 3 to 6 times, so it can't come first. 17
            // writes 3 to 10 zeros and 18 writes 11 to 138.
            if (sym == 16) {
                if (i == 0)
                    throw std::runtime_error("bad repeat");
                val = lens[std::size_t(i - 1)];
                rep = 3 + bits(2);
            } else if (sym == 17) {
                rep = 3 + bits(3);
            } else {
                rep = 11 + bits(7);
            }
            if (i + rep > nlen + ndist)
                throw std::runtime_error("too many lengths");
            while (rep-- > 0)
                lens[std::size_t(i++)] = val;
        }
        build(lit_, lens.data(), nlen);
        build(dist_, lens.data() + nlen, ndist);
    }

    // Needs lit_ and dist_ built for this block beforehand. Symbols below 256 are bytes, 256 ends
    // the block, and higher ones start a copy of earlier output.
    void block() {
        static constexpr std::array<std::uint16_t, 29> lbase{
            3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<std::uint8_t, 29> lext{
            0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static constexpr std::array<std::uint16_t, 30> dbase{
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static constexpr std::array<std::uint8_t, 30> dext{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                           4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                           9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int sym = decode(lit_);
            if (sym < 256) {
                out_.push_back(std::uint8_t(sym));
            } else if (sym == 256) {
                return;
            } else {
                sym -= 257;
                if (sym >= 29)
                    throw std::runtime_error("bad length");
                // Symbol 266 is entry 9: base 13 with one extra bit, so a length of 13 or 14.
                // Distances work alike: symbol 4 has base 5 and one extra bit, giving 5 or 6.
                const std::size_t len =
                    lbase[std::size_t(sym)] + std::size_t(bits(lext[std::size_t(sym)]));
                const int ds = decode(dist_);
                if (ds >= 30)
                    throw std::runtime_error("bad distance");
                const std::size_t dist =
                    dbase[std::size_t(ds)] + std::size_t(bits(dext[std::size_t(ds)]));
                if (dist > out_.size())
                    throw std::runtime_error("distance too far");
                // An overlapping copy repeats the last `dist` bytes: copy from the start of the
                // repeat in pieces that double, each reading only bytes already written.
                std::size_t at = out_.size();
                // Growing may move the buffer, so the pointer is fetched only afterwards.
                out_.resize(at + len);
                std::uint8_t* o = out_.data();
                const std::size_t src = at - dist;
                std::size_t avail = dist;
                // With distance 3 and length 10 the pieces are 3, 6 and 1 bytes. Each piece is no
                // longer than what already lies between src and at, so source and target never
                // overlap, as memcpy requires.
                for (std::size_t left = len; left > 0;) {
                    const std::size_t piece = left < avail ? left : avail;
                    std::memcpy(o + at, o + src, piece);
                    at += piece;
                    left -= piece;
                    avail += piece;
                }
            }
        }
    }

    const std::uint8_t* in_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint32_t bitBuf_ = 0;
    int bitCnt_ = 0;
    int padding_ = 0; // zero bytes peeked past the end of the data
    std::vector<std::uint8_t> out_;
    Huffman lit_, dist_;
};

// Predicts a byte from its left (a), upper (b) and upper left (c) neighbours by taking the one
// nearest to a + b - c. For 10, 20 and 12 that is 18, so 20 wins. Ties go to a, then b; another
// order would decode some pixels wrongly.
inline int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Decodes an 8-bit grey, grey + alpha, RGB or RGBA picture without interlacing into RGBA.
inline PngImage decodeStoredPng(const std::filesystem::path& path) {
    const auto bytes = readBytes(path);
    if (!bytes || bytes->size() < 8 || std::memcmp(bytes->data(), kPngSignature.data(), 8) != 0) {
        throw std::runtime_error("not a PNG file: " + path.string());
    }
    PngImage img;
    std::vector<std::uint8_t> idat;
    std::size_t p = 8;
    // Each chunk has 12 bytes around its data: length, type and checksum. The bounds check comes
    // before the data is touched, and the checksum is stepped over.
    while (p + 12 <= bytes->size()) {
        const std::uint32_t len = be32(bytes->data() + p);
        const std::string type(reinterpret_cast<const char*>(bytes->data() + p + 4), 4);
        if (p + 12 + len > bytes->size()) {
            throw std::runtime_error("PNG chunk runs past the end: " + path.string());
        }
        const std::uint8_t* d = bytes->data() + p + 8;
        if (type == "IHDR") {
            img.header.width = be32(d);
            img.header.height = be32(d + 4);
            img.header.bitDepth = d[8];
            img.header.colorType = d[9];
            img.header.interlace = d[12];
        } else if (type == "IDAT") {
            // Several IDAT chunks hold one zlib stream, cut at arbitrary points, so they are
            // joined before inflating.
            idat.insert(idat.end(), d, d + len);
        } else if (type == "IEND") {
            break;
        }
        p += 12 + len;
    }
    const PngHeader& h = img.header;
    int channels = 0;
    switch (h.colorType) {
    case 0:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        throw std::runtime_error("unsupported PNG colour type: " + path.string());
    }
    if (h.bitDepth != 8 || h.interlace != 0) {
        throw std::runtime_error("unsupported PNG layout: " + path.string());
    }
    // Each row is preceded by a filter byte. A 600 x 1200 RGBA picture therefore needs 2401 * 1200
    // = 2881200 bytes once inflated.
    const std::size_t stride = std::size_t(h.width) * std::size_t(channels);
    const std::vector<std::uint8_t> raw =
        Inflater(idat.data(), idat.size(), (stride + 1) * h.height).run();
    if (raw.size() < (stride + 1) * h.height) {
        throw std::runtime_error("PNG pixel data too short: " + path.string());
    }
    // The row above the first one counts as zeros, as the filters expect.
    std::vector<std::uint8_t> cur(stride), prev(stride, 0);
    img.rgba.resize(std::size_t(h.width) * h.height * 4);
    const std::size_t bpp = std::size_t(channels);
    for (std::uint32_t y = 0; y < h.height; ++y) {
        const std::uint8_t* row = raw.data() + y * (stride + 1);
        const std::uint8_t* in = row + 1;
        std::uint8_t* c = cur.data();
        const std::uint8_t* up = prev.data();
        // Filters work on bytes, with neighbours one whole pixel (bpp) away and zeros left of the
        // row. Sums wrap at 256, so 250 + 10 becomes 4; the casts do this.
        switch (row[0]) {
        case 0:
            std::memcpy(c, in, stride);
            break;
        case 1:
            for (std::size_t i = 0; i < stride; ++i)
                c[i] = std::uint8_t(in[i] + (i >= bpp ? c[i - bpp] : 0));
            break;
        case 2:
            for (std::size_t i = 0; i < stride; ++i)
                c[i] = std::uint8_t(in[i] + up[i]);
            break;
        case 3:
            // The average is taken before the sum is cut to a byte: 200 and 100 give 150.
            for (std::size_t i = 0; i < stride; ++i)
                c[i] = std::uint8_t(in[i] + ((i >= bpp ? c[i - bpp] : 0) + up[i]) / 2);
            break;
        case 4:
            for (std::size_t i = 0; i < stride; ++i) {
                const int a = i >= bpp ? c[i - bpp] : 0;
                const int cc = i >= bpp ? up[i - bpp] : 0;
                c[i] = std::uint8_t(in[i] + paeth(a, up[i], cc));
            }
            break;
        default:
            throw std::runtime_error("bad PNG filter: " + path.string());
        }
        std::uint8_t* o = img.rgba.data() + std::size_t(y) * h.width * 4;
        if (channels == 4) {
            std::memcpy(o, c, stride);
        } else {
            for (std::uint32_t x = 0; x < h.width; ++x, o += 4) {
                const std::uint8_t* px = c + std::size_t(x) * bpp;
                switch (channels) {
                case 1:
                    o[0] = o[1] = o[2] = px[0];
                    o[3] = 255;
                    break;
                case 2:
                    o[0] = o[1] = o[2] = px[0];
                    o[3] = px[1];
                    break;
                default:
                    o[0] = px[0];
                    o[1] = px[1];
                    o[2] = px[2];
                    o[3] = 255;
                    break;
                }
            }
        }
        // The finished row becomes the row above for the next one. The old buffer is reused, as
        // each filter overwrites all of it.
        std::swap(cur, prev);
    }
    return img;
}

// The whole picture's header: a cropped picture's whole size (or its stored size when the part
// does not fit the whole recorded for it, which the size checks then catch).
inline std::optional<PngHeader> readPngHeader(const std::filesystem::path& path) {
    auto h = readStoredPngHeader(path);
    if (h) {
        // The sidecar is read only once the picture itself has a usable header. A malformed entry
        // still throws here.
        if (const auto c = croppedAs(path); c && fits(*c, h->width, h->height)) {
            h->width = c->wholeWidth;
            h->height = c->wholeHeight;
        }
    }
    return h;
}

// The whole picture's pixels: a cropped picture's part put back in place on a transparent canvas.
inline PngImage decodePng(const std::filesystem::path& path) {
    PngImage part = decodeStoredPng(path);
    const auto c = croppedAs(path);
    if (!c) {
        return part;
    }
    // This check keeps the row copies below inside the canvas.
    if (!fits(*c, part.header.width, part.header.height)) {
        throw std::runtime_error("cropped picture does not fit its whole: " + path.string());
    }
    PngImage whole;
    whole.header = part.header;
    whole.header.width = c->wholeWidth;
    whole.header.height = c->wholeHeight;
    whole.rgba.assign(std::size_t(c->wholeWidth) * c->wholeHeight * 4, 0);
    const std::size_t row = std::size_t(part.header.width) * 4;
    for (std::uint32_t y = 0; y < part.header.height; ++y) {
        // For a part at (40, 75) in a picture 600 wide, its first row lands at (75 * 600 + 40) * 4
        // = 180160. The offset is computed in size_t from its first term on.
        std::memcpy(whole.rgba.data() + ((std::size_t(y) + c->y) * c->wholeWidth + c->x) * 4,
                    part.rgba.data() + y * row, row);
    }
    return whole;
}

} // namespace art_test
