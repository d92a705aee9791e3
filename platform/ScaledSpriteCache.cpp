#include "platform/ScaledSpriteCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace platform {

namespace {

// The source pixels (and weights) that make one destination pixel along one axis.
struct Taps {
    std::vector<int> first;      // per destination index: first source index
    std::vector<int> count;      // per destination index: how many source pixels
    std::vector<float> weights;  // count weights per destination index, concatenated
    std::vector<int> weightBase; // per destination index: offset into weights
};

Taps makeTaps(int sourceSize, int targetSize) {
    Taps t;
    t.first.resize(static_cast<std::size_t>(targetSize));
    t.count.resize(static_cast<std::size_t>(targetSize));
    t.weightBase.resize(static_cast<std::size_t>(targetSize));
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (int d = 0; d < targetSize; ++d) {
        const auto di = static_cast<std::size_t>(d);
        t.weightBase[di] = static_cast<int>(t.weights.size());
        if (scale > 1.0) {
            // Shrinking: the average over the source interval the pixel covers.
            const double a = d * scale;
            const double b = std::min<double>(sourceSize, (d + 1) * scale);
            const int i0 = static_cast<int>(std::floor(a));
            const int i1 = std::min(sourceSize - 1, static_cast<int>(std::ceil(b)) - 1);
            t.first[di] = i0;
            t.count[di] = i1 - i0 + 1;
            for (int i = i0; i <= i1; ++i) {
                const double lo = std::max<double>(a, i);
                const double hi = std::min<double>(b, i + 1);
                t.weights.push_back(static_cast<float>((hi - lo) / (b - a)));
            }
        } else {
            // Growing (or same size): bilinear between the two nearest pixel centres.
            double pos = (d + 0.5) * scale - 0.5;
            pos = std::clamp(pos, 0.0, static_cast<double>(sourceSize - 1));
            const int i0 = static_cast<int>(std::floor(pos));
            const int i1 = std::min(i0 + 1, sourceSize - 1);
            const auto f = static_cast<float>(pos - i0);
            t.first[di] = i0;
            if (i1 == i0 || f == 0.0f) {
                t.count[di] = 1;
                t.weights.push_back(1.0f);
            } else {
                t.count[di] = 2;
                t.weights.push_back(1.0f - f);
                t.weights.push_back(f);
            }
        }
    }
    return t;
}

std::uint8_t toByte(float v) {
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= 255.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(v + 0.5f);
}

} // namespace

void ScaledSprite::findRuns() {
    runs.clear();
    rowFirstRun.assign(static_cast<std::size_t>(height) + 1, 0);
    for (int y = 0; y < height; ++y) {
        rowFirstRun[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(runs.size());
        const std::uint8_t* p = row(y);
        int x = 0;
        while (x < width) {
            const std::uint8_t a = p[x * 4 + 3];
            if (a == 0) {
                ++x;
                continue;
            }
            const RunKind kind = a == 255 ? RunKind::Opaque : RunKind::Translucent;
            const int begin = x;
            // A translucent run swallows short stretches of other pixels so that an
            // antialiased edge is one run, not many.
            while (x < width) {
                const std::uint8_t b = p[x * 4 + 3];
                if (kind == RunKind::Opaque ? b != 255 : (b == 0 || b == 255)) {
                    break;
                }
                ++x;
            }
            if (!runs.empty() && rowFirstRun[static_cast<std::size_t>(y)] < runs.size() &&
                runs.back().end == begin && runs.back().kind == kind) {
                runs.back().end = x;
            } else {
                runs.push_back({begin, x, kind});
            }
        }
    }
    rowFirstRun[static_cast<std::size_t>(height)] = static_cast<std::uint32_t>(runs.size());

    // A sample at (x, y) reads (x..x+1, y..y+1): a visible pixel p marks the blocks of p - 1 and
    // p on each axis.
    blocksWide = (width >> kBlockShift) + 1;
    const int blocksHigh = (height >> kBlockShift) + 1;
    blocks.assign(static_cast<std::size_t>(blocksWide) * blocksHigh, 0);
    auto mark = [&](int bx, int by) {
        blocks[static_cast<std::size_t>(by) * blocksWide + static_cast<std::size_t>(bx)] = 1;
    };
    for (int y = 0; y < height; ++y) {
        const int by0 = std::max(y - 1, 0) >> kBlockShift, by1 = y >> kBlockShift;
        for (std::uint32_t r = rowFirstRun[static_cast<std::size_t>(y)];
             r < rowFirstRun[static_cast<std::size_t>(y) + 1]; ++r) {
            const int bx0 = std::max(runs[r].begin - 1, 0) >> kBlockShift;
            const int bx1 = (runs[r].end - 1) >> kBlockShift;
            for (int bx = bx0; bx <= bx1; ++bx) {
                mark(bx, by0);
                mark(bx, by1);
            }
        }
    }
}

ScaledSprite ScaledSpriteCache::scale(const engine::Image& source, int srcX, int srcY, int srcW,
                                      int srcH, int width, int height, bool flipX, bool flipY,
                                      const ParallelFor& parallel) {
    ScaledSprite out;
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.premultiplied.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    // Clamp the source rectangle to the picture.
    const int x0 = std::clamp(srcX, 0, std::max(source.width, 0));
    const int y0 = std::clamp(srcY, 0, std::max(source.height, 0));
    const int x1 = std::clamp(srcX + srcW, x0, std::max(source.width, 0));
    const int y1 = std::clamp(srcY + srcH, y0, std::max(source.height, 0));
    const int sw = x1 - x0;
    const int sh = y1 - y0;
    if (out.width == 0 || out.height == 0 || sw == 0 || sh == 0 ||
        source.rgba.size() < static_cast<std::size_t>(source.width) * source.height * 4) {
        out.findRuns();
        return out;
    }
    constexpr int kChunkRows = 32;
    auto forRows = [&](int rows, const std::function<void(int, int)>& work) {
        const int chunks = (rows + kChunkRows - 1) / kChunkRows;
        auto chunk = [&](int c) { work(c * kChunkRows, std::min(rows, (c + 1) * kChunkRows)); };
        if (parallel && chunks > 1) {
            parallel(chunks, chunk);
        } else {
            for (int c = 0; c < chunks; ++c) {
                chunk(c);
            }
        }
    };

    // Both passes run strip by strip: every strip of destination rows makes the horizontal pass
    // (sw x rows -> width x rows, premultiplied, in floats) over just the source rows it reads,
    // then the vertical pass from those. A source row shared by two strips is scaled by both, to
    // the same values, so no float copy of the whole source is ever held.
    const Taps tx = makeTaps(sw, out.width);
    const Taps ty = makeTaps(sh, out.height);
    auto horizontal = [&](int y, float* row, float* m) {
        const std::uint8_t* p = source.at(x0, y0 + y);
        for (int x = 0; x < sw; ++x, p += 4) {
            const float a = p[3] / 255.0f;
            float* q = row + static_cast<std::size_t>(x) * 4;
            q[0] = p[0] * a;
            q[1] = p[1] * a;
            q[2] = p[2] * a;
            q[3] = p[3];
        }
        for (int d = 0; d < out.width; ++d) {
            const auto di = static_cast<std::size_t>(d);
            float acc[4] = {0, 0, 0, 0};
            const float* w = tx.weights.data() + tx.weightBase[di];
            const float* s = row + static_cast<std::size_t>(tx.first[di]) * 4;
            for (int k = 0; k < tx.count[di]; ++k) {
                for (int c = 0; c < 4; ++c) {
                    acc[c] += s[k * 4 + c] * w[k];
                }
            }
            const int dx = flipX ? out.width - 1 - d : d;
            for (int c = 0; c < 4; ++c) {
                m[dx * 4 + c] = acc[c];
            }
        }
    };
    forRows(out.height, [&](int rowBegin, int rowEnd) {
        // Taps start in order, so the strip reads source rows [srcBegin, srcEnd).
        const int srcBegin = ty.first[static_cast<std::size_t>(rowBegin)];
        int srcEnd = srcBegin;
        for (int d = rowBegin; d < rowEnd; ++d) {
            const auto di = static_cast<std::size_t>(d);
            srcEnd = std::max(srcEnd, ty.first[di] + ty.count[di]);
        }
        const auto rowStride = static_cast<std::size_t>(out.width) * 4;
        std::vector<float> row(static_cast<std::size_t>(sw) * 4);
        // Every element is written before it is read: no need to clear it first.
        const auto mid = std::make_unique_for_overwrite<float[]>(
            static_cast<std::size_t>(srcEnd - srcBegin) * rowStride);
        for (int y = srcBegin; y < srcEnd; ++y) {
            horizontal(y, row.data(),
                       mid.get() + static_cast<std::size_t>(y - srcBegin) * rowStride);
        }
        for (int d = rowBegin; d < rowEnd; ++d) {
            const auto di = static_cast<std::size_t>(d);
            const int dy = flipY ? out.height - 1 - d : d;
            std::uint8_t* q =
                out.premultiplied.data() + static_cast<std::size_t>(dy) * out.width * 4;
            const float* w = ty.weights.data() + ty.weightBase[di];
            for (int x = 0; x < out.width; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (int k = 0; k < ty.count[di]; ++k) {
                    const float* s =
                        mid.get() +
                        static_cast<std::size_t>(ty.first[di] + k - srcBegin) * rowStride +
                        static_cast<std::size_t>(x) * 4;
                    for (int c = 0; c < 4; ++c) {
                        acc[c] += s[c] * w[k];
                    }
                }
                const std::uint8_t a = toByte(acc[3]);
                // Colour channels never exceed alpha in premultiplied form.
                q[x * 4 + 0] = std::min(toByte(acc[0]), a);
                q[x * 4 + 1] = std::min(toByte(acc[1]), a);
                q[x * 4 + 2] = std::min(toByte(acc[2]), a);
                q[x * 4 + 3] = a;
            }
        }
    });
    out.findRuns();
    return out;
}

std::size_t ScaledSpriteCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>{}(k.identity);
    auto mix = [&h](std::uint64_t v) {
        h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    };
    mix(k.version);
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.srcX)) << 32) |
        static_cast<std::uint32_t>(k.srcY));
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.srcW)) << 32) |
        static_cast<std::uint32_t>(k.srcH));
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.width)) << 32) |
        static_cast<std::uint32_t>(k.height));
    mix((k.flipX ? 1u : 0u) | (k.flipY ? 2u : 0u));
    return h;
}

ScaledSpriteCache::ScaledSpriteCache(std::size_t byteBudget, int keepFrames)
    : budget_(byteBudget), keepFrames_(keepFrames) {}

const ScaledSprite* ScaledSpriteCache::find(const Key& key,
                                            const std::weak_ptr<const void>& owner) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        return nullptr;
    }
    if (!it->second.owner.owner_before(owner) && !owner.owner_before(it->second.owner) &&
        !it->second.owner.expired()) {
        it->second.lastUsed = frame_;
        ++hits_;
        return &it->second.sprite;
    }
    // Same address, another object (the old one was freed and its memory reused).
    bytes_ -= it->second.sprite.bytes();
    entries_.erase(it);
    return nullptr;
}

const ScaledSprite& ScaledSpriteCache::insert(const Key& key, std::weak_ptr<const void> owner,
                                              ScaledSprite sprite) {
    ++misses_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        const bool replaced = it->first.identity == key.identity &&
                              (it->first.version < key.version || it->first == key);
        if (replaced) {
            bytes_ -= it->second.sprite.bytes();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    Entry e;
    e.owner = std::move(owner);
    e.lastUsed = frame_;
    e.sprite = std::move(sprite);
    bytes_ += e.sprite.bytes();
    auto [pos, inserted] = entries_.emplace(key, std::move(e));
    (void)inserted;
    return pos->second.sprite;
}

const ScaledSprite& ScaledSpriteCache::get(const Key& key, const std::weak_ptr<const void>& owner,
                                           const std::function<const engine::Image&()>& pixels) {
    if (const ScaledSprite* s = find(key, owner)) {
        return *s;
    }
    return insert(key, owner,
                  scale(pixels(), key.srcX, key.srcY, key.srcW, key.srcH, key.width, key.height,
                        key.flipX, key.flipY));
}

bool ScaledSpriteCache::isChanging(const void* identity, int width, int height,
                                   std::uint64_t version) {
    constexpr std::uint64_t kSettleFrames = 8;
    auto [it, fresh] = sizes_.try_emplace(identity);
    SizeHistory& h = it->second;
    if (!fresh && h.lastSeen == frame_) {
        // Drawn again in this frame (an icon used twice, at two sizes): the first draw of each
        // frame is what is compared.
        return h.changed && frame_ - h.lastChange < kSettleFrames;
    }
    if (!fresh && (h.width != width || h.height != height || h.version != version) &&
        frame_ - h.lastSeen <= 1) {
        h.lastChange = frame_;
        h.changed = true;
    }
    h.width = width;
    h.height = height;
    h.version = version;
    h.lastSeen = frame_;
    return h.changed && frame_ - h.lastChange < kSettleFrames;
}

void ScaledSpriteCache::endFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        const bool stale = it->second.owner.expired() ||
                           frame_ - it->second.lastUsed >= static_cast<std::uint64_t>(keepFrames_);
        if (stale) {
            bytes_ -= it->second.sprite.bytes();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = sizes_.begin(); it != sizes_.end();) {
        it = frame_ - it->second.lastSeen > 2 ? sizes_.erase(it) : std::next(it);
    }
    if (bytes_ > budget_) {
        std::vector<std::pair<std::uint64_t, Key>> order;
        order.reserve(entries_.size());
        for (const auto& [k, e] : entries_) {
            order.emplace_back(e.lastUsed, k);
        }
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [used, k] : order) {
            if (bytes_ <= budget_ || used == frame_) {
                break;
            }
            auto it = entries_.find(k);
            bytes_ -= it->second.sprite.bytes();
            entries_.erase(it);
        }
    }
    ++frame_;
}

void ScaledSpriteCache::clear() {
    entries_.clear();
    sizes_.clear();
    bytes_ = 0;
}

} // namespace platform
