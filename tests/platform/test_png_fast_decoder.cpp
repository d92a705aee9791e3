/*
 * Checks the quick PNG decoder against libspng: for a file it takes, the pixels must be identical,
 * and for a file it declines, ImageCodecs must still give what libspng gives. Test files come from
 * libspng's encoder, from the project's own encoders, from built art on disk, or from a small
 * writer that assembles chunks by hand so that one part can be wrong while the rest stays valid.
 * An empty result from the quick decoder means that it leaves the file alone, so many tests first
 * assert whether it took the file and then compare the outcome of the full path. The row filters
 * are also tested directly, against a plain reference version and against one row worked out by
 * hand.
 */
#include "platform/ImageCodecs.h"
#include "platform/PngFastDecoder.h"
#include "platform/PngFastEncoder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <spng.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using engine::DecodeLimits;
using engine::Image;
using engine::ServiceError;
using platform::ImageCodecs;
using platform::PngFastDecoder;
using Bytes = std::vector<std::uint8_t>;

// ---- Making PNGs --------------------------------------------------------------------------------

int channelsOf(int colorType) {
    // Samples per pixel for the PNG colour types: grey and palette 1, grey with alpha 2, RGB 3.
    // Other values, normally 6 for RGBA, give 4.
    return colorType == 0 || colorType == 3 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : 4;
}

// Samples in the file's own layout with smooth runs, edges and noise, so every filter has work.
Bytes samples(int width, int height, int colorType, int paletteEntries, std::uint32_t seed) {
    std::mt19937 random(seed);
    const int channels = channelsOf(colorType);
    Bytes out(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                auto& s = out[(static_cast<std::size_t>(y) * width + x) * channels + c];
                const int noise = static_cast<int>(random() % 7);
                // Neighbouring values differ by small steps, which suits the predicting filters,
                // and the wrap at 256 adds sharp edges. With at most four channels, 5 - c stays
                // positive, so the remainder is never negative.
                const int value = (x * (3 + c) + y * (5 - c) + noise) % 256;
                // Palette indices are kept below the number of entries. `paletteEntries` is not
                // read for other colour types, so callers may pass 0 there. The pixels set to 0
                // are 0 in all channels, for example x 0 to 3 in row 0, and so match the all-zero
                // transparent colour that encodeWithLibspng() writes.
                s = static_cast<std::uint8_t>(colorType == 3         ? value % paletteEntries
                                              : (x / 4 + y) % 9 == 0 ? 0 // some exact keys
                                                                     : value);
            }
        }
    }
    return out;
}

// Lets unique_ptr release the C context, also when an exception leaves the function early.
struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// What the encoder is asked for. The defaults describe a 16 x 16 RGBA picture with 8 bits per
// sample, so a test sets only what it varies. The sample data must be laid out to match.
struct Encoding {
    int colorType = 6;
    int width = 16;
    int height = 16;
    int filterChoice = SPNG_FILTER_CHOICE_ALL;
    bool transparency = false; // tRNS
    bool background = false;   // bKGD
    int bitDepth = 8;
    bool interlaced = false;
    int paletteEntries = 200;
};

// libspng's encoder, with the settings given.
Bytes encodeWithLibspng(const Encoding& e, const Bytes& data) {
    std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    // Has to be set before encoding, or there is no memory buffer to fetch at the end.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, e.filterChoice);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(e.width);
    ihdr.height = static_cast<std::uint32_t>(e.height);
    ihdr.bit_depth = static_cast<std::uint8_t>(e.bitDepth);
    ihdr.color_type = static_cast<std::uint8_t>(e.colorType);
    ihdr.interlace_method = e.interlaced ? 1 : 0;
    EXPECT_EQ(spng_set_ihdr(ctx.get(), &ihdr), 0);
    // Colour type 3 is invalid without a palette. The products are cut to a byte, so entry 40 has
    // red 280 - 256 = 24.
    if (e.colorType == 3) {
        spng_plte plte{};
        plte.n_entries = static_cast<std::uint32_t>(e.paletteEntries);
        for (int i = 0; i < e.paletteEntries; ++i) {
            plte.entries[i] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 13), 0};
        }
        EXPECT_EQ(spng_set_plte(ctx.get(), &plte), 0);
    }
    if (e.transparency) {
        spng_trns trns{};
        trns.gray = 0;
        trns.red = trns.green = trns.blue = 0;
        // Only the first 40 entries, or fewer in a smaller palette, get an alpha of their own,
        // from 0 up to 39 * 6 = 234. Entries past the list count as opaque, so both kinds occur in
        // one picture. The grey and RGB fields set above matter for the other colour types.
        trns.n_type3_entries = static_cast<std::uint32_t>(std::min(e.paletteEntries, 40));
        for (std::uint32_t i = 0; i < trns.n_type3_entries; ++i) {
            trns.type3_alpha[i] = static_cast<std::uint8_t>(i * 6);
        }
        EXPECT_EQ(spng_set_trns(ctx.get(), &trns), 0);
    }
    if (e.background) {
        spng_bkgd bkgd{};
        bkgd.gray = bkgd.red = bkgd.green = bkgd.blue = 200;
        // Must be an existing palette entry. The background is only a hint for viewers, and the
        // tests expect that the quick path accepts files carrying it.
        bkgd.plte_index = 1;
        EXPECT_EQ(spng_set_bkgd(ctx.get(), &bkgd), 0);
    }
    Bytes copy = data; // libspng's encoder takes a non-const buffer
    // SPNG_FMT_PNG says that the data already has the file's own layout, so nothing is converted.
    // FINALIZE writes the end chunk, without which the file would be incomplete.
    EXPECT_EQ(
        spng_encode_image(ctx.get(), copy.data(), copy.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
        0);
    std::size_t length = 0;
    int err = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &err);
    EXPECT_EQ(err, 0);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    Bytes out(p, p + length);
    // libspng hands the buffer over to the caller, who has to release it with free(), so it is
    // copied into a vector first.
    std::free(buffer);
    return out;
}

// Appends the most significant byte first, as PNG stores its integers: 259 becomes 0, 0, 1, 3.
void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// The length field counts the body only, while the checksum covers the type and the body. That is
// why the two are joined in one buffer before the CRC is taken. `type` must have at least four
// characters.
void appendChunk(Bytes& png, const char* type, const Bytes& body) {
    put32(png, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put32(png,
          static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<unsigned>(typed.size()))));
}

Bytes deflated(const Bytes& raw) {
    // compress2 needs room for the worst case and then puts the real length into `size`, to which
    // the vector is cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

// A PNG put together by hand, so that single parts of it can be damaged.
struct HandMade {
    // The constructor builds the rows for this size. Changing width, height or colour type later
    // alters only the header, so a test must replace `rows` as well unless the mismatch is what it
    // wants.
    std::uint32_t width = 9;
    std::uint32_t height = 7;
    int colorType = 6;
    Bytes rows; // filtered rows, filter byte first; by default filter None over samples
    // The type names are plain pointers that are not owned, so they have to be string literals or
    // outlive this object.
    std::vector<std::pair<const char*, Bytes>> beforeData;
    // Must not be 0, as the stream length is divided by it.
    std::size_t idatPieces = 2;

    HandMade() {
        const Bytes s = samples(static_cast<int>(width), static_cast<int>(height), 6, 0, 5);
        const std::size_t stride = width * 4;
        for (std::uint32_t y = 0; y < height; ++y) {
            // The seven rows carry the types 0, 1, 2, 3, 4, 0, 1. The samples after them are not
            // filtered first; they simply serve as filtered data, which is valid because the
            // filters work modulo 256. A row takes 1 + 9 * 4 = 37 bytes, 259 in total.
            rows.push_back(static_cast<std::uint8_t>(y % 5)); // every filter type
            rows.insert(rows.end(), s.begin() + static_cast<std::ptrdiff_t>(y * stride),
                        s.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
        }
    }

    Bytes ihdr() const {
        Bytes body;
        put32(body, width);
        put32(body, height);
        // Bit depth 8 and the colour type, then 0 for compression, filter method and interlacing.
        // With the two sizes this makes the 13 bytes that a PNG header must have.
        body.insert(body.end(), {8, static_cast<std::uint8_t>(colorType), 0, 0, 0});
        return body;
    }

    Bytes build(const Bytes& stream) const {
        Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        appendChunk(png, "IHDR", ihdr());
        for (const auto& [type, body] : beforeData) {
            appendChunk(png, type, body);
        }
        // Adding 1 rounds up, so no leftover bytes need a further chunk: 100 bytes in two pieces
        // give 51 and 49. Splitting the stream makes the decoder join the data of several IDAT
        // chunks.
        const std::size_t piece = stream.size() / idatPieces + 1;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            const std::size_t n = std::min(piece, stream.size() - at);
            appendChunk(png, "IDAT",
                        Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                              stream.begin() + static_cast<std::ptrdiff_t>(at + n)));
        }
        appendChunk(png, "IEND", {});
        return png;
    }
    // The normal case, with the rows properly compressed. The overload above takes a ready-made
    // stream so that a test can damage the compressed data while the chunk checksums stay correct.
    Bytes build() const { return build(deflated(rows)); }
};

// ---- Checks -------------------------------------------------------------------------------------

struct Outcome {
    // Holds either the picture or the error text, so that refusals can be compared as values.
    std::optional<Image> image;
    std::string error;
};

// The reference result, with libspng used directly. Only ServiceError counts as a refusal; another
// exception passes through and fails the test.
Outcome withLibspng(const Bytes& png, const DecodeLimits& limits = {}) {
    Outcome out;
    try {
        out.image = ImageCodecs::decodePngWithLibspng(png, "sample.png", limits);
    } catch (const ServiceError& e) {
        out.error = e.what();
    }
    return out;
}

// The same call through the entry point that chooses between the quick path and libspng. The
// source name is the same as in withLibspng(), so the error texts can be compared exactly.
Outcome withCodecs(const Bytes& png, const DecodeLimits& limits = {}) {
    Outcome out;
    try {
        out.image = ImageCodecs::decodePng(png, "sample.png", limits);
    } catch (const ServiceError& e) {
        out.error = e.what();
    }
    return out;
}

void expectSamePicture(const Image& a, const Image& b) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Needed before std::mismatch, which takes its length from the first range and would read past
    // a shorter second one.
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    const auto mismatch = std::mismatch(a.rgba.begin(), a.rgba.end(), b.rgba.begin());
    EXPECT_TRUE(mismatch.first == a.rgba.end())
        << "first differing byte at " << (mismatch.first - a.rgba.begin());
}

// The quick path takes the file, and gives exactly what libspng gives.
void expectQuickAndIdentical(const Bytes& png) {
    const auto quick = PngFastDecoder::decode(png, {});
    // An empty result here means that the file was left to libspng. Going through ImageCodecs
    // would hide that, as the pixels would still be right.
    ASSERT_TRUE(quick.has_value());
    const Outcome reference = withLibspng(png);
    ASSERT_TRUE(reference.image.has_value()) << reference.error;
    expectSamePicture(*quick, *reference.image);
}

// ---- Identical pixels ---------------------------------------------------------------------------

struct EncodingCase {
    const char* name;
    Encoding encoding;
};

// GoogleTest finds this by argument type and prints the case's name in its messages in place of
// the raw bytes of the struct.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class QuickPathMatchesLibspng : public testing::TestWithParam<EncodingCase> {};

TEST_P(QuickPathMatchesLibspng, SamePixels) {
    const Encoding& e = GetParam().encoding;
    const Bytes data = samples(e.width, e.height, e.colorType, e.paletteEntries, 11);
    expectQuickAndIdentical(encodeWithLibspng(e, data));
}

std::vector<EncodingCase> encodingCases() {
    struct Filter {
        const char* name;
        int choice;
    };
    const Filter filters[] = {
        {"None", SPNG_FILTER_CHOICE_NONE},   {"Sub", SPNG_FILTER_CHOICE_SUB},
        {"Up", SPNG_FILTER_CHOICE_UP},       {"Average", SPNG_FILTER_CHOICE_AVG},
        {"Paeth", SPNG_FILTER_CHOICE_PAETH}, {"Adaptive", SPNG_FILTER_CHOICE_ALL}};
    struct Kind {
        const char* name;
        int colorType;
        bool transparency;
        bool background;
    };
    const Kind kinds[] = {{"Grey", 0, false, false},     {"GreyKeyed", 0, true, true},
                          {"GreyAlpha", 4, false, true}, {"Rgb", 2, false, false},
                          {"RgbKeyed", 2, true, true},   {"Rgba", 6, false, true},
                          {"Palette", 3, false, false},  {"PaletteAlpha", 3, true, true}};
    struct Size {
        const char* name;
        int width;
        int height;
    };
    // From a single pixel, with no left neighbour, to rows long enough for block-wise code, with
    // odd widths that leave a rest at the end.
    const Size sizes[] = {{"1x1", 1, 1}, {"5x3", 5, 3}, {"37x29", 37, 29}, {"130x9", 130, 9}};
    static std::vector<std::string> names; // the table outlives the instantiation
    std::vector<EncodingCase> cases;
    // The cases point into these strings. If the vector grew and moved them, pointers to short
    // names stored inside the string objects would dangle, so room for all 6 * 8 * 4 = 192 names
    // is reserved first.
    names.reserve(std::size(filters) * std::size(kinds) * std::size(sizes));
    for (const auto& k : kinds) {
        for (const auto& f : filters) {
            for (const auto& s : sizes) {
                names.push_back(std::string(k.name) + f.name + "_" + s.name);
                Encoding e;
                e.colorType = k.colorType;
                e.transparency = k.transparency;
                e.background = k.background;
                e.filterChoice = f.choice;
                e.width = s.width;
                e.height = s.height;
                cases.push_back({names.back().c_str(), e});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Encodings, QuickPathMatchesLibspng, testing::ValuesIn(encodingCases()),
                         [](const testing::TestParamInfo<EncodingCase>& test) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, which names such as GreyKeyedPaeth_5x3 are.
                             return std::string(test.param.name);
                         });

Image picture(int width, int height, bool opaque, std::uint32_t seed) {
    const Bytes s = samples(width, height, 6, 0, seed);
    Image image(width, height);
    std::copy(s.begin(), s.end(), image.rgba.begin());
    if (opaque) {
        // Every fourth byte, starting at 3, is an alpha value.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
            image.rgba[i] = 255;
        }
    }
    return image;
}

TEST(PngFastDecoder, TheProjectsOwnEncodersAreDecodedExactly) {
    struct Case {
        int width;
        int height;
        bool opaque;
        platform::PngFastEncoder::Settings settings;
    };
    const Case cases[] = {
        {64, 300, false, {}},
        {64, 300, true, {}}, // opaque pictures are written as RGB
        {33, 20, false, {3, 7, 2, true}},
        {33, 20, true, {1, 4, 1, true}},
        {1, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Image source = picture(c.width, c.height, c.opaque, 3);
        // Each picture goes through both encoders, since they may choose different filters and
        // block layouts.
        for (const Bytes& png : {platform::PngFastEncoder(c.settings).encode(source),
                                 ImageCodecs::encodePngDefault(source)}) {
            expectQuickAndIdentical(png);
            // PNG is lossless, so the result must equal the picture that went in. Comparing with
            // libspng alone would not notice a mistake in the encoder.
            expectSamePicture(ImageCodecs::decodePng(png, "own.png", {}), source);
        }
    }
}

TEST(PngFastDecoder, TheBuiltArtIsDecodedExactly) {
    const std::filesystem::path root = DRESSUP_ASSET_DIR;
    std::error_code ec;
    // The art is a product of the build and may be absent. The test is then skipped, so that a
    // checkout without it does not fail.
    if (!std::filesystem::is_directory(root, ec)) {
        GTEST_SKIP() << "no built art under " << root;
    }
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
        if (entry.path().extension() != ".png" || count >= 80) {
            continue; // a sample of the art keeps the test short under the sanitizers
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expectQuickAndIdentical(png);
        ++count;
    }
    if (count == 0) {
        GTEST_SKIP() << "no PNG under " << root;
    }
}

// ---- Row filters --------------------------------------------------------------------------------

TEST(PngFastDecoder, RowFiltersMatchTheReferenceAlsoInPlace) {
    std::mt19937 random(7);
    for (int bpp = 1; bpp <= 4; ++bpp) {
        // Counts below, at and just above 16, to reach both the block-wise part of a filter and
        // what is left over after it.
        for (const std::size_t pixels : {1u, 2u, 5u, 16u, 17u, 333u}) {
            const std::size_t count = pixels * static_cast<std::size_t>(bpp);
            Bytes in(count), prev(count);
            for (auto& b : in) {
                b = static_cast<std::uint8_t>(random());
            }
            for (auto& b : prev) {
                b = static_cast<std::uint8_t>(random());
            }
            for (int filter = 0; filter <= 4; ++filter) {
                SCOPED_TRACE("bpp " + std::to_string(bpp) + ", " + std::to_string(count) +
                             " bytes, filter " + std::to_string(filter));
                Bytes expected(count), got(count);
                ASSERT_TRUE(PngFastDecoder::unfilterRowReference(
                    filter, bpp, in.data(), prev.data(), expected.data(), count));
                ASSERT_TRUE(PngFastDecoder::unfilterRow(filter, bpp, in.data(), prev.data(),
                                                        got.data(), count));
                EXPECT_EQ(got, expected);
                // Here the output overlaps the input and runs ahead of it in memory. A filter that
                // stored more bytes than it had already loaded would overwrite input it still
                // needs, most readily with the gap of 1.
                for (const std::size_t gap : {1u, 3u, 40u}) { // output `gap` bytes before input
                    Bytes buffer(count + gap);
                    std::copy(in.begin(), in.end(), buffer.begin() + static_cast<long>(gap));
                    ASSERT_TRUE(PngFastDecoder::unfilterRow(filter, bpp, buffer.data() + gap,
                                                            prev.data(), buffer.data(), count));
                    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(count)),
                              expected)
                        << "in place, gap " << gap;
                }
            }
            // PNG defines the filter types 0 to 4, so 5 is the first invalid one. Both versions
            // have to report it through their return value.
            Bytes out(count);
            EXPECT_FALSE(
                PngFastDecoder::unfilterRow(5, bpp, in.data(), prev.data(), out.data(), count));
            EXPECT_FALSE(PngFastDecoder::unfilterRowReference(5, bpp, in.data(), prev.data(),
                                                              out.data(), count));
        }
    }
}

// A known row worked by hand: Paeth predicts with whichever of a (left), b (above) and c (above
// left) is nearest to a + b - c, preferring a, then b, on ties.
TEST(PngFastDecoder, PaethPicksTheNearestNeighbour) {
    // In the second pixel a + b - c is 11, 20, 36, 36. The distances to a, b, c are 0, 1, 1; 2, 2,
    // 0; 3, 3, 6; and 8, 4, 4, so the predictions are 11, 20, 33 and 32. Adding the input 5, 6, 7,
    // 8 gives 16, 26, 40, 40.
    const Bytes prev = {10, 20, 30, 40, 10, 18, 33, 32};
    const Bytes in = {1, 2, 3, 4, 5, 6, 7, 8};
    // First pixel: a = c = 0, so b. Second: a = 11,22,33,44 and c = 10,20,30,40; with these b
    // the picks are a (b == c), c (a and b either side of c), a (tie with b), b (tie with c).
    const Bytes expected = {11, 22, 33, 44, 16, 26, 40, 40};
    Bytes out(8), reference(8);
    ASSERT_TRUE(PngFastDecoder::unfilterRow(4, 4, in.data(), prev.data(), out.data(), 8));
    ASSERT_TRUE(
        PngFastDecoder::unfilterRowReference(4, 4, in.data(), prev.data(), reference.data(), 8));
    EXPECT_EQ(out, expected);
    EXPECT_EQ(reference, expected);
}

// ---- What the quick path leaves to libspng ------------------------------------------------------

TEST(PngFastDecoder, OtherKindsAreLeftToLibspngWithTheSameResult) {
    struct Case {
        const char* name;
        Bytes png;
    };
    Encoding interlaced;
    interlaced.interlaced = true;
    Encoding deep;
    deep.bitDepth = 16;
    Encoding smallPalette;
    smallPalette.colorType = 3;
    smallPalette.bitDepth = 4;
    smallPalette.paletteEntries = 16;
    HandMade withText;
    // A keyword, a zero byte and the text, as a tEXt chunk requires. The chunk is valid, so the
    // file is declined for its kind and not for damage.
    withText.beforeData.emplace_back("tEXt", Bytes{'a', 0, 'b'});
    HandMade withGamma;
    Bytes gamma;
    put32(gamma, 45455);
    withGamma.beforeData.emplace_back("gAMA", gamma);
    // Four channels of two bytes make 8 bytes per pixel. The 4-bit palette picture below needs 8
    // bytes per row of 16 pixels, and 0x21 holds the indices 2 and 1, both within its 16 entries.
    const Bytes deepData(static_cast<std::size_t>(16 * 16 * 8), 0x5a);
    const Case cases[] = {
        {"interlaced", encodeWithLibspng(interlaced, samples(16, 16, 6, 0, 1))},
        {"16-bit", encodeWithLibspng(deep, deepData)},
        {"4-bit palette", encodeWithLibspng(smallPalette, Bytes(16 * 8, 0x21))},
        {"text chunk", withText.build()},
        {"gamma chunk", withGamma.build()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked separately, because the comparison below would also pass if the quick path had
        // decoded the file itself.
        EXPECT_FALSE(PngFastDecoder::decode(c.png, {}).has_value());
        const Outcome reference = withLibspng(c.png);
        ASSERT_TRUE(reference.image.has_value()) << reference.error;
        expectSamePicture(ImageCodecs::decodePng(c.png, "other.png", {}), *reference.image);
    }
}

// ---- Damaged and hostile files ------------------------------------------------------------------

Bytes withByteFlipped(Bytes png, std::size_t at) {
    // Flips a single bit, so the byte is certain to change. at() throws if the position lies
    // outside the file.
    png.at(at) ^= 0x40;
    return png;
}

std::size_t findChunk(const Bytes& png, const char* type) {
    // Starts after the 8-byte signature and returns where the chunk's length field begins, so the
    // type is at +4 and the body at +8. It tries each byte position and does not follow chunk
    // lengths, so it would also stop at the same four letters inside a body.
    for (std::size_t i = 8; i + 8 <= png.size(); ++i) {
        if (std::memcmp(png.data() + i + 4, type, 4) == 0) {
            return i;
        }
    }
    ADD_FAILURE() << "no " << type;
    return 0;
}

TEST(PngFastDecoder, DamagedFilesAreRefusedWithTheSourceNamed) {
    const HandMade good;
    const Bytes valid = good.build();
    // The undamaged file must be taken, or the refusals below would say nothing about the damage.
    ASSERT_TRUE(PngFastDecoder::decode(valid, {}).has_value());

    HandMade badFilter;
    // The first byte of the rows is the filter type of row 0.
    badFilter.rows[0] = 5;
    HandMade badIndex;
    badIndex.colorType = 3;
    badIndex.width = 4;
    badIndex.height = 1;
    // One filter byte and four indices. The nine palette bytes added next make three colours, so 2
    // is the highest valid index.
    badIndex.rows = {0, 0, 1, 2, 3}; // index 3 past a three-entry palette
    badIndex.beforeData.emplace_back("PLTE", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::size_t firstData = findChunk(valid, "IDAT");
    Bytes shortRows = good.rows;
    // Leaves 239 of the 259 bytes that the header calls for, in a zlib stream that is itself
    // complete and correct.
    shortRows.resize(shortRows.size() - 20);
    Bytes longRows = good.rows;
    // 37 bytes are one whole extra row: a filter byte and 9 * 4 samples.
    longRows.insert(longRows.end(), 37, 0);
    Bytes streamWithTail = deflated(good.rows);
    // These bytes follow the end of the zlib stream but still lie inside the IDAT data, with
    // matching chunk checksums.
    streamWithTail.insert(streamWithTail.end(), {1, 2, 3});

    struct Case {
        const char* name;
        Bytes png;
        bool libspngRefuses; // otherwise libspng's answer is taken as it is
    };
    // Offsets used here: the header chunk starts at 8 and its checksum at 8 + 8 + 13 = 29, the
    // data chunk at 33 with its body 8 bytes later. The end chunk is 12 bytes long: length, type
    // and checksum, with no body.
    const Case cases[] = {
        {"truncated in the image data", Bytes(valid.begin(), valid.begin() + firstData + 30), true},
        {"no end chunk", Bytes(valid.begin(), valid.end() - 12), false},
        {"bad header CRC", withByteFlipped(valid, 29), true},
        {"bad data CRC", withByteFlipped(valid, firstData + 20), true},
        {"zlib stream too short", good.build(deflated(shortRows)), true},
        {"zlib stream too long", good.build(deflated(longRows)), false},
        {"bytes after the zlib stream", good.build(streamWithTail), false},
        {"unknown filter type", badFilter.build(), true},
        {"palette index out of range", badIndex.build(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The quick decoder declines all of these, including those where libspng still delivers a
        // picture, so that libspng alone decides how much damage is tolerated.
        EXPECT_FALSE(PngFastDecoder::decode(c.png, {}).has_value());
        const Outcome reference = withLibspng(c.png);
        const Outcome got = withCodecs(c.png);
        if (c.libspngRefuses) {
            ASSERT_FALSE(got.image.has_value());
            EXPECT_NE(got.error.find("sample.png"), std::string::npos) << got.error;
        }
        // The game sees what libspng alone would give it.
        ASSERT_EQ(got.image.has_value(), reference.image.has_value()) << got.error;
        if (got.image) {
            expectSamePicture(*got.image, *reference.image);
        } else {
            // The text must match as well, so the error has to be the one libspng's path raises
            // and not one from the quick decoder.
            EXPECT_EQ(got.error, reference.error);
        }
    }
}

TEST(PngFastDecoder, HugeDeclaredSizesAreRefused) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        DecodeLimits limits;
    };
    // 5000 x 5000 is 25 million pixels against a limit of 16 million, though each side is below
    // 8192. 0x80000000 is one more than the largest size PNG allows. For the two largest sizes,
    // the byte count would not fit in 32 bits if multiplied carelessly.
    const Case cases[] = {
        {100000, 10, {}},                               // over the side limit
        {5000, 5000, {8192, 4000LL * 4000, 64u << 20}}, // over the pixel limit
        {0x7fffffff, 0x7fffffff, {}},
        {0x80000000u, 1, {}},
        {4096, 4096, {}}, // allowed, but a few bytes of data cannot fill it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Only the declared size changes. The data is still the 259 bytes of the 9 x 7 picture and
        // build() computes fresh checksums, so the refusal comes from the size and not from a
        // damaged header.
        HandMade h;
        h.width = c.width;
        h.height = c.height;
        const Bytes png = h.build();
        EXPECT_FALSE(PngFastDecoder::decode(png, c.limits).has_value());
        const Outcome got = withCodecs(png, c.limits);
        ASSERT_FALSE(got.image.has_value());
        EXPECT_NE(got.error.find("sample.png"), std::string::npos) << got.error;
    }
}

} // namespace
