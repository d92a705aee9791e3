/*
 * Finds the screen rectangles where two placed cached pictures give different pixels, and
 * remembers recent answers. A request first looks for a remembered pair; on a miss both pictures
 * are fetched from the rasterizer and compared row by row over the area their two clips span.
 * Differing pixels mark coarse tiles, and the marked tiles are then joined into rectangles, first
 * along a row and then downwards. Remembered entries are dropped once an owner has expired, or,
 * when the list is full, by longest time unused.
 */
#include "platform/PictureDifferences.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

using Area = PictureDifferences::Area;

// The stored pixels of one picture along a screen row: columns [x0, x1) are stored, starting
// at `pixels`; every other column is transparent.
struct RowPart {
    // Null means the whole row is transparent; x0 and x1 are then both 0 and say nothing about a
    // position.
    const std::uint8_t* pixels = nullptr;
    int x0 = 0, x1 = 0;
};

// Cuts the stored box to the clip, in screen columns. With p.x 100, boxX 5, boxW 20 and a clip
// from 110 to 200, the part is [110, 125) and starts at picture column 10.
RowPart rowOf(const ScaledSprite& s, const SoftwareRasterizer::Placement& p, int y) {
    const Area& c = p.clip;
    const int row = y - p.y;
    if (y < c.y0 || y >= c.y1 || s.emptyBox() || row < s.boxY || row >= s.boxY + s.boxH) {
        return {};
    }
    const int x0 = std::max(c.x0, p.x + s.boxX);
    const int x1 = std::min(c.x1, p.x + s.boxX + s.boxW);
    if (x1 <= x0) {
        return {};
    }
    return {s.pixel(x0 - p.x, row), x0, x1};
}

std::uint32_t valueAt(const RowPart& r, int x) {
    if (x < r.x0 || x >= r.x1) {
        return 0;
    }
    std::uint32_t v;
    // The four bytes are only compared for equality, so their order within the word does not
    // matter.
    std::memcpy(&v, r.pixels + static_cast<std::size_t>(x - r.x0) * 4, 4);
    // An invisible pixel is never drawn, whatever its colour channels hold.
    return r.pixels[static_cast<std::size_t>(x - r.x0) * 4 + 3] == 0 ? 0 : v;
}

} // namespace

std::vector<Area> PictureDifferences::compare(const ScaledSprite& a, const Placement& at,
                                              const ScaledSprite& b, const Placement& bt) {
    // Spans both clips, so a pixel inside just one of them is compared with transparency.
    const Area all{std::min(at.clip.x0, bt.clip.x0), std::min(at.clip.y0, bt.clip.y0),
                   std::max(at.clip.x1, bt.clip.x1), std::max(at.clip.y1, bt.clip.y1)};
    if (all.x1 <= all.x0 || all.y1 <= all.y0) {
        return {};
    }
    // Tiles of the region that hold a differing pixel.
    const int cols = (all.x1 - all.x0 + kTileWidth - 1) / kTileWidth;
    const int rows = (all.y1 - all.y0 + kTileHeight - 1) / kTileHeight;
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(cols) * rows, 0);
    for (int y = all.y0; y < all.y1; ++y) {
        const RowPart ra = rowOf(a, at, y), rb = rowOf(b, bt, y);
        if (!ra.pixels && !rb.pixels) {
            continue;
        }
        // An empty row's zeros must not widen the range: with all.x0 at 100 they would give a
        // negative tile index.
        const int from = std::min(ra.pixels ? ra.x0 : rb.x0, rb.pixels ? rb.x0 : ra.x0);
        const int to = std::max(ra.pixels ? ra.x1 : rb.x1, rb.pixels ? rb.x1 : ra.x1);
        std::uint8_t* tiles = marked.data() + static_cast<std::size_t>((y - all.y0) / kTileHeight) *
                                                  static_cast<std::size_t>(cols);
        for (int x = from; x < to; ++x) {
            const int tile = (x - all.x0) / kTileWidth;
            if (tiles[tile] != 0) {
                // The loop's own ++x then lands on the next tile: from all.x0 10, tile 0 sets x to
                // 41 and the scan goes on at 42.
                x = all.x0 + (tile + 1) * kTileWidth - 1; // the rest of this tile is known
                continue;
            }
            if (valueAt(ra, x) != valueAt(rb, x)) {
                tiles[tile] = 1;
                x = all.x0 + (tile + 1) * kTileWidth - 1;
            }
        }
    }
    // Each row of tiles as runs of marked tiles; a run directly below one of the same columns
    // lengthens it.
    std::vector<Area> out;
    // Indices into `out`, which stay valid when push_back moves its elements.
    std::vector<std::size_t> above, here; // runs of the tile row before, of this one
    for (int r = 0; r < rows; ++r) {
        here.clear();
        const int y0 = all.y0 + r * kTileHeight, y1 = std::min(all.y1, y0 + kTileHeight);
        for (int c = 0; c < cols;) {
            if (marked[static_cast<std::size_t>(r) * cols + c] == 0) {
                ++c;
                continue;
            }
            int e = c;
            while (e < cols && marked[static_cast<std::size_t>(r) * cols + e] != 0) {
                ++e;
            }
            const int x0 = all.x0 + c * kTileWidth, x1 = std::min(all.x1, all.x0 + e * kTileWidth);
            const auto same = std::find_if(above.begin(), above.end(), [&](std::size_t i) {
                return out[i].x0 == x0 && out[i].x1 == x1 && out[i].y1 == y0;
            });
            if (same != above.end()) {
                out[*same].y1 = y1;
                here.push_back(*same);
            } else {
                out.push_back({x0, y0, x1, y1});
                here.push_back(out.size() - 1);
            }
            c = e;
        }
        above.swap(here);
    }
    return out;
}

bool PictureDifferences::samePlace(const Placement& a, const Placement& b) {
    // Neither owner ordering before the other means they share one control block. Two empty owners
    // would also pass that test, so an expired one is refused.
    const bool sameOwner =
        !a.owner.owner_before(b.owner) && !b.owner.owner_before(a.owner) && !a.owner.expired();
    return sameOwner && a.key == b.key && a.x == b.x && a.y == b.y && a.clip == b.clip;
}

std::optional<std::vector<Area>> PictureDifferences::between(const Placement& before,
                                                             const Placement& now,
                                                             const SoftwareRasterizer& raster) {
    ++uses_;
    for (Entry& e : entries_) {
        if (samePlace(e.before, before) && samePlace(e.now, now)) {
            e.lastUsed = uses_;
            return e.areas;
        }
    }
    const ScaledSprite* a = raster.cachedPicture(before);
    const ScaledSprite* b = raster.cachedPicture(now);
    if (!a || !b) {
        return std::nullopt;
    }
    std::erase_if(entries_,
                  [](const Entry& e) { return e.before.owner.expired() || e.now.owner.expired(); });
    if (entries_.size() >= kMostRemembered) {
        entries_.erase(
            std::min_element(entries_.begin(), entries_.end(), [](const Entry& x, const Entry& y) {
                return x.lastUsed < y.lastUsed;
            }));
    }
    // An empty list is remembered too: it means no difference, unlike nullopt, which means no
    // comparison was possible.
    entries_.push_back({before, now, compare(*a, before, *b, now), uses_});
    return entries_.back().areas;
}

} // namespace platform
