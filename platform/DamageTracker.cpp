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

// Merges rectangles that touch until none do; beyond a handful, one rectangle around them all.
std::vector<Area> disjoint(std::vector<Area> areas) {
    constexpr std::size_t kMost = 12;
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                if (touches(areas[i], areas[j])) {
                    areas[i] = unite(areas[i], areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    if (areas.size() > kMost) {
        Area all = areas.front();
        for (const Area& a : areas) {
            all = unite(all, a);
        }
        areas.assign(1, all);
    }
    return areas;
}

} // namespace

Area DamageTracker::bounds(const ScreenQuad& q, int width, int height) {
    const float xs[4] = {q.origin.x, q.origin.x + q.right.x, q.origin.x + q.down.x,
                         q.origin.x + q.right.x + q.down.x};
    const float ys[4] = {q.origin.y, q.origin.y + q.right.y, q.origin.y + q.down.y,
                         q.origin.y + q.right.y + q.down.y};
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            return {};
        }
    }
    auto lowest = [](const float* v) { return *std::min_element(v, v + 4); };
    auto highest = [](const float* v) { return *std::max_element(v, v + 4); };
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
                                                       const std::vector<std::uint8_t>& howDrawn,
                                                       int width, int height, Rgba8 background) {
    std::vector<Mark> now;
    now.reserve(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        now.push_back(markOf(quads[i], width, height));
        now.back().how = i < howDrawn.size() ? howDrawn[i] : 0;
    }
    std::vector<Area> damage;
    if (!valid_ || width != width_ || height != height_ || !(background == background_)) {
        damage.push_back({0, 0, width, height});
    } else {
        // Equal from the front and from the back; what lies between changed.
        std::size_t front = 0;
        while (front < now.size() && front < last_.size() && now[front].same(last_[front])) {
            ++front;
        }
        std::size_t back = 0;
        while (back < now.size() - front && back < last_.size() - front &&
               now[now.size() - 1 - back].same(last_[last_.size() - 1 - back])) {
            ++back;
        }
        for (std::size_t i = front; i < last_.size() - back; ++i) {
            if (!empty(last_[i].area)) {
                damage.push_back(last_[i].area);
            }
        }
        for (std::size_t i = front; i < now.size() - back; ++i) {
            if (!empty(now[i].area)) {
                damage.push_back(now[i].area);
            }
        }
        damage = disjoint(std::move(damage));
    }
    last_ = std::move(now);
    width_ = width;
    height_ = height;
    background_ = background;
    valid_ = true;
    return damage;
}

} // namespace platform
