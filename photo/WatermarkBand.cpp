/*
 * Works out where a watermark falls on a picture and lays it there in place. combineWatermarkBand
 * takes its positions from the two destination functions and its lightened values from
 * bandLightenTable. bandTopRow uses the same row function, so a caller can tell which stored rows
 * stay untouched.
 */
#include "photo/WatermarkBand.h"

#include "engine/Math.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cstring>

namespace game {

// The halves are truncated separately, so the sum must not be shortened to i: heights 1920 and 301
// give i - 809 + 960 - 150 = i + 1.
int bandDestinationRow(int i, int pictureHeight, int watermarkHeight) {
    const int j = i - (pictureHeight - watermarkHeight) / 2;
    return j + pictureHeight / 2 - watermarkHeight / 2;
}

int bandDestinationColumn(int k, int pictureWidth, int watermarkWidth) {
    return k + pictureWidth / 2 - watermarkWidth / 2;
}

int bandTopRow(int pictureHeight, int watermarkHeight) {
    int top = pictureHeight;
    for (int i = 0; i < watermarkHeight; ++i) {
        const int row = bandDestinationRow(i, pictureHeight, watermarkHeight);
        // Flips to a row counted from the top: height 1920 and watermark height 270 give rows
        // 0..269 and a result of 1650.
        if (row >= 0 && row < pictureHeight)
            top = std::min(top, pictureHeight - 1 - row);
    }
    return top;
}

const std::array<std::uint8_t, 256>& bandLightenTable() {
    // Built through a texture, so the rounding and saturation are the texture's own.
    static const std::array<std::uint8_t, 256> table = [] {
        engine::Texture texture(256, 1);
        for (int v = 0; v < 256; ++v) {
            const float f = static_cast<float>(v) / 255.0f;
            texture.setPixel(v, 0, engine::Color{f + 0.3f, f + 0.3f, f + 0.3f, 1.0f});
        }
        std::array<std::uint8_t, 256> out{};
        for (int v = 0; v < 256; ++v)
            out[static_cast<std::size_t>(v)] = texture.image().at(v, 0)[0];
        return out;
    }();
    return table;
}

void combineWatermarkBand(engine::Image& picture, const engine::Image& watermark) {
    if (picture.empty() || watermark.empty())
        return;
    const auto& lighten = bandLightenTable();
    const int W = picture.width, H = picture.height;
    const int w = watermark.width, h = watermark.height;
    // Columns of the watermark that land inside the picture.
    int k0 = 0, k1 = w;
    // A watermark wider than the picture is trimmed on both sides: W 100 and w 104 put column k at
    // k - 2, which leaves columns 2 to 101.
    while (k0 < k1 && bandDestinationColumn(k0, W, w) < 0)
        ++k0;
    while (k1 > k0 && bandDestinationColumn(k1 - 1, W, w) >= W)
        --k1;
    for (int i = 0; i < h; ++i) {
        const int row = bandDestinationRow(i, H, h);
        if (row < 0 || row >= H)
            continue;
        const std::uint8_t* m = watermark.row(h - 1 - i);
        std::uint8_t* p = picture.row(H - 1 - row);
        for (int k = k0; k < k1; ++k) {
            const std::uint8_t* src = m + static_cast<std::size_t>(k) * 4;
            std::uint8_t* dst = p + static_cast<std::size_t>(bandDestinationColumn(k, W, w)) * 4;
            // Alpha 254 and below are treated alike: nothing is blended, and the watermark's own
            // colour is ignored.
            if (src[3] == 255) {
                std::memcpy(dst, src, 4);
            } else {
                dst[0] = lighten[dst[0]];
                dst[1] = lighten[dst[1]];
                dst[2] = lighten[dst[2]];
                dst[3] = 255; // alpha + 1 saturates
            }
        }
    }
}

} // namespace game
