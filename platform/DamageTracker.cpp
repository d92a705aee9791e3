/*
 * update() reduces each quad to a Mark of what decides its pixels, matches the marks against
 * last_, those of the previous frame, and gathers the rectangles where they differ. disjoint()
 * then merges and cuts these so that no pixel is listed twice. Areas are half-open, with x1 and y1
 * just outside. Each update stores its marks, size and background, so the caller has to draw what
 * is returned, or call reset(), for the next comparison to hold.
 */
#include "platform/DamageTracker.h"

#include "engine/Texture.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

using Area = SoftwareRasterizer::Area;

bool empty(const Area& a) {
    return a.x1 <= a.x0 || a.y1 <= a.y0;
}

bool touches(const Area& a, const Area& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

Area unite(const Area& a, const Area& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

std::int64_t areaOf(const Area& a) {
    // The emptiness test keeps two negative sides from giving a positive area; the cast makes the
    // product 64-bit, as it can exceed an int.
    return empty(a) ? 0 : static_cast<std::int64_t>(a.x1 - a.x0) * (a.y1 - a.y0);
}

Area intersection(const Area& a, const Area& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// What uniting two rectangles draws beyond what they cover.
std::int64_t waste(const Area& a, const Area& b) {
    // The overlap is added back because both areas counted it. Two 10 by 10 squares side by side
    // waste 200 - 100 - 100 = 0; meeting only at a corner they waste 400 - 200 = 200.
    return areaOf(unite(a, b)) - areaOf(a) - areaOf(b) + areaOf(intersection(a, b));
}

// `a` less `b`, as up to four rectangles.
void subtract(const Area& a, const Area& b, std::vector<Area>& out) {
    const Area i = intersection(a, b);
    if (empty(i)) {
        out.push_back(a);
        return;
    }
    // Full-width strips above and below the overlap, then what lies left and right of it, so the
    // parts never overlap. Taking (3,2,6,5) from (0,0,10,10) leaves 20 + 50 + 9 + 12 = 91 pixels,
    // which is 100 less the 9 removed.
    const Area parts[4] = {{a.x0, a.y0, a.x1, i.y0},
                           {a.x0, i.y1, a.x1, a.y1},
                           {a.x0, i.y0, i.x0, i.y1},
                           {i.x1, i.y0, a.x1, i.y1}};
    for (const Area& p : parts) {
        if (!empty(p)) {
            out.push_back(p);
        }
    }
}

} // namespace

std::vector<Area> DamageTracker::disjoint(std::vector<Area> areas) {
    // An empty area left in would stretch any union it joined.
    std::erase_if(areas, empty);
    // United where the rectangle around both draws little more than the two (a pass over all
    // pairs, again while any were united).
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (std::size_t j = i + 1; j < areas.size();) {
                // Two areas of 64 by 64 may waste 512 + 8192 / 8 = 1536 pixels. Side by side with
                // one 10 rows lower, they fit in 128 by 74 and waste 9472 - 8192 = 1280, so they
                // are united.
                const std::int64_t slack = 512 + (areaOf(areas[i]) + areaOf(areas[j])) / 8;
                if (touches(areas[i], areas[j]) && waste(areas[i], areas[j]) <= slack) {
                    areas[i] = unite(areas[i], areas[j]);
                    // The last area fills the gap, so j stays put to test it next. The grown area
                    // may now reach ones already passed, which the next pass picks up.
                    areas[j] = areas.back();
                    areas.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    // A few dozen at most: the pair that wastes least is united.
    constexpr std::size_t kMost = 32;
    while (areas.size() > kMost) {
        std::size_t bi = 0, bj = 1;
        std::int64_t least = -1;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                if (const std::int64_t w = waste(areas[i], areas[j]); least < 0 || w < least) {
                    least = w;
                    bi = i;
                    bj = j;
                }
            }
        }
        areas[bi] = unite(areas[bi], areas[bj]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    // Cut apart: each keeps what the ones before it do not cover.
    std::vector<Area> out, pieces, next;
    // out stays disjoint throughout: each area loses whatever out already covers before its pieces
    // join, and one that is fully covered adds nothing.
    for (const Area& a : areas) {
        pieces.assign(1, a);
        for (const Area& o : out) {
            next.clear();
            for (const Area& p : pieces) {
                subtract(p, o, next);
            }
            pieces.swap(next);
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    // Cutting can multiply the pieces; above 128 a single rectangle around them all is returned
    // instead.
    if (out.size() > 4 * kMost) {
        Area all = out.front();
        for (const Area& a : out) {
            all = unite(all, a);
        }
        out.assign(1, all);
    }
    return out;
}

Area DamageTracker::bounds(const ScreenQuad& q, int width, int height) {
    const float xs[4] = {q.origin.x, q.origin.x + q.right.x, q.origin.x + q.down.x,
                         q.origin.x + q.right.x + q.down.x};
    const float ys[4] = {q.origin.y, q.origin.y + q.right.y, q.origin.y + q.down.y,
                         q.origin.y + q.right.y + q.down.y};
    // NaN or infinity would spoil the minimum and the conversion to int, so such a quad is given
    // no area.
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            return {};
        }
    }
    auto lowest = [](const float* v) { return *std::min_element(v, v + 4); };
    auto highest = [](const float* v) { return *std::max_element(v, v + 4); };
    // Converting a double outside the range of int is undefined, and this limit leaves room for
    // the extra pixel.
    auto toInt = [](double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); };
    Area a{toInt(std::floor(lowest(xs))) - 1, toInt(std::floor(lowest(ys))) - 1,
           toInt(std::ceil(highest(xs))) + 1, toInt(std::ceil(highest(ys))) + 1};
    a.x0 = std::max(a.x0, 0);
    a.y0 = std::max(a.y0, 0);
    a.x1 = std::min(a.x1, width);
    a.y1 = std::min(a.y1, height);
    if (q.clipped) {
        a.x0 = std::max(a.x0, q.clipLeft);
        a.y0 = std::max(a.y0, q.clipTop);
        a.x1 = std::min(a.x1, q.clipRight);
        a.y1 = std::min(a.y1, q.clipBottom);
    }
    return empty(a) ? Area{} : a;
}

DamageTracker::Mark DamageTracker::markOf(const ScreenQuad& q, int width, int height) {
    Mark m;
    if (q.texture) {
        m.identity = q.texture.get();
        m.owner = std::static_pointer_cast<const void>(q.texture);
        m.version = q.texture->version();
    } else if (q.image) {
        m.identity = q.image.get();
        m.owner = std::static_pointer_cast<const void>(q.image);
    }
    m.srcX = q.srcX;
    m.srcY = q.srcY;
    m.srcW = q.srcW;
    m.srcH = q.srcH;
    m.origin = q.origin;
    m.right = q.right;
    m.down = q.down;
    m.tint = q.tint;
    m.solid = q.solid;
    m.clipU0 = q.clipU0;
    m.clipV0 = q.clipV0;
    m.clipU1 = q.clipU1;
    m.clipV1 = q.clipV1;
    m.clipped = q.clipped;
    m.clipLeft = q.clipLeft;
    m.clipTop = q.clipTop;
    m.clipRight = q.clipRight;
    m.clipBottom = q.clipBottom;
    m.area = bounds(q, width, height);
    return m;
}

// owner_before compares ownership, not addresses: false both ways means one owner. area is not
// compared, because it follows from the fields here and the frame size, and update() damages the
// whole frame when the size changes.
bool DamageTracker::Mark::same(const Mark& o) const {
    // The same address may be another picture once the first is gone.
    const bool sameOwner =
        !owner.owner_before(o.owner) && !o.owner.owner_before(owner) && !owner.expired();
    auto eq = [](engine::Vec2 a, engine::Vec2 b) { return a.x == b.x && a.y == b.y; };
    return how == o.how && identity == o.identity && sameOwner && version == o.version &&
           srcX == o.srcX && srcY == o.srcY && srcW == o.srcW && srcH == o.srcH &&
           eq(origin, o.origin) && eq(right, o.right) && eq(down, o.down) && tint == o.tint &&
           solid == o.solid && clipU0 == o.clipU0 && clipV0 == o.clipV0 && clipU1 == o.clipU1 &&
           clipV1 == o.clipV1 && clipped == o.clipped && clipLeft == o.clipLeft &&
           clipTop == o.clipTop && clipRight == o.clipRight && clipBottom == o.clipBottom;
}

std::vector<DamageTracker::Area> DamageTracker::update(const std::vector<ScreenQuad>& quads,
                                                       const SoftwareRasterizer& raster, int width,
                                                       int height, Rgba8 background) {
    const std::vector<std::uint8_t> howDrawn = raster.howDrawn(quads.size());
    std::vector<std::optional<SoftwareRasterizer::Placement>> placed =
        raster.placements(quads.size());
    std::vector<Mark> now;
    now.reserve(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        now.push_back(markOf(quads[i], width, height));
        now.back().how = howDrawn[i];
        now.back().placed = std::move(placed[i]);
    }
    std::vector<Area> damage;
    if (!valid_ || width != width_ || height != height_ || !(background == background_)) {
        damage.push_back({0, 0, width, height});
    } else {
        // Equal from the front and from the back; what lies between is compared pair by pair
        // (an animation changes quads in place), and what one list has beyond the other's
        // length damages where it is.
        std::size_t front = 0;
        while (front < now.size() && front < last_.size() && now[front].same(last_[front])) {
            ++front;
        }
        std::size_t back = 0;
        // The back match stops short of the front one so that no quad is matched twice: with A A
        // before and A now, front takes one, back gets none, and the second old A is damaged.
        while (back < now.size() - front && back < last_.size() - front &&
               now[now.size() - 1 - back].same(last_[last_.size() - 1 - back])) {
            ++back;
        }
        const std::size_t lastEnd = last_.size() - back, nowEnd = now.size() - back;
        auto whole = [&](const Mark& m) {
            if (!empty(m.area)) {
                damage.push_back(m.area);
            }
        };
        // With A B C before and A C now, front and back are both 1, lastEnd is 2 and nowEnd is 1,
        // so only B is left and damages its area.
        for (std::size_t i = front; i < std::max(lastEnd, nowEnd); ++i) {
            const Mark* was = i < lastEnd ? &last_[i] : nullptr;
            const Mark* is = i < nowEnd ? &now[i] : nullptr;
            if (was && is && is->same(*was)) {
                continue;
            }
            if (was && is) {
                // An empty list is still an answer and damages nothing; only nullopt falls through
                // to damaging both areas.
                if (auto where = pictureChange(*was, *is, raster)) {
                    damage.insert(damage.end(), where->begin(), where->end());
                    continue;
                }
            }
            if (was) {
                whole(*was);
            }
            if (is) {
                whole(*is);
            }
        }
        damage = disjoint(std::move(damage));
    }
    // Replaced only now, since was pointed into the old list.
    last_ = std::move(now);
    width_ = width;
    height_ = height;
    background_ = background;
    valid_ = true;
    return damage;
}

std::optional<std::vector<DamageTracker::Area>>
DamageTracker::pictureChange(const Mark& was, const Mark& is, const SoftwareRasterizer& raster) {
    // Only a change of picture is worth comparing pixels for: one picture moving damages where
    // it was and where it is anyway, and small ones cost less to draw than to compare.
    constexpr std::int64_t kWorthComparing = 64 * 64;
    // The two clip areas count together: two of 40 by 40 make 3200, below 4096, and are damaged
    // whole, while two of 64 by 64 make 8192 and are compared.
    if (!was.placed || !is.placed || was.how != is.how || !(was.tint == is.tint) ||
        was.placed->key == is.placed->key ||
        areaOf(was.placed->clip) + areaOf(is.placed->clip) < kWorthComparing) {
        return std::nullopt;
    }
    return differences_.between(*was.placed, *is.placed, raster);
}

} // namespace platform
