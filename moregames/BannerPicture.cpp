/*
 * Decodes a banner picture under fixed limits and reduces it to the size the column can use.
 * decode drives the rest: decodeLimits bounds what the codec accepts, boundedSize picks the
 * target, and shrink runs only if that differs from the decoded size. The functions keep no state
 * between calls.
 */
#include "moregames/BannerPicture.h"

#include <algorithm>
#include <vector>

namespace game {

engine::DecodeLimits BannerPicture::decodeLimits() {
    engine::DecodeLimits limits;
    limits.maxSide = kMaxSide;
    limits.maxPixels = kMaxPixels;
    limits.maxInputBytes = kMaxBytes;
    return limits;
}

std::pair<int, int> BannerPicture::boundedSize(int width, int height) {
    if (width <= kMaxWidth && height <= kMaxHeight)
        return {width, height};
    // The tighter side decides, which keeps the shape: 4000 x 720 gives min(0.5, 1) = 0.5 and so
    // 2000 x 360.
    const double scale =
        std::min(static_cast<double>(kMaxWidth) / width, static_cast<double>(kMaxHeight) / height);
    // Adding 0.5 rounds to the nearest pixel. The lower clamp matters for thin pictures: 4096 x 1
    // scales its height to 0.49, which rounds to 0 and is raised to 1.
    const int w = std::clamp(static_cast<int>(width * scale + 0.5), 1, kMaxWidth);
    const int h = std::clamp(static_cast<int>(height * scale + 0.5), 1, kMaxHeight);
    return {w, h};
}

engine::Image BannerPicture::decode(const engine::ImageCodec& codec,
                                    std::span<const std::uint8_t> bytes, std::string_view what,
                                    std::string* note) {
    engine::Image picture = codec.decode(bytes, what, decodeLimits());
    const auto [w, h] = boundedSize(picture.width, picture.height);
    // A picture that already fits is returned as decoded, and `note` is left untouched.
    if (w == picture.width && h == picture.height)
        return picture;
    if (note)
        *note = std::string(what) + " is " + std::to_string(picture.width) + " x " +
                std::to_string(picture.height) + " pixels, more than a banner shows (at most " +
                std::to_string(kMaxWidth) + " x " + std::to_string(kMaxHeight) + "): scaled to " +
                std::to_string(w) + " x " + std::to_string(h);
    return shrink(picture, w, h);
}

engine::Image BannerPicture::shrink(const engine::Image& source, int width, int height) {
    // The inner max keeps the upper bound at 1 or more for an empty source, as std::clamp needs
    // bounds in order. Capping at the source size ensures that each target pixel covers at least
    // one source pixel.
    width = std::clamp(width, 1, std::max(1, source.width));
    height = std::clamp(height, 1, std::max(1, source.height));
    engine::Image out(width, height);
    if (source.empty())
        return out;
    // The source columns of each target column: [x0[x], x0[x + 1]), at least one.
    std::vector<int> x0(static_cast<std::size_t>(width) + 1);
    // Five source columns onto two give the edges 0, 2, 5, so the targets cover [0, 2) and [2, 5)
    // with no gap or overlap. The product is taken in 64 bits so that it cannot overflow an int.
    for (int x = 0; x <= width; ++x)
        x0[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<std::int64_t>(x) * source.width / width);
    // One running total of red, green, blue and opacity per target column, reused for each target
    // row. 64 bits are needed because one opaque white pixel already adds 65025 to a colour.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        const int sy0 = static_cast<int>(static_cast<std::int64_t>(y) * source.height / height);
        const int sy1 = std::max(
            sy0 + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * source.height / height));
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = sy0; sy < sy1; ++sy) {
            const std::uint8_t* row = source.row(sy);
            for (int x = 0; x < width; ++x) {
                const int b = x0[static_cast<std::size_t>(x)];
                const int e = std::max(b + 1, x0[static_cast<std::size_t>(x) + 1]);
                std::uint64_t* s = &sums[static_cast<std::size_t>(x) * 4];
                for (int sx = b; sx < e; ++sx) {
                    const std::uint8_t* p = row + static_cast<std::size_t>(sx) * 4;
                    // Opaque red beside a clear black pixel sums to red 65025 and opacity 255,
                    // which comes out as full red 255 at opacity 128; a plain average would halve
                    // the red too.
                    const std::uint64_t a = p[3];
                    s[0] += p[0] * a;
                    s[1] += p[1] * a;
                    s[2] += p[2] * a;
                    s[3] += a;
                }
            }
        }
        std::uint8_t* o = out.row(y);
        for (int x = 0; x < width; ++x) {
            const int b = x0[static_cast<std::size_t>(x)];
            const int e = std::max(b + 1, x0[static_cast<std::size_t>(x) + 1]);
            // The column range must be worked out as in the summing loop, or the count would not
            // match the pixels added.
            const std::uint64_t count = static_cast<std::uint64_t>(e - b) * (sy1 - sy0);
            const std::uint64_t* s = &sums[static_cast<std::size_t>(x) * 4];
            std::uint8_t* p = o + static_cast<std::size_t>(x) * 4;
            // A fully clear block has no weight to divide by, so it is written as clear black.
            if (s[3] == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            // Colours divide by the summed opacity, while opacity divides by the pixel count.
            // Adding half the divisor rounds to nearest.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((s[c] + s[3] / 2) / s[3]);
            p[3] = static_cast<std::uint8_t>((s[3] + count / 2) / count);
        }
    }
    return out;
}

} // namespace game
