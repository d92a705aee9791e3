// PNG decoding of untrusted bytes (downloaded banners, gallery pictures). A decoded picture must
// have consistent storage, and it must survive a round trip through the capture PNG writer.
// The quick decoder is checked against libspng on every input: whatever it takes, libspng must
// take too, with the same pixels.

#include "platform/ImageCodecs.h"
#include "platform/PngFastDecoder.h"
#include "platform/PngFastEncoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>
#include <zlib.h>

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Most mutations break a chunk's CRC, and both decoders stop there. For inputs whose last byte is
// odd the CRCs are made right again first, so that the checks behind them are reached too.
std::vector<std::uint8_t> withCrcsRepaired(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out(data, data + size);
    std::size_t pos = 8;
    while (pos + 12 <= out.size()) {
        const std::uint32_t length = be32(out.data() + pos);
        if (length > out.size() - pos - 12) {
            break;
        }
        const auto crc = static_cast<std::uint32_t>(crc32(0, out.data() + pos + 4, length + 4));
        for (int i = 0; i < 4; ++i) {
            out[pos + 8 + length + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        }
        pos += std::size_t{length} + 12;
    }
    return out;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void appendChunk(std::vector<std::uint8_t>& png, const char* type,
                 const std::vector<std::uint8_t>& body) {
    put32(png, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(png, static_cast<std::uint32_t>(
                   crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// Inputs without a PNG signature describe a well-formed PNG instead, so that the row filters,
// the colour expansion and the transparency rules meet varied pixel data behind valid CRCs and a
// valid zlib stream: byte 0 picks the colour type and the optional chunks, bytes 1 and 2 the
// size, byte 3 the palette's length, and the rest (repeated) the filtered rows.
std::vector<std::uint8_t> synthesized(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return {};
    }
    constexpr std::uint8_t kTypes[5] = {0, 2, 3, 4, 6};
    constexpr std::uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint8_t type = kTypes[(data[0] & 7) % 5];
    const bool trns = (data[0] & 8) != 0;
    const bool bkgd = (data[0] & 16) != 0;
    const bool anyFilterByte = (data[0] & 32) != 0;
    const bool wideKey = (data[0] & 64) != 0;
    const std::uint32_t width = data[1] % 48u + 1;
    const std::uint32_t height = data[2] % 48u + 1;
    const std::uint32_t entries = data[3] + 1u;
    const std::uint8_t* pixels = data + 4;
    const std::size_t count = size - 4;
    std::size_t at = 0;
    const auto next = [&] { return pixels[at++ % count]; };

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, type, 0, 0, 0});
    appendChunk(png, "IHDR", ihdr);
    if (type == 3) {
        std::vector<std::uint8_t> plte(entries * 3);
        for (auto& b : plte) {
            b = next();
        }
        appendChunk(png, "PLTE", plte);
    }
    if (trns && type != 4 && type != 6) {
        std::vector<std::uint8_t> body;
        if (type == 3) {
            body.resize(std::min<std::uint32_t>(entries, next() + 1u));
            for (auto& b : body) {
                b = next();
            }
        } else {
            for (std::uint32_t i = 0; i < (type == 0 ? 1u : 3u); ++i) {
                body.push_back(wideKey ? next() : 0);
                body.push_back(next());
            }
        }
        appendChunk(png, "tRNS", body);
    }
    if (bkgd) {
        std::vector<std::uint8_t> body;
        if (type == 3) {
            body.push_back(static_cast<std::uint8_t>(next() % entries));
        } else {
            for (std::uint32_t i = 0; i < (type == 0 || type == 4 ? 1u : 3u); ++i) {
                body.push_back(0);
                body.push_back(next());
            }
        }
        appendChunk(png, "bKGD", body);
    }
    const std::size_t rowBytes = std::size_t{width} * kChannels[type];
    std::vector<std::uint8_t> rows;
    rows.reserve((rowBytes + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t filter = next();
        rows.push_back(anyFilterByte ? filter : static_cast<std::uint8_t>(filter % 5));
        for (std::size_t x = 0; x < rowBytes; ++x) {
            rows.push_back(next());
        }
    }
    uLongf length = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> stream(length);
    if (compress2(stream.data(), &length, rows.data(), static_cast<uLong>(rows.size()), 1) !=
        Z_OK) {
        return {};
    }
    stream.resize(length);
    appendChunk(png, "IDAT", stream);
    appendChunk(png, "IEND", {});
    return png;
}

void check(std::span<const std::uint8_t> bytes) {
    // The game's own limits (those of gallery pictures, the largest it takes).
    const engine::DecodeLimits limits;
    const platform::ImageCodecs codecs;
    (void)codecs.probeSize(bytes);

    const std::optional<engine::Image> quick = platform::PngFastDecoder::decode(bytes, limits);
    std::optional<engine::Image> reference;
    try {
        reference = platform::ImageCodecs::decodePngWithLibspng(bytes, "fuzz input", limits);
    } catch (const engine::ServiceError&) {
    }
    if (quick && (!reference || quick->width != reference->width ||
                  quick->height != reference->height || quick->rgba != reference->rgba)) {
        __builtin_trap();
    }

    engine::Image image;
    try {
        image = platform::ImageCodecs::decodePng(bytes, "fuzz input", limits);
    } catch (const engine::ServiceError&) {
        if (reference) {
            __builtin_trap(); // the decoder the game uses refused what libspng takes
        }
        return;
    }
    if (!reference || image.rgba != reference->rgba) {
        __builtin_trap();
    }
    if (image.empty() || image.width > limits.maxSide || image.height > limits.maxSide ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        __builtin_trap();
    }
    if (image.rgba.size() <= (64u << 10)) {
        const platform::PngFastEncoder encoder({3, 7, 2, true});
        const engine::Image back =
            platform::ImageCodecs::decodePng(encoder.encode(image), "round trip", limits);
        if (back.rgba != image.rgba) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        const std::vector<std::uint8_t> png = synthesized(data, size);
        check(png.empty() ? std::vector<std::uint8_t>(data, data + size) : png);
    } else if ((data[size - 1] & 1) != 0) {
        check(withCrcsRepaired(data, size));
    } else {
        check(std::span<const std::uint8_t>(data, size));
    }
    return 0;
}
