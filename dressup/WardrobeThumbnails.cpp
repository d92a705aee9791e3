/*
 * Turns full-size wardrobe pictures into small square sprites and remembers them by folder. For
 * each picture, make finds the visible box inside the sprite's rectangle, fits it into the square
 * and resamples it pixel by pixel, by averaging or by bilinear blending depending on the scale.
 * Samples are summed with colour multiplied by alpha, and store turns the sums back into plain
 * colour and coverage. The result has its own texture and doesn't refer to the source picture.
 */
#include "dressup/WardrobeThumbnails.h"

#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The visible part of a picture: the smallest box (rows from the top) holding every pixel whose
// alpha is above `threshold`, within the given box.
struct Box {
    // Exclusive ends make the width simply x1 - x0, and a box with x1 at or below x0 is empty.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x1, y1 exclusive
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Box visibleBox(const engine::Image& image, Box within, std::uint8_t threshold = 8) {
    // The box starts inside out, so the first visible pixel sets all four sides through min and
    // max. If no pixel qualifies it stays inside out and empty() reports true. An alpha of 8 is
    // still ignored at the default threshold; 9 counts.
    Box out{within.x1, within.y1, within.x0, within.y0};
    for (int y = within.y0; y < within.y1; ++y) {
        const std::uint8_t* p = image.at(within.x0, y);
        for (int x = within.x0; x < within.x1; ++x, p += 4) {
            if (p[3] <= threshold)
                continue;
            out.x0 = std::min(out.x0, x);
            out.x1 = std::max(out.x1, x + 1);
            out.y0 = std::min(out.y0, y);
            out.y1 = std::max(out.y1, y + 1);
        }
    }
    return out;
}

// Premultiplied sample of the source pixel (clamped to the box).
void addPixel(const engine::Image& src, const Box& box, int x, int y, float w, float acc[4]) {
    // The box must not be empty, or the upper bound would fall below the lower one, which
    // std::clamp doesn't allow.
    x = std::clamp(x, box.x0, box.x1 - 1);
    y = std::clamp(y, box.y0, box.y1 - 1);
    const std::uint8_t* p = src.at(x, y);
    const float a = p[3] / 255.0f;
    // Weighting colour by alpha keeps the hidden colour of transparent pixels from bleeding into
    // the edges of the piece.
    acc[0] += w * a * p[0];
    acc[1] += w * a * p[1];
    acc[2] += w * a * p[2];
    acc[3] += w * a;
}

// Colour is divided by the summed alpha, but alpha by the total weight. With one opaque red sample
// out of four, red stays 255 while alpha is 0.25 * 255 + 0.5, stored as 64. With no alpha gathered
// the pixel is left untouched, which also avoids dividing by zero.
void store(std::uint8_t* out, const float acc[4], float weight) {
    if (weight <= 0 || acc[3] <= 0)
        return;
    const float a = acc[3] / weight;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(std::clamp(acc[c] / acc[3], 0.0f, 255.0f) + 0.5f);
    out[3] = static_cast<std::uint8_t>(std::clamp(a * 255.0f, 0.0f, 255.0f) + 0.5f);
}

} // namespace

std::shared_ptr<engine::Sprite> WardrobeThumbnails::make(const engine::Sprite& picture) {
    engine::Image thumb(kSize, kSize);
    const auto& texture = picture.texture();
    if (texture) {
        const engine::Image& src = texture->image();
        // The sprite's rect counts rows from the bottom; the image's from the top.
        const engine::Rect& r = picture.rect();
        // With an image 100 rows high and a rect at y 10 of height 30, the rows from the top run
        // from 60 up to, but not including, 90.
        Box within{static_cast<int>(r.x), src.height - static_cast<int>(r.y + r.height),
                   static_cast<int>(r.x + r.width), src.height - static_cast<int>(r.y)};
        // Clamping keeps the scan within the image's memory when the rect reaches past its edges.
        within.x0 = std::clamp(within.x0, 0, src.width);
        within.x1 = std::clamp(within.x1, 0, src.width);
        within.y0 = std::clamp(within.y0, 0, src.height);
        within.y1 = std::clamp(within.y1, 0, src.height);
        const Box box = within.empty() ? Box{} : visibleBox(src, within);
        if (!box.empty()) {
            // The longer side sets the scale for both axes, so the piece keeps its proportions.
            const int side = std::max(box.x1 - box.x0, box.y1 - box.y0);
            const float inner = kSize - 2.0f * kMargin;
            // A side of 280 gives 140 / 280 = 0.5, so step is 2 source pixels. A side of 40 would
            // give 3.5 but is held to 2.5, so the piece fills 100 of the 160 pixels.
            const float scale = std::min(inner / static_cast<float>(side), kMaxZoom); // dst/src
            const float cx = (box.x0 + box.x1) * 0.5f, cy = (box.y0 + box.y1) * 0.5f;
            const float step = 1.0f / scale; // source pixels per thumbnail pixel
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    // the source area under this thumbnail pixel
                    const float sx0 = cx + (x - kSize * 0.5f) * step;
                    // Thumbnail coordinate 80 maps to the centre of the visible box, which centres
                    // the piece.
                    const float sy0 = cy + (y - kSize * 0.5f) * step;
                    float acc[4] = {0, 0, 0, 0};
                    float weight = 0;
                    if (step > 1.0f) { // shrinking: average the covered pixels
                        // Rounding up keeps samples at most one source pixel apart: a step of 2.3
                        // takes 3 x 3 = 9 samples.
                        const int n = static_cast<int>(std::ceil(step));
                        for (int j = 0; j < n; ++j)
                            for (int i = 0; i < n; ++i) {
                                const float px = sx0 + (i + 0.5f) * step / n;
                                const float py = sy0 + (j + 0.5f) * step / n;
                                if (px < box.x0 || px >= box.x1 || py < box.y0 || py >= box.y1) {
                                    // Samples outside the box add weight but no alpha, so edge
                                    // pixels fade and the space around the piece stays clear
                                    // instead of repeating its border.
                                    weight += 1;
                                    continue;
                                }
                                addPixel(src, box, static_cast<int>(px), static_cast<int>(py), 1,
                                         acc);
                                weight += 1;
                            }
                    } else { // growing: bilinear between pixel centres
                        // The last 0.5 moves from pixel edges to pixel centres, so a whole-number
                        // position falls exactly on one source pixel.
                        const float px = sx0 + step * 0.5f - 0.5f, py = sy0 + step * 0.5f - 0.5f;
                        if (px < box.x0 - 1 || px >= box.x1 || py < box.y0 - 1 || py >= box.y1)
                            continue;
                        // Positions can be just below zero, where a plain cast would round the
                        // wrong way: -0.3 must give -1, with a fraction of 0.7.
                        const int ix = static_cast<int>(std::floor(px));
                        const int iy = static_cast<int>(std::floor(py));
                        const float fx = px - ix, fy = py - iy;
                        const auto inside = [&](int qx, int qy) {
                            return qx >= box.x0 && qx < box.x1 && qy >= box.y0 && qy < box.y1;
                        };
                        const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy,
                                            fx * fy};
                        const int qx[4] = {ix, ix + 1, ix, ix + 1};
                        const int qy[4] = {iy, iy, iy + 1, iy + 1};
                        for (int k = 0; k < 4; ++k) {
                            if (inside(qx[k], qy[k]))
                                addPixel(src, box, qx[k], qy[k], w[k], acc);
                            // The weight is added even for a neighbour outside the box, so the
                            // four always total about 1 and the border blends into transparency.
                            weight += w[k];
                        }
                    }
                    store(thumb.at(x, y), acc, weight);
                }
            }
        }
    }
    auto made = std::make_shared<engine::Texture>(std::move(thumb));
    made->setName(picture.name() + " (thumbnail)");
    return engine::Sprite::create(std::move(made), {0.5f, 0.5f}, 100.0f,
                                  picture.name() + " (thumbnail)");
}

const std::vector<std::shared_ptr<engine::Sprite>>&
WardrobeThumbnails::of(engine::Resources& store, const std::string& folder) {
    // An empty result is remembered too, so a folder that held nothing isn't loaded again by this
    // object.
    auto found = made_.find(folder);
    if (found != made_.end())
        return found->second;
    std::vector<std::shared_ptr<engine::Sprite>> thumbs;
    for (const auto& picture : store.loadAllSprites(folder))
        if (picture)
            thumbs.push_back(make(*picture));
    // The decoded pictures are no longer needed: only the small thumbnails stay.
    store.unloadUnused();
    // References to map elements survive later insertions, so the returned list stays valid while
    // other folders are added.
    return made_.emplace(folder, std::move(thumbs)).first->second;
}

} // namespace game
