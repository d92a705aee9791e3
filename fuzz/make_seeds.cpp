// Writes the fuzzers' seed corpora: small PNGs of every colour type and bit depth (with
// palette, transparency and text chunks, one interlaced) and small JPEGs (baseline,
// progressive, grey, subsampled odd size, CMYK, arithmetic coding, restart markers).
// Usage: fuzz_make_seeds OUTPUT_FOLDER

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include "platform/ImageCodecs.h"
#include "platform/PngFastEncoder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Opens the file in binary, so no byte is changed on platforms that translate line ends, and
// replaces a seed left by an earlier run.
void save(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// PNG stores its integers with the high byte first: 300 is written as 0, 0, 1, 44.
void putU32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// The length field counts the data alone, while the CRC covers type and data together; that is why
// both are joined in body first. type must have at least four characters, since exactly four are
// copied.
void chunk(Bytes& out, const char* type, const Bytes& data) {
    putU32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putU32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG from raw (unfiltered) rows; each row gets filter type `filter` applied as None/Sub only.
Bytes png(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colourType,
          std::uint8_t interlace, const Bytes& scanlines,
          const std::vector<std::pair<std::string, Bytes>>& extra) {
    // The rows are compressed just as given, filter bytes included, so the caller must size them
    // to w, depth and colourType. For example, 9 grey pixels of 8 bits need 9 bytes a row, and 13
    // pixels of 1 bit need 2.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    putU32(ihdr, w);
    putU32(ihdr, h);
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, interlace});
    chunk(out, "IHDR", ihdr);
    // The extra chunks land between IHDR and IDAT in the order given, so a caller must list PLTE
    // before tRNS and bKGD.
    for (const auto& [type, data] : extra) {
        chunk(out, type.c_str(), data);
    }
    // compressBound gives the worst case, so the buffer is large enough for compress2, which then
    // sets len to the real size for the trim below.
    uLongf len = compressBound(static_cast<uLong>(scanlines.size()));
    Bytes z(len);
    compress2(z.data(), &len, scanlines.data(), static_cast<uLong>(scanlines.size()), 9);
    z.resize(len);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

// Rows of `rowBytes` pattern bytes, each preceded by filter byte 0.
Bytes rows(std::uint32_t h, std::size_t rowBytes) {
    // The result holds h * (rowBytes + 1) bytes; rows(3, 8) gives 27.
    Bytes out;
    for (std::uint32_t y = 0; y < h; ++y) {
        out.push_back(y % 2); // None and Sub
        for (std::size_t x = 0; x < rowBytes; ++x) {
            // The cast keeps the low eight bits: x = 7 in row 0 gives 259, stored as 3.
            out.push_back(static_cast<std::uint8_t>(x * 37 + y * 11));
        }
    }
    return out;
}

// Fills the pixels with a fixed pattern, so each run writes the same seeds. Every fourth byte is
// the alpha: it follows the pattern when alpha is true and is 255, opaque, otherwise. Byte 9, for
// example, is 261 % 251 = 10.
engine::Image picture(int w, int h, bool alpha) {
    engine::Image img(w, h);
    for (std::size_t i = 0; i < img.rgba.size(); ++i) {
        img.rgba[i] = i % 4 == 3 && !alpha ? 255 : static_cast<std::uint8_t>(i * 29 % 251);
    }
    return img;
}

// The defaults describe a baseline colour JPEG without restart markers; a caller names only what
// differs.
struct JpegOptions {
    bool progressive = false;
    bool grey = false;
    bool cmyk = false;
    bool arithmetic = false;
    int restart = 0;
    int quality = 75;
};

// Compresses an opaque picture of w by h in memory. libjpeg fixes the order: error handler,
// create, destination, input format, defaults, then the options, and only then the rows.
Bytes jpeg(int w, int h, const JpegOptions& o) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The handler must be in place before the compressor is created, as creation can already
    // report errors. The standard one ends the process on a fatal error.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and enlarges this buffer itself; it belongs to the caller afterwards,
    // hence the free at the end.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    // Both input formats have four bytes a pixel, so the same RGBA picture serves as CMYK by
    // reading its bytes as four inks.
    c.input_components = 4;
    c.in_color_space = o.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // The defaults depend on the input colour space and overwrite the other settings, so they go
    // after the former and before every option.
    jpeg_set_defaults(&c);
    if (o.grey) {
        jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    }
    jpeg_set_quality(&c, o.quality, TRUE);
    if (o.progressive) {
        // The scan script is built from the colour components, so the colour space must be final
        // here.
        jpeg_simple_progression(&c);
    }
    c.arith_code = o.arithmetic ? TRUE : FALSE;
    // Counted in rows of MCUs, with 0 for no markers. With the default chroma subsampling an MCU
    // is 16 pixels high, so a 16x32 picture has two such rows.
    c.restart_in_rows = o.restart;
    jpeg_start_compress(&c, TRUE);
    const engine::Image img = picture(w, h, false);
    while (c.next_scanline < c.image_height) {
        // libjpeg takes a pointer to non-const samples but only reads them. jpeg_write_scanlines
        // advances next_scanline, which ends the loop.
        JSAMPROW row = const_cast<std::uint8_t*>(img.row(static_cast<int>(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // buffer and size are final only after jpeg_finish_compress, and the copy must be made before
    // the buffer is freed.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    fs::create_directories(root / "png");
    fs::create_directories(root / "jpeg");

    const platform::ImageCodecs codecs;
    save(root / "png" / "rgba-fast.png",
         codecs.encodePng(picture(5, 3, true), engine::PngEffort::Fast));
    save(root / "png" / "rgb-fast.png",
         codecs.encodePng(picture(16, 9, false), engine::PngEffort::Fast));
    save(root / "png" / "rgba-default.png",
         codecs.encodePng(picture(8, 8, true), engine::PngEffort::Default));
    save(root / "png" / "bands.png",
         platform::PngFastEncoder({1, 2, 2, true}).encode(picture(7, 9, true)));
    save(root / "png" / "grey8.png", png(9, 4, 8, 0, 0, rows(4, 9), {}));
    // Four 16-bit samples make 8 bytes a row. The gAMA value is 0xB18F = 45455, that is 1/2.2
    // times 100000.
    save(root / "png" / "grey16.png",
         png(4, 3, 16, 0, 0, rows(3, 8), {{"gAMA", {0, 0, 0xB1, 0x8F}}}));
    save(root / "png" / "grey1.png", png(13, 2, 1, 0, 0, rows(2, 2), {}));
    save(root / "png" / "grey-alpha.png", png(3, 3, 8, 4, 0, rows(3, 6), {}));
    save(root / "png" / "rgba16.png", png(2, 2, 16, 6, 0, rows(2, 16), {}));
    save(root / "png" / "palette4-trns.png",
         png(6, 3, 4, 3, 0, rows(3, 3),
             {{"PLTE", Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}}, {"tRNS", Bytes{0, 128}}}));
    // For RGB, tRNS names one transparent colour as three 16-bit samples, here 1, 2, 3. In tEXt a
    // zero byte parts the keyword from the text.
    save(root / "png" / "rgb-trns-text.png",
         png(3, 2, 8, 2, 0, rows(2, 9),
             {{"tRNS", Bytes{0, 1, 0, 2, 0, 3}},
              {"tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}}}));
    // Kinds the quick path takes: 8-bit palette with tRNS and bKGD, RGBA with bKGD.
    save(root / "png" / "palette8-trns-bkgd.png",
         png(4, 3, 8, 3, 0, rows(3, 4),
             {{"PLTE", Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}},
              {"tRNS", Bytes{0, 128}},
              {"bKGD", Bytes{1}}}));
    save(root / "png" / "rgba-bkgd.png",
         png(3, 2, 8, 6, 0, rows(2, 12), {{"bKGD", Bytes{0, 200, 0, 200, 0, 200}}}));
    // Descriptions the PNG fuzzer turns into well-formed files: colour type and chunks, size,
    // palette length, then filtered rows (see fuzz_png_decode.cpp).
    for (const std::uint8_t kind : {4 | 16, 1 | 8 | 16, 2 | 8 | 16, 0 | 8, 3 | 16}) {
        // The fuzzer adds 1 to each of these, giving 21x14 pixels and a 10-entry palette. A kind
        // of 25 (1 + 8 + 16) selects RGB with tRNS and bKGD.
        Bytes description = {kind, 20, 13, 9};
        for (int i = 0; i < 300; ++i) {
            description.push_back(static_cast<std::uint8_t>(i % 5 == 0 ? i / 5 : i * 7 % 13));
        }
        save(root / "png" / ("described-" + std::to_string(kind) + ".bin"), description);
    }
    // Adam7: a 3x3 grey picture has passes 1 (1x1), 2 (1x1 at x4: empty), 4, 6, 7; enough bytes.
    save(root / "png" / "interlaced.png", png(3, 3, 8, 0, 1, rows(6, 3), {}));

    save(root / "jpeg" / "baseline.jpg", jpeg(16, 16, {}));
    save(root / "jpeg" / "progressive.jpg", jpeg(16, 16, {.progressive = true}));
    save(root / "jpeg" / "grey.jpg", jpeg(8, 8, {.grey = true}));
    // Neither side is a multiple of the block size, so the right and bottom blocks are only partly
    // covered by the picture.
    save(root / "jpeg" / "odd-size.jpg", jpeg(17, 13, {.quality = 40}));
    save(root / "jpeg" / "cmyk.jpg", jpeg(8, 8, {.cmyk = true}));
    save(root / "jpeg" / "arithmetic.jpg", jpeg(16, 8, {.arithmetic = true}));
    save(root / "jpeg" / "restarts.jpg", jpeg(16, 32, {.restart = 1}));
    return 0;
}
