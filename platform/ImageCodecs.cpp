/*
 * Turns PNG and JPEG data into RGBA pictures and writes pictures as PNG. decode() chooses the
 * decoder by signature; each decoder then checks the encoded size and the declared dimensions
 * before it allocates pixels, so a small file cannot claim a huge buffer. PNG data goes to the
 * fast decoder first and to libspng if that declines. JPEG data goes through libjpeg in two steps,
 * header and pixels, then through CMYK conversion where needed and EXIF rotation. Decoding
 * problems found here are thrown as ServiceError, while probeSize() returns nothing instead.
 */
#include "platform/ImageCodecs.h"

// clang-format off
#include <cstdio>   // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include "platform/ExifOrientation.h"
#include "platform/PngFastDecoder.h"
#include "platform/PngFastEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <spng.h>
#include <string>

namespace platform {
namespace {

using engine::DecodeLimits;
using engine::Image;
using engine::ServiceError;

// Lets SpngCtx release a decoder or encoder context on every exit, including the throws between
// its creation and the result.
struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngCtx = std::unique_ptr<spng_ctx, SpngFree>;

// For the encoded buffer that libspng allocates with malloc and hands over to the caller.
struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};

// Being noreturn, it lets a function such as allocate() end in a call to it without a return
// value.
[[noreturn]] void fail(std::string_view what, std::string_view format, const std::string& reason) {
    throw ServiceError("Cannot decode " + std::string(what) + " (" + std::string(format) +
                       "): " + reason);
}

std::string mib(std::size_t bytes) {
    char text[32];
    // One decimal is kept: 1572864 bytes give "1.5 MiB". Even the largest 64-bit size needs only
    // about 20 characters, so the buffer suffices.
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

void checkInputSize(std::span<const std::uint8_t> bytes, std::string_view what,
                    std::string_view format, const DecodeLimits& limits) {
    // Data of exactly the limit still passes.
    if (bytes.size() > limits.maxInputBytes) {
        fail(what, format,
             mib(bytes.size()) + " of encoded data exceeds the limit of " +
                 mib(limits.maxInputBytes));
    }
}

void checkDimensions(std::uint64_t width, std::uint64_t height, std::string_view what,
                     std::string_view format, const DecodeLimits& limits) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0) {
        fail(what, format, "the picture declares an empty size " + size);
    }
    // A negative limit becomes 0 and refuses every picture; cast directly to unsigned, it would
    // turn into a huge limit.
    const auto maxSide = static_cast<std::uint64_t>(std::max(limits.maxSide, 0));
    if (width > maxSide || height > maxSide) {
        fail(what, format,
             "the picture declares " + size + " pixels; the limit is " +
                 std::to_string(limits.maxSide) + " pixels a side");
    }
    // The product cannot overflow: both sides have passed the check above, so each is below 2^31
    // and the product below 2^62.
    if (width * height > static_cast<std::uint64_t>(std::max<std::int64_t>(limits.maxPixels, 0))) {
        fail(what, format,
             "the picture declares " + size + " pixels; the limit is " +
                 std::to_string(limits.maxPixels) + " pixels in all");
    }
}

// The picture's storage; a failed allocation becomes an ordinary decode error.
Image allocate(std::uint64_t width, std::uint64_t height, std::string_view what,
               std::string_view format) {
    try {
        // The casts rely on checkDimensions() having run first, which keeps both sides within an
        // int limit.
        return Image(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        fail(what, format,
             "not enough memory for " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels");
    }
}

std::uint32_t readBigEndian32(const std::uint8_t* p) {
    // Each byte is widened before its shift, so a high first byte cannot overflow a signed int.
    // The bytes 00 00 02 80 give 640. The caller must ensure that four bytes are readable.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// ---- JPEG ---------------------------------------------------------------------------------------
// libjpeg reports fatal errors through error_exit, which must not return. We leave with longjmp
// back into small functions that hold no objects with destructors; the decoder state lives in
// JpegDecoder, whose destructor releases libjpeg's memory whichever way we left.

struct JpegError {
    // Must stay the first member: libjpeg only knows this part, and the callbacks cast its address
    // back to the whole JpegError.
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX]{};
    // Set by jpegEmitMessage() when the data runs out, which libjpeg treats as a mere warning;
    // decodeJpeg() checks it after the pixels are read.
    bool truncated = false;
};

// Not copyable, because info holds pointers to the error and progress members of the same object;
// a copy would still point into the original.
struct JpegDecoder {
    jpeg_decompress_struct info{};
    JpegError error{};
    jpeg_progress_mgr progress{};
    // Stays false until jpeg_create_decompress() has returned, so the destructor never destroys a
    // decoder that was not set up.
    bool created = false;

    JpegDecoder() = default;
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
    ~JpegDecoder() {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
};

extern "C" void jpegErrorExit(j_common_ptr cinfo) {
    // The text is formatted before the jump and stored in the decoder object, which outlives the
    // function jumped back to, so the caller can still report it.
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

extern "C" void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings. At the end of the data libjpeg inserts an end marker of its
    // own and carries on, so without this flag a cut-off picture would pass as complete.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        reinterpret_cast<JpegError*>(cinfo->err)->truncated = true;
    }
    // Other warnings (extraneous bytes and the like) are tolerated silently.
}

extern "C" void jpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) {
        return;
    }
    const auto* info = reinterpret_cast<j_decompress_ptr>(cinfo);
    // A progressive file can hold many tiny scans, each costing work over the whole picture.
    // Passing the limit leaves the same way as a fatal error, with its own message.
    if (info->input_scan_number > ImageCodecs::kMaxJpegScans) {
        auto* error = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(error->message, sizeof error->message, "more than %d progressive scans",
                      ImageCodecs::kMaxJpegScans);
        std::longjmp(error->jump, 1);
    }
}

bool jpegReadHeader(JpegDecoder& d, const std::uint8_t* data, std::size_t size) {
    // The error manager has to be in place before the decoder is created, since creation itself
    // can report an error. The two callbacks go in after jpeg_std_error(), which fills in the
    // defaults.
    d.info.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = jpegErrorExit;
    d.error.pub.emit_message = jpegEmitMessage;
    // Reached a second time, with a nonzero value, when a callback jumps; the message is already
    // filled in then.
    if (setjmp(d.error.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.created = true;
    // Set only now because jpeg_create_decompress() clears the structure apart from the error and
    // client pointers.
    d.progress.progress_monitor = jpegProgress;
    d.info.progress = &d.progress;
    // libjpeg reads from the caller's memory without copying it, so the data must stay alive until
    // the pixels have been read.
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(d.error.message, sizeof d.error.message, "no picture in the stream");
        return false;
    }
    return true;
}

bool jpegReadPixels(JpegDecoder& d, std::uint8_t* out, std::size_t stride, bool cmyk,
                    long memoryBudget) {
    // A new jump target is needed: the one set in jpegReadHeader() became invalid when that
    // function returned.
    if (setjmp(d.error.jump) != 0) {
        return false;
    }
    // Has to come before jpeg_start_decompress(), which allocates the large working buffers.
    d.info.mem->max_memory_to_use = memoryBudget;
    // libjpeg does not convert CMYK to RGB, so such pictures come out as CMYK and cmykToRgba()
    // finishes them. Both layouts take four bytes a pixel and fit the same buffer.
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&d.info);
    // The output buffer was sized from the header with four bytes a pixel; any other layout could
    // write past its rows.
    if (d.info.output_width != d.info.image_width || d.info.output_height != d.info.image_height ||
        d.info.output_components != 4) {
        std::snprintf(d.error.message, sizeof d.error.message, "unexpected output layout");
        return false;
    }
    // libjpeg advances output_scanline itself as rows are read, so it serves as both loop counter
    // and row index.
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = out + static_cast<std::size_t>(d.info.output_scanline) * stride;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) {
            std::snprintf(d.error.message, sizeof d.error.message, "no more scanlines");
            return false;
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// Converts in place, four bytes to four bytes. Both conventions are first brought to the inverted
// one, where 255 means no ink; each colour is then scaled by black. With c = 200 and k = 128 red
// becomes 200 * 128 / 255 = 100; the plain values 55 and 127 are flipped to the same pair.
void cmykToRgba(Image& image, bool adobeInverted) {
    std::uint8_t* p = image.rgba.data();
    for (std::size_t i = 0, n = image.rgba.size(); i < n; i += 4) {
        int c = p[i], m = p[i + 1], y = p[i + 2], k = p[i + 3];
        if (!adobeInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        p[i] = static_cast<std::uint8_t>(c * k / 255);
        p[i + 1] = static_cast<std::uint8_t>(m * k / 255);
        p[i + 2] = static_cast<std::uint8_t>(y * k / 255);
        p[i + 3] = 255;
    }
}

} // namespace

ImageCodecs::Format ImageCodecs::sniff(std::span<const std::uint8_t> bytes) {
    // Sizes are tested first, so short or empty data is never read past its end and counts as
    // Unknown. A match says nothing about whether the rest is valid.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
        return Format::Png;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        return Format::Jpeg;
    }
    return Format::Unknown;
}

Image ImageCodecs::decode(std::span<const std::uint8_t> bytes, std::string_view what,
                          const DecodeLimits& limits) const {
    switch (sniff(bytes)) {
    case Format::Png:
        return decodePng(bytes, what, limits);
    case Format::Jpeg:
        return decodeJpeg(bytes, what, limits);
    case Format::Unknown:
        break;
    }
    throw ServiceError("Cannot decode " + std::string(what) + ": " +
                       (bytes.empty() ? std::string("no data")
                                      : "neither a PNG nor a JPEG picture (" +
                                            std::to_string(bytes.size()) + " bytes)"));
}

Image ImageCodecs::decodePng(std::span<const std::uint8_t> bytes, std::string_view what,
                             const DecodeLimits& limits) {
    constexpr std::string_view format = "PNG";
    checkInputSize(bytes, what, format, limits);
    if (sniff(bytes) != Format::Png) {
        fail(what, format, "no PNG signature");
    }
    // Report an oversized picture with its declared size before libspng sees it.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        // The header chunk follows the 8-byte signature: 4 bytes of length, 4 of type, then the
        // width at 16 and the height at 20, hence the minimum of 24 bytes.
        const std::uint32_t w = readBigEndian32(bytes.data() + 16);
        const std::uint32_t h = readBigEndian32(bytes.data() + 20);
        // An empty size is not reported here; checkDimensions() on the libspng path still refuses
        // it.
        if (w != 0 && h != 0) {
            checkDimensions(w, h, what, format, limits);
        }
    }
    // The pictures the game ships and writes take the quick path; it declines everything else
    // (and anything at fault), which libspng then decodes or reports.
    if (auto image = PngFastDecoder::decode(bytes, limits)) {
        return std::move(*image);
    }
    return decodePngWithLibspng(bytes, what, limits);
}

Image ImageCodecs::decodePngWithLibspng(std::span<const std::uint8_t> bytes, std::string_view what,
                                        const DecodeLimits& limits) {
    constexpr std::string_view format = "PNG";
    // Checks size and signature again, so this path does not depend on decodePng() having run
    // first.
    checkInputSize(bytes, what, format, limits);
    if (sniff(bytes) != Format::Png) {
        fail(what, format, "no PNG signature");
    }
    SpngCtx ctx(spng_ctx_new(0));
    if (!ctx) {
        fail(what, format, "out of memory");
    }
    constexpr auto spngMaxSide =
        static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    // Kept between 1 and 2^31 - 1, the largest side PNG allows. A limit of 0 or less becomes 1
    // here, but checkDimensions() below still applies the real value.
    const auto side =
        std::min(static_cast<std::uint32_t>(std::max(limits.maxSide, 1)), spngMaxSide);
    spng_set_image_limits(ctx.get(), side, side);
    const std::size_t maxChunk =
        std::min<std::size_t>(limits.maxInputBytes, std::numeric_limits<std::int32_t>::max());
    spng_set_chunk_limits(ctx.get(), maxChunk, kMaxAncillaryCache);
    spng_set_option(ctx.get(), SPNG_CHUNK_COUNT_LIMIT, static_cast<int>(kMaxChunkCount));
    // The limits above are set before any data is parsed. libspng reads from this buffer without
    // copying it, so the bytes must outlive the context.
    spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());

    spng_ihdr ihdr{};
    if (const int err = spng_get_ihdr(ctx.get(), &ihdr); err != 0) {
        fail(what, format, spng_strerror(err));
    }
    checkDimensions(ihdr.width, ihdr.height, what, format, limits);
    std::size_t size = 0;
    if (const int err = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size); err != 0) {
        fail(what, format, spng_strerror(err));
    }
    // Confirms that libspng will write exactly four bytes a pixel, the amount allocate() provides.
    if (size != static_cast<std::size_t>(ihdr.width) * ihdr.height * 4) {
        fail(what, format, "unexpected decoded size");
    }
    Image image = allocate(ihdr.width, ihdr.height, what, format);
    // SPNG_DECODE_TRNS applies transparency stored in a tRNS chunk; without it those pixels would
    // come out opaque.
    if (const int err =
            spng_decode_image(ctx.get(), image.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        err != 0) {
        fail(what, format, spng_strerror(err));
    }
    return image;
}

Image ImageCodecs::decodeJpeg(std::span<const std::uint8_t> bytes, std::string_view what,
                              const DecodeLimits& limits) {
    constexpr std::string_view format = "JPEG";
    checkInputSize(bytes, what, format, limits);
    if (sniff(bytes) != Format::Jpeg) {
        fail(what, format, "no JPEG signature");
    }
    JpegDecoder d;
    if (!jpegReadHeader(d, bytes.data(), bytes.size())) {
        fail(what, format, d.error.message);
    }
    checkDimensions(d.info.image_width, d.info.image_height, what, format, limits);
    // YCCK counts as CMYK too, because libjpeg can turn it into CMYK but not into RGB.
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    const auto pixels = static_cast<std::uint64_t>(d.info.image_width) * d.info.image_height;
    // Room for progressive coefficient buffers (two bytes a sample) and libjpeg's working rows.
    const auto components = static_cast<std::uint64_t>(std::max(d.info.num_components, 1));
    // A 1000x1000 picture with three components gets 6,000,000 + 33,554,432 = 39,554,432 bytes.
    // The cap matters where long has 32 bits.
    const auto budget = static_cast<long>(
        std::min<std::uint64_t>(pixels * components * 2 + (32u << 20),
                                static_cast<std::uint64_t>(std::numeric_limits<long>::max())));
    // Allocated here rather than in jpegReadPixels(), because a longjmp must not skip the
    // destructor of an Image.
    Image image = allocate(d.info.image_width, d.info.image_height, what, format);
    if (!jpegReadPixels(d, image.rgba.data(), static_cast<std::size_t>(image.width) * 4, cmyk,
                        budget)) {
        fail(what, format, d.error.message);
    }
    // Checked even though jpegReadPixels() succeeded, since running out of data does not make it
    // fail.
    if (d.error.truncated) {
        fail(what, format, "the data ends before the picture is complete");
    }
    if (cmyk) {
        // Files with an Adobe marker are taken to store their inks inverted, so their values are
        // used without flipping.
        cmykToRgba(image, d.info.saw_Adobe_marker != 0);
    }
    // Shown upright, as the camera that took it recorded.
    return oriented(std::move(image), jpegExifOrientation(bytes));
}

std::optional<std::pair<int, int>>
ImageCodecs::probeSize(std::span<const std::uint8_t> bytes) const {
    switch (sniff(bytes)) {
    case Format::Png: {
        // Only the first 24 bytes are looked at, so a size can be returned for a file that later
        // fails to decode.
        if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
            return std::nullopt;
        }
        const std::uint32_t w = readBigEndian32(bytes.data() + 16);
        const std::uint32_t h = readBigEndian32(bytes.data() + 20);
        constexpr auto maxSide = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
        // Sides that do not fit the int result are refused before the casts. No DecodeLimits apply
        // here.
        if (w == 0 || h == 0 || w > maxSide || h > maxSide) {
            return std::nullopt;
        }
        return std::pair{static_cast<int>(w), static_cast<int>(h)};
    }
    case Format::Jpeg: {
        JpegDecoder d;
        if (!jpegReadHeader(d, bytes.data(), bytes.size()) || d.info.image_width == 0 ||
            d.info.image_height == 0) {
            return std::nullopt;
        }
        const auto w = static_cast<int>(d.info.image_width);
        const auto h = static_cast<int>(d.info.image_height);
        // Matches the rotation in decodeJpeg(): a picture stored as 4000x3000 with a quarter-turn
        // orientation is reported as 3000x4000.
        return swapsSides(jpegExifOrientation(bytes)) ? std::pair{h, w} : std::pair{w, h};
    }
    case Format::Unknown:
        break;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> ImageCodecs::encodePng(const Image& image,
                                                 engine::PngEffort effort) const {
    if (effort == engine::PngEffort::Fast) {
        return PngFastEncoder{}.encode(image);
    }
    return encodePngDefault(image);
}

std::vector<std::uint8_t> ImageCodecs::encodePngDefault(const Image& image) {
    // libspng is given the width, height and byte count separately, so they have to agree before
    // it reads the pixels.
    if (image.empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        throw ServiceError("PNG encode: the picture is empty or its size is inconsistent");
    }
    SpngCtx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        throw ServiceError("PNG encode: out of memory");
    }
    // Must be chosen before encoding starts; the result is then collected in memory for
    // spng_get_png_buffer().
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(image.width);
    ihdr.height = static_cast<std::uint32_t>(image.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    // SPNG_FMT_PNG says the pixels already have the layout declared in the header, and
    // SPNG_ENCODE_FINALIZE writes the closing chunk.
    if (const int err = spng_encode_image(ctx.get(), image.rgba.data(), image.rgba.size(),
                                          SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
        err != 0) {
        throw ServiceError(std::string("PNG encode: ") + spng_strerror(err));
    }
    std::size_t len = 0;
    int err = 0;
    // Ownership is taken before the error check, so the buffer is freed even if the next line
    // throws.
    std::unique_ptr<void, MallocFree> buffer(spng_get_png_buffer(ctx.get(), &len, &err));
    if (!buffer || err != 0) {
        throw ServiceError(std::string("PNG encode: ") + spng_strerror(err));
    }
    const auto* p = static_cast<const std::uint8_t*>(buffer.get());
    return std::vector<std::uint8_t>(p, p + len);
}

} // namespace platform
