#pragma once

// The picture of a more-games banner, as much of it as the column can show. The column shows a
// banner's picture at its own size, 100 pixels a unit, 1.3 times enlarged: a documented banner
// of 500 x 180 pixels fills its row. A picture may hold up to four times that on each side
// (sharp on the densest screens); a larger one is scaled down to fit, keeping its shape, before
// it is stored or shown, so no banner keeps more pixels than the column can use. Decoding and
// scaling are meant for a background thread (BackgroundWork): every function here is safe from
// any thread.

#include "engine/Image.h"
#include "engine/Services.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace game {

struct BannerPicture {
    static constexpr int kMaxWidth = 4 * 500;
    static constexpr int kMaxHeight = 4 * 180;

    // What a banner file or download may hold before it is decoded: 4 MiB, 4096 pixels a side,
    // 4 Mpx.
    static constexpr std::size_t kMaxBytes = 4u << 20;
    static constexpr int kMaxSide = 4096;
    static constexpr std::int64_t kMaxPixels = 4096LL * 1024LL;
    static engine::DecodeLimits decodeLimits();

    // The size a picture of width x height is kept at: itself when it fits the bound, else the
    // largest size of its shape that does (at least 1 x 1).
    static std::pair<int, int> boundedSize(int width, int height);

    // Decodes `bytes` (within decodeLimits) and scales the picture down to boundedSize. When it
    // was scaled, `note` says so ("name is 2048 x 2048 pixels, more than a banner shows (at most
    // 2000 x 720): scaled to 720 x 720"). Throws engine::ServiceError naming `what`.
    static engine::Image decode(const engine::ImageCodec& codec,
                                std::span<const std::uint8_t> bytes, std::string_view what,
                                std::string* note = nullptr);

    // `source` scaled down to width x height (no larger than it) by averaging the pixels each
    // target pixel covers, colours weighted by their opacity (no dark fringes at clear edges).
    static engine::Image shrink(const engine::Image& source, int width, int height);
};

} // namespace game
