/*
 * Checks PNG and JPEG encoding, decoding, size probing and bilinear resizing against pictures
 * generated in memory, so no sample files are needed. Test pictures go through an encoder, are
 * sometimes patched byte by byte, and come back through the decoder, where pixels, size or error
 * text are compared. Small helpers locate PNG chunks, rewrite big-endian fields and repair
 * checksums, so that a damaged file fails for the intended reason. A replaced global allocator
 * records the largest request while a probe object is alive, which lets the limit tests show that
 * a refusal came before the picture's memory was requested.
 */
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include "platform/ImageCodecs.h"
#include "platform/ImageResize.h"
#include "platform/PngFastEncoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>
#include <zlib.h>

// Records the largest single allocation made through operator new while a probe is armed, so
// the decode-limit tests can tell a refusal before allocating from a failure after it.
namespace {
std::atomic<bool> gTrackAllocations{false};
std::atomic<std::size_t> gLargestAllocation{0};
} // namespace

// Replaces the allocator for the whole test program, so requests from any thread count while a
// probe is armed. Memory that C code takes straight from malloc does not pass through here and is
// not measured.
void* operator new(std::size_t size) {
    if (gTrackAllocations.load(std::memory_order_relaxed)) {
        std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
        // A failed exchange reloads seen with the current maximum, so the loop ends once this size
        // is stored or another thread has recorded one at least as large.
        while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, which would look like exhaustion here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Has to release with free because the replaced operator new takes its memory from malloc; the
// sized form below must match for the same reason.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using engine::DecodeLimits;
using engine::Image;
using engine::PngEffort;
using engine::ServiceError;
using platform::ImageCodecs;
using Bytes = std::vector<std::uint8_t>;

// Measures from construction to destruction. The record and the flag are global, so two probes
// must not overlap: the second would reset the first one's maximum, and whichever ended first
// would stop the tracking for both.
struct AllocationProbe {
    AllocationProbe() {
        // Cleared before tracking is switched on, so a size left by an earlier probe cannot leak
        // into this one.
        gLargestAllocation = 0;
        gTrackAllocations = true;
    }
    ~AllocationProbe() { gTrackAllocations = false; }
    std::size_t largest() const { return gLargestAllocation.load(); }
};

// A picture with smooth gradients, flat areas, a hard-edged shape and (optionally) soft alpha.
Image testPicture(int w, int h, bool translucent) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.at(x, y);
            // Scales so that the last column reaches 255: with w = 7, x = 3 gives 3 * 255 / 6 =
            // 127 and x = 6 gives 255. The max keeps a one-pixel-wide picture from dividing by
            // zero.
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1));
            p[2] = (x / 8 + y / 8) % 2 ? 200 : 40;
            const int dx = x - w / 2, dy = y - h / 2;
            // A disc of radius w / 4 around the centre, with a noisy blue channel that is hard to
            // predict from neighbouring pixels. At w = 1 the right side is 1 / 16 = 0, so no pixel
            // qualifies.
            if (dx * dx + dy * dy < (w * w) / 16) {
                p[0] = 250;
                p[1] = 20;
                p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);
            }
            // Alpha runs through 0 to 255 along the diagonals and wraps, so large translucent
            // pictures also hold fully transparent pixels whose colour must survive the round
            // trip.
            p[3] = translucent ? static_cast<std::uint8_t>((x + y) & 0xFF) : 255;
        }
    }
    return img;
}

// Each byte is widened to 32 unsigned bits before shifting; a plain byte would be promoted to int,
// and a top byte of 0x80 or more would run into the sign bit.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
void putBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Offset of the first chunk of the given type in a PNG (its length field).
std::size_t findChunk(const Bytes& png, const char* type) {
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte CRC, so it takes 12 bytes plus its data: an IHDR at 8 with 13 data bytes puts the
    // next chunk at 33.
    for (std::size_t off = 8; off + 12 <= png.size();) {
        if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(off + 4))) {
            return off;
        }
        off += 12 + be32(png.data() + off);
    }
    // Marks the test as failed without stopping it, so the caller carries on with offset 0.
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

// A PNG CRC covers the type and the data but not the length, hence the start at chunk + 4 and the
// len + 4 bytes. The place to write it is worked out from the length field, which must therefore
// be correct when this is called.
void fixCrc(Bytes& png, std::size_t chunk) {
    const std::uint32_t len = be32(png.data() + chunk);
    putBe32(png.data() + chunk + 8 + len,
            static_cast<std::uint32_t>(crc32(0, png.data() + chunk + 4, len + 4)));
}

// Works on its own copy and changes just the header's width and height; the compressed pixels
// still describe the old size. The CRC is renewed so that a decoder objects to the size and not to
// a checksum mismatch.
Bytes withDeclaredSize(Bytes png, std::uint32_t w, std::uint32_t h) {
    const std::size_t ihdr = findChunk(png, "IHDR");
    putBe32(png.data() + ihdr + 8, w);
    putBe32(png.data() + ihdr + 12, h);
    fixCrc(png, ihdr);
    return png;
}

// `app1`, when given, is written as an APP1 segment's payload (an Exif block).
Bytes encodeJpeg(const Image& img, int quality, bool progressive, bool gray,
                 const Bytes& app1 = {}) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The standard libjpeg error handler ends the process on a fatal error, so encoder failures do
    // not come back to the caller.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate the output with malloc and enlarge it as
    // needed. Both variables hold their final values only after jpeg_finish_compress, and the
    // buffer remains the caller's to free.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(img.width);
    c.image_height = static_cast<JDIMENSION>(img.height);
    c.input_components = 4;
    // The input colour space must be set before jpeg_set_defaults, which derives the stored colour
    // space from it. The fourth channel is skipped, as JPEG stores no alpha here.
    c.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&c);
    if (gray) {
        jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    }
    jpeg_set_quality(&c, quality, TRUE);
    // Comes after the colour space choice because the progressive scan script is built from the
    // components in force at that moment.
    if (progressive) {
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    // libjpeg accepts extra markers only between starting the compression and writing the first
    // scanline.
    if (!app1.empty()) {
        jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(img.row(static_cast<int>(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// Compares as far as a's data reaches, so b must be at least as large; callers check the
// dimensions first. The bytes are promoted to int before subtracting, so negative differences come
// out right.
int maxChannelDifference(const Image& a, const Image& b, bool colourOnly) {
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (colourOnly && i % 4 == 3) {
            continue;
        }
        worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    }
    return worst;
}

// Returning normally counts as a failure, and each part must occur somewhere in the message. Only
// ServiceError is caught: any other exception escapes to the test framework and fails the test
// there.
void expectThrowsMentioning(const std::function<void()>& f, const std::vector<std::string>& parts) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const ServiceError& e) {
        for (const std::string& part : parts) {
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos)
                << "'" << e.what() << "' lacks '" << part << "'";
        }
    }
}

// ---- PNG round trips ----------------------------------------------------------------------------

struct RoundTripCase {
    int w, h;
    bool translucent;
    PngEffort effort;
};

class PngRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// The size checks are fatal, so a wrong size is reported as such before the pixels are compared.
// Equality is exact, alpha included, because PNG is lossless.
TEST_P(PngRoundTrip, DecodesToTheSamePixels) {
    const auto& c = GetParam();
    const Image src = testPicture(c.w, c.h, c.translucent);
    ImageCodecs codecs;
    const Bytes png = codecs.encodePng(src, c.effort);
    ASSERT_EQ(ImageCodecs::sniff(png), ImageCodecs::Format::Png);
    const Image back = codecs.decode(png, "round trip");
    ASSERT_EQ(back.width, c.w);
    ASSERT_EQ(back.height, c.h);
    EXPECT_EQ(back.rgba, src.rgba);
    EXPECT_EQ(codecs.probeSize(png), std::make_pair(c.w, c.h));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         testing::Values(RoundTripCase{1, 1, false, PngEffort::Fast},
                                         RoundTripCase{1, 1, true, PngEffort::Default},
                                         RoundTripCase{7, 3, true, PngEffort::Fast},
                                         RoundTripCase{3, 300, false,
                                                       PngEffort::Fast}, // many bands of one column
                                         RoundTripCase{257, 129, true, PngEffort::Fast},
                                         RoundTripCase{257, 129, false, PngEffort::Default},
                                         RoundTripCase{1080, 1920, false, PngEffort::Fast},
                                         RoundTripCase{640, 480, true, PngEffort::Fast}));

// The deflaters the build has for bands: zlib, and ISA-L where it is there.
std::vector<int> bandDeflaters() {
    return platform::PngFastEncoder::hasIsal() ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0};
}

// Two settings that differ only in the thread count must give identical bytes. Settings that
// differ in more than that may give other bytes, so those are compared by their decoded pixels.
TEST(PngFastEncoder, OutputDoesNotDependOnTheThreadCountAndFiltersAgree) {
    for (const bool translucent : {false, true}) {
        const Image src = testPicture(333, 1000, translucent);
        for (const int isal : bandDeflaters()) {
            SCOPED_TRACE("ISA-L level " + std::to_string(isal));
            using Settings = platform::PngFastEncoder::Settings;
            auto with = [&](Settings s) {
                s.isalLevel = isal;
                return platform::PngFastEncoder(s).encode(src);
            };
            EXPECT_EQ(with(Settings{2, 128, 1, true}), with(Settings{2, 128, 7, true}));
            EXPECT_EQ(with(Settings{2, 32, 1, false}), with(Settings{2, 32, 8, false}));
            // The two extremes of banding for 1000 rows: one row per band makes 1000 bands, and
            // 1000 rows per band makes a single one.
            for (const Settings& s : {Settings{1, 1, 4, false}, Settings{9, 1000, 3, true}}) {
                EXPECT_EQ(ImageCodecs::decodePng(with(s), "s", {}).rgba, src.rgba);
            }
        }
    }
}

// A picture changed from a row down, encoded after the original's kept bands, is byte for byte
// its fresh encode: at band edges and between them, with no change, a change at the top, one
// that makes the lower rows translucent, and bands kept with other settings.
void encodeAfterAChangeIsTheFreshEncode(int isal) {
    using Settings = platform::PngFastEncoder::Settings;
    Settings settings{3, 32, 3, false};
    settings.isalLevel = isal;
    const platform::PngFastEncoder encoder(settings);
    const Image original = testPicture(97, 300, false);
    platform::PngFastEncoder::Bands kept;
    const Bytes first = encoder.encode(original, &kept);
    // 300 rows in bands of 32 make nine full bands and a tenth holding the 12 rows from 288 to
    // 299.
    ASSERT_EQ(kept.bands.size(), 10u);
    struct Case {
        int changedFrom;
        bool translucent;
        Settings keptWith;
    };
    // Rows 31, 32 and 33 surround the edge between the first two bands, 299 is the last row, and
    // 300 equals the height, so nothing changes. The last case keeps bands of 64 rows, which do
    // not fit this encoder's 32.
    for (const Case c :
         {Case{0, false, settings}, Case{1, false, settings}, Case{31, false, settings},
          Case{32, false, settings}, Case{33, false, settings}, Case{250, false, settings},
          Case{299, false, settings}, Case{300, false, settings}, Case{200, true, settings},
          Case{200, false, Settings{3, 64, 3, false}}}) {
        SCOPED_TRACE(c.changedFrom);
        Image changed = original;
        for (int y = c.changedFrom; y < changed.height; ++y)
            for (int x = 0; x < changed.width; x += 3) {
                // 255 - v never equals v for a whole number, so each touched pixel really changes,
                // even 127, which becomes 128.
                changed.at(x, y)[0] = static_cast<std::uint8_t>(255 - changed.at(x, y)[0]);
                if (c.translucent)
                    changed.at(x, y)[3] = 128;
            }
        // Each case gets its own copy, so bands encoded with other settings do not carry over into
        // the next case.
        platform::PngFastEncoder::Bands earlier = kept;
        if (!(c.keptWith == settings))
            platform::PngFastEncoder(c.keptWith).encode(original, &earlier);
        const Bytes after = encoder.encodeAfter(changed, earlier, c.changedFrom);
        EXPECT_EQ(after, encoder.encode(changed));
        EXPECT_EQ(ImageCodecs::decodePng(after, "after", {}).rgba, changed.rgba);
    }
    EXPECT_EQ(encoder.encodeAfter(original, kept, 300), first);
}

TEST(PngFastEncoder, AnEncodeAfterAChangeFromARowDownIsTheFreshEncode) {
    for (const int isal : bandDeflaters()) {
        SCOPED_TRACE("ISA-L level " + std::to_string(isal));
        encodeAfterAChangeIsTheFreshEncode(isal);
    }
}

// The bands that end above the changed row are taken as kept, not deflated again: a kept band
// altered on purpose shows up in the output exactly when it lies above that row.
TEST(PngFastEncoder, OnlyTheBandsFromTheChangedRowDownAreDeflatedAgain) {
    const platform::PngFastEncoder encoder(platform::PngFastEncoder::Settings{3, 32, 2, false});
    const Image picture = testPicture(64, 128, false);
    platform::PngFastEncoder::Bands kept;
    const Bytes fresh = encoder.encode(picture, &kept);
    kept.bands[1].deflated.push_back(0); // band 1: rows 32 to 63
    // Row 63 is the last row of band 1, so that band is deflated anew and the extra byte
    // disappears. With row 64 the change starts in band 2, and the altered band 1 is written out
    // as it is.
    EXPECT_EQ(encoder.encodeAfter(picture, kept, 63), fresh) << "band 1 holds a changed row";
    EXPECT_NE(encoder.encodeAfter(picture, kept, 64), fresh) << "band 1 lies above the change";
}

TEST(PngFastEncoder, RefusesInconsistentPictures) {
    Image broken(4, 4);
    // A 4 x 4 picture needs 64 bytes of pixels, so 10 contradict its declared size.
    broken.rgba.resize(10);
    ImageCodecs codecs;
    EXPECT_THROW(codecs.encodePng(broken, PngEffort::Fast), ServiceError);
    EXPECT_THROW(codecs.encodePng(Image{}, PngEffort::Default), ServiceError);
}

// ---- Hostile and damaged PNGs -------------------------------------------------------------------

TEST(PngLimits, HugeDeclaredSizeIsRefusedBeforeThePictureIsAllocated) {
    const Bytes small = ImageCodecs().encodePng(testPicture(16, 16, false));
    struct Case {
        std::uint32_t w, h;
        DecodeLimits limits;
        std::string mention;
    };
    // 8193 is one past the side limit, and 0x7FFFFFFF is the largest size PNG permits. 8000 x 8000
    // passes the side limit but has 64 million pixels, so the limit on the total has to catch it.
    const std::vector<Case> cases = {
        {100000, 100000, {}, "8192 pixels a side"},
        {8193, 1, {}, "8192 pixels a side"},
        {1, 0x7FFFFFFFu, {}, "8192 pixels a side"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, {}, "pixels a side"},
        {8000, 8000, DecodeLimits{8192, 1000000, 1u << 20}, "1000000 pixels in all"},
    };
    for (const Case& c : cases) {
        const Bytes hostile = withDeclaredSize(small, c.w, c.h);
        // Armed after the hostile file is built, so only allocations made while decoding and
        // checking the error are counted.
        AllocationProbe probe;
        expectThrowsMentioning([&] { ImageCodecs().decode(hostile, "hostile.png", c.limits); },
                               {"hostile.png", c.mention});
        // An 8000 x 8000 picture would take 256,000,000 bytes, far above this bound of one
        // mebibyte, so allocating it before the refusal would show.
        EXPECT_LT(probe.largest(), 1u << 20) << c.w << "x" << c.h;
    }
}

TEST(PngLimits, DamagedFilesFailWithTheSourceNamed) {
    const Bytes good = ImageCodecs().encodePng(testPicture(64, 64, true), PngEffort::Default);
    std::vector<std::pair<std::string, Bytes>> cases;
    cases.emplace_back("empty", Bytes{});
    cases.emplace_back("signature only", Bytes(good.begin(), good.begin() + 8));
    // Twenty bytes hold the signature, IHDR's length and type, and the width; the height is
    // already missing.
    cases.emplace_back("truncated in the header", Bytes(good.begin(), good.begin() + 20));
    cases.emplace_back("truncated in the pixels",
                       Bytes(good.begin(), good.begin() + good.size() / 2));
    // The closing IEND chunk takes 12 bytes; the other 6 are the CRC of the chunk before it and
    // the last two bytes of that chunk's data.
    cases.emplace_back("truncated before the checksum", Bytes(good.begin(), good.end() - 18));
    {
        Bytes b = good;
        b[findChunk(b, "IDAT") + 20] ^= 0x55; // pixel data changed, CRC left as it was
        cases.emplace_back("bad IDAT CRC", b);
    }
    {
        Bytes b = good;
        // IHDR has 13 data bytes after its 8 bytes of length and type, so this is the first byte
        // of its CRC.
        b[findChunk(b, "IHDR") + 8 + 13] ^= 0x01; // IHDR's CRC
        cases.emplace_back("bad IHDR CRC", b);
    }
    {
        Bytes b = good;
        const std::size_t idat = findChunk(b, "IDAT");
        putBe32(b.data() + idat, 0x7FFFFFF0u); // chunk claims two gigabytes
        cases.emplace_back("oversized chunk length", b);
    }
    {
        Bytes b = good;
        const std::size_t idat = findChunk(b, "IDAT");
        // The first data byte should be a zlib header whose low four bits are 8 for deflate; 0xAB
        // has 11 there. Renewing the CRC afterwards lets the data get past the checksum and fail
        // in decompression.
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(idat + 8),
                  b.begin() + static_cast<std::ptrdiff_t>(idat + 8 + be32(b.data() + idat)), 0xAB);
        fixCrc(b, idat); // valid chunk, garbage deflate stream
        cases.emplace_back("garbage compressed data", b);
    }
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.first);
        const Bytes& bytes = entry.second;
        expectThrowsMentioning([&] { ImageCodecs().decode(bytes, "banner.png"); }, {"banner.png"});
    }
}

TEST(PngLimits, InputLargerThanTheLimitIsRefused) {
    const Bytes png = ImageCodecs().encodePng(testPicture(64, 64, true));
    expectThrowsMentioning(
        [&] {
            // 64 x 64 is 4096 pixels, well within the first two limits, so only the 100-byte limit
            // on the input can refuse this file.
            ImageCodecs().decode(png, "big.png", DecodeLimits{8192, 1 << 20, 100});
        },
        {"big.png", "exceeds the limit"});
}

TEST(ImageCodecsDecode, UnknownContentIsNamedInTheError) {
    const std::string text = "<html>Not found</html>";
    const Bytes bytes(text.begin(), text.end());
    expectThrowsMentioning([&] { ImageCodecs().decode(bytes, "http://x/banner.png"); },
                           {"http://x/banner.png", "neither a PNG nor a JPEG"});
    // Probing unknown content reports no size instead of throwing, unlike decode.
    EXPECT_EQ(ImageCodecs().probeSize(bytes), std::nullopt);
}

// ---- JPEG ---------------------------------------------------------------------------------------

TEST(JpegDecode, BaselineProgressiveAndGreyDecodeCloseToTheSource) {
    // Smooth ramps suit a lossy format, and the largest values, 95 * 2 = 190 and 63 * 3 = 189, do
    // not wrap around.
    Image src(96, 64);
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            std::uint8_t* p = src.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 2);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = 128;
            p[3] = 255;
        }
    }
    ImageCodecs codecs;
    for (bool progressive : {false, true}) {
        const Bytes jpg = encodeJpeg(src, 95, progressive, false);
        EXPECT_EQ(codecs.probeSize(jpg), std::make_pair(96, 64));
        const Image back = codecs.decode(jpg, "photo.jpg");
        ASSERT_EQ(back.width, 96);
        ASSERT_EQ(back.height, 64);
        // Alpha is left out of the tolerance because JPEG carries none; the loop below requires it
        // to be exactly 255.
        EXPECT_LE(maxChannelDifference(src, back, true), 12) << "progressive " << progressive;
        for (std::size_t i = 3; i < back.rgba.size(); i += 4) {
            ASSERT_EQ(back.rgba[i], 255);
        }
    }
    const Image grey = codecs.decode(encodeJpeg(src, 90, false, true), "grey.jpg");
    // The source pixel here is 10, 15, 128, so equal channels show that the colour was really
    // dropped.
    EXPECT_EQ(grey.at(5, 5)[0], grey.at(5, 5)[1]);
    EXPECT_EQ(grey.at(5, 5)[1], grey.at(5, 5)[2]);
}

// An Exif block with one directory entry (tag, type, count, value) in either byte order.
Bytes exifBlock(bool bigEndian, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                std::uint16_t value) {
    Bytes b{'E', 'x', 'i', 'f', 0, 0};
    const auto put16 = [&](std::uint16_t v) {
        bigEndian ? b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)})
                  : b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    // The two halves are swapped as well as the bytes within them: 8 becomes 0, 0, 0, 8 in
    // big-endian order and 8, 0, 0, 0 in little-endian order.
    const auto put32 = [&](std::uint32_t v) {
        put16(bigEndian ? std::uint16_t(v >> 16) : std::uint16_t(v));
        put16(bigEndian ? std::uint16_t(v) : std::uint16_t(v >> 16));
    };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    // Offsets count from the byte-order mark, not from the start of the block; the directory
    // follows the 8-byte header directly.
    put32(8);
    put16(1);
    put16(tag);
    put16(type);
    put32(count);
    // A 16-bit value sits at the front of its 4-byte field in either byte order, so the padding
    // comes after it.
    put16(value);
    put16(0);
    put32(0);
    return b;
}

// A camera's orientation turns the picture upright: each corner of a picture of four coloured
// quarters lands where the orientation says, and the probed size is the upright one; blocks that
// are damaged, of another kind or out of range leave it as stored.
TEST(JpegDecode, ExifOrientationShowsThePictureUpright) {
    // Stored: red top-left, green top-right, blue bottom-left, white bottom-right.
    enum Colour { R, G, B, W };
    const std::uint8_t rgb[4][3] = {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}, {230, 230, 230}};
    Image src(64, 32);
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            // Numbers the quarters 0 to 3 in the order of the enum. Their edges at x = 32 and y =
            // 16 fall on multiples of 16, so no 16 x 16 JPEG block mixes two colours.
            const int q = (y >= 16 ? 2 : 0) + (x >= 32 ? 1 : 0);
            std::copy(rgb[q], rgb[q] + 3, src.at(x, y));
            src.at(x, y)[3] = 255;
        }
    }
    struct Case {
        Bytes exif;
        std::array<Colour, 4> corners; // shown top-left, top-right, bottom-left, bottom-right
        bool sideways = false;         // shown 32 x 64
    };
    const auto orientation = [](int o, bool big = true) {
        return exifBlock(big, 0x0112, 3, 1, static_cast<std::uint16_t>(o));
    };
    Bytes truncated = orientation(6);
    // Six bytes of prefix, 8 of header, 2 of entry count and 4 of tag and type make 20, so the
    // entry breaks off before its count and value.
    truncated.resize(20);
    // Orientation 6 turns the stored picture a quarter clockwise: the stored bottom-left, blue,
    // moves to the top-left and red moves to the top-right, giving B, R, W, G. Valid values run
    // from 1 to 8, so 0 and 9 leave the picture as stored.
    const std::vector<Case> cases{
        {orientation(1), {R, G, B, W}},
        {orientation(2), {G, R, W, B}},
        {orientation(3), {W, B, G, R}},
        {orientation(4, false), {B, W, R, G}},
        {orientation(5), {R, B, G, W}, true},
        {orientation(6), {B, R, W, G}, true},
        {orientation(6, false), {B, R, W, G}, true},
        {orientation(7), {W, G, B, R}, true},
        {orientation(8), {G, W, R, B}, true},
        {orientation(9), {R, G, B, W}},
        {orientation(0), {R, G, B, W}},
        {exifBlock(true, 0x0112, 4, 1, 6), {R, G, B, W}}, // not a short
        {exifBlock(true, 0x0110, 3, 1, 6), {R, G, B, W}}, // another tag
        {truncated, {R, G, B, W}},
        {Bytes{'h', 't', 't', 'p', ':', '/', '/', 0, 6, 6, 6, 6, 6, 6, 6, 6}, {R, G, B, W}},
    };
    ImageCodecs codecs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const Case& c = cases[i];
        // Odd cases are encoded progressively, so both kinds of stream pass through the
        // orientation handling.
        const Bytes jpg = encodeJpeg(src, 95, i % 2 == 1, false, c.exif);
        const Image shown = codecs.decode(jpg, "turned.jpg");
        ASSERT_EQ(shown.width, c.sideways ? 32 : 64);
        ASSERT_EQ(shown.height, c.sideways ? 64 : 32);
        EXPECT_EQ(codecs.probeSize(jpg), std::make_pair(shown.width, shown.height));
        // Samples lie four pixels in from each edge, well inside a quarter, where compression
        // barely shifts the colour.
        const int right = shown.width - 5, bottom = shown.height - 5;
        const std::array<const std::uint8_t*, 4> at{shown.at(4, 4), shown.at(right, 4),
                                                    shown.at(4, bottom), shown.at(right, bottom)};
        for (int k = 0; k < 4; ++k) {
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_NEAR(at[k][ch], rgb[c.corners[k]][ch], 24) << "corner " << k;
            }
        }
    }
}

TEST(JpegDecode, HostileAndDamagedStreamsFail) {
    Image src = testPicture(64, 48, false);
    const Bytes good = encodeJpeg(src, 80, false, false);
    // The frame header (SOF0) holds the declared size.
    std::size_t sof = 0;
    // Skips the two-byte start marker and looks for the baseline frame header. The bound keeps the
    // size fields, up to sof + 8, inside the buffer.
    for (std::size_t i = 2; i + 9 < good.size(); ++i) {
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    }
    ASSERT_NE(sof, 0u);
    // After the two marker bytes come a 2-byte length and one precision byte, so the height is at
    // offset 5 and the width at 7, high byte first: 65000 is written as 0xFD, 0xE8.
    auto declared = [&](unsigned w, unsigned h) {
        Bytes b = good;
        b[sof + 5] = static_cast<std::uint8_t>(h >> 8);
        b[sof + 6] = static_cast<std::uint8_t>(h);
        b[sof + 7] = static_cast<std::uint8_t>(w >> 8);
        b[sof + 8] = static_cast<std::uint8_t>(w);
        return b;
    };
    struct Case {
        std::string name;
        Bytes bytes;
        std::string mention;
    };
    // Cases that mention just "jpg" ask for no particular wording beyond the source name, while
    // the others pin down the reason.
    const std::vector<Case> cases = {
        {"huge declared size", declared(65000, 65000), "8192 pixels a side"},
        {"zero width", declared(0, 48), "jpg"},
        {"truncated",
         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 3)),
         "ends before"},
        {"header only", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(sof)),
         "jpg"},
        {"signature only", Bytes{0xFF, 0xD8, 0xFF}, "jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllocationProbe probe;
        expectThrowsMentioning([&] { ImageCodecs().decode(c.bytes, "cover.jpg"); },
                               {"cover.jpg", c.mention});
        EXPECT_LT(probe.largest(), 1u << 20);
    }
}

TEST(JpegDecode, CorruptedEntropyDataNeverCrashes) {
    const Bytes good = encodeJpeg(testPicture(64, 48, false), 80, true, false);
    // Starts a third of the way in, past the leading headers, and stops before the two-byte end
    // marker. Either outcome is accepted, a full-sized picture or a ServiceError; another
    // exception type would fail the test.
    for (std::size_t pos = good.size() / 3; pos < good.size() - 2; pos += 37) {
        Bytes b = good;
        b[pos] ^= 0xA5;
        try {
            const Image img = ImageCodecs().decode(b, "mangled.jpg");
            EXPECT_EQ(img.rgba.size(), 64u * 48u * 4u);
        } catch (const ServiceError&) {
        }
    }
}

// ---- Resize -------------------------------------------------------------------------------------

TEST(ImageResize, CornersAreExactAndSameSizeIsIdentity) {
    const Image src = testPicture(37, 21, true);
    // Covers the unchanged size, enlarging one side a lot, shrinking both, and a height of 1,
    // where there is no separate bottom row to compare with the source's last row.
    for (auto [w, h] : {std::pair{37, 21}, std::pair{1080, 200}, std::pair{5, 3}, std::pair{2, 2},
                        std::pair{200, 1}}) {
        const Image out = platform::ImageResize::bilinear(src, w, h);
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        auto same = [&](int sx, int sy, int dx, int dy) {
            return std::equal(src.at(sx, sy), src.at(sx, sy) + 4, out.at(dx, dy));
        };
        EXPECT_TRUE(same(0, 0, 0, 0)) << w << "x" << h;
        EXPECT_TRUE(same(36, 0, w - 1, 0)) << w << "x" << h;
        if (h > 1) {
            EXPECT_TRUE(same(0, 20, 0, h - 1)) << w << "x" << h;
            EXPECT_TRUE(same(36, 20, w - 1, h - 1)) << w << "x" << h;
        }
    }
    EXPECT_EQ(platform::ImageResize::bilinear(src, 37, 21).rgba, src.rgba);
}

TEST(ImageResize, InterpolatesBetweenNeighbours) {
    Image src(2, 1);
    src.rgba = {0, 100, 200, 255, 100, 200, 0, 255};
    // Five pixels span the two source pixels from end to end, so they sit at 0, 0.25, 0.5, 0.75
    // and 1: red goes 0, 25, 50, 75, 100 while blue falls from 200 to 0 in steps of 50.
    const Image out = platform::ImageResize::bilinear(src, 5, 1);
    const std::vector<std::uint8_t> expected = {0,   100, 200, 255, 25, 125, 150, 255, 50, 150,
                                                100, 255, 75,  175, 50, 255, 100, 200, 0,  255};
    EXPECT_EQ(out.rgba, expected);
    EXPECT_THROW(platform::ImageResize::bilinear(src, 0, 4), ServiceError);
    EXPECT_THROW(platform::ImageResize::bilinear(Image{}, 4, 4), ServiceError);
}

} // namespace
