#pragma once

#include "engine/Services.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// PNG and JPEG (libjpeg-turbo) decoding, chosen by the bytes' signature, and PNG encoding. PNGs
// of the usual kinds go through PngFastDecoder, every other one through libspng, with identical
// pixels either way. Every decode checks the input size, the declared picture size and the chunk
// sizes against its limits before it allocates the picture. A JPEG is turned upright by the
// orientation of its Exif block (ExifOrientation.h), and its probed size is the upright one. Safe
// to use from several threads.
class ImageCodecs final : public engine::ImageCodec {
public:
    enum class Format { Unknown, Png, Jpeg };

    // Limits applied to the PNG chunk stream (besides DecodeLimits).
    static constexpr std::size_t kMaxAncillaryCache = 8u << 20; // bytes of cached text/ICC chunks
    static constexpr std::uint32_t kMaxChunkCount = 4096;       // ancillary chunks kept
    static constexpr int kMaxJpegScans = 500;                   // progressive scans

    static Format sniff(std::span<const std::uint8_t> bytes);

    engine::Image decode(std::span<const std::uint8_t> bytes, std::string_view what,
                         const engine::DecodeLimits& limits = {}) const override;
    std::optional<std::pair<int, int>>
    probeSize(std::span<const std::uint8_t> bytes) const override;
    std::vector<std::uint8_t>
    encodePng(const engine::Image& image,
              engine::PngEffort effort = engine::PngEffort::Fast) const override;

    // The two decoders on their own (used by decode() and by the camera's MJPEG path).
    static engine::Image decodePng(std::span<const std::uint8_t> bytes, std::string_view what,
                                   const engine::DecodeLimits& limits);
    static engine::Image decodeJpeg(std::span<const std::uint8_t> bytes, std::string_view what,
                                    const engine::DecodeLimits& limits);
    // The PNG decoder without its quick path: libspng alone (the reference the quick path's
    // pictures are checked against).
    static engine::Image decodePngWithLibspng(std::span<const std::uint8_t> bytes,
                                              std::string_view what,
                                              const engine::DecodeLimits& limits);
    // libspng with its default settings (zlib level 6, adaptive filters, RGBA).
    static std::vector<std::uint8_t> encodePngDefault(const engine::Image& image);
};

} // namespace platform
