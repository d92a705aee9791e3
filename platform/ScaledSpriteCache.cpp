/*
 * Keeps scaled pictures from frame to frame and derives from their alpha which runs and blocks are
 * worth drawing. A request goes through find(), and on a miss the scaled result is handed to
 * insert(), whether get() or the caller does the scaling. The counter frame_ is the clock for
 * entries and for the size and place histories, and it moves only in endFrame(). Each path that
 * adds or erases an entry adjusts bytes_ by that sprite's size, which is what makeRoom() compares
 * with the budget.
 */
#include "platform/ScaledSpriteCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// The first column in [x, end) of a row of RGBA pixels whose alpha is not `alpha`.
int skipAlpha(const std::uint8_t* p, int x, int end, std::uint8_t alpha) {
#if defined(__x86_64__) || defined(__i386__)
    // x86 is little-endian, so the fourth byte of an RGBA pixel is the top byte of its 32-bit
    // lane; the mask removes the colour before comparing.
    const __m128i mask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i want = _mm_set1_epi32(static_cast<int>(std::uint32_t{alpha} << 24));
    auto same = [&](int at) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + static_cast<std::size_t>(at) * 4));
        return _mm_cmpeq_epi32(_mm_and_si128(v, mask), want);
    };
    // A group with a mismatch ends the loop without advancing x, and the narrower loops find the
    // exact column. With the first mismatch at 22 in a long row, this loop stops at 16, the next
    // at 20 and the last at 22. The bounds keep each load inside the row.
    for (; x + 16 <= end; x += 16) {
        const __m128i all = _mm_and_si128(_mm_and_si128(same(x), same(x + 4)),
                                          _mm_and_si128(same(x + 8), same(x + 12)));
        if (_mm_movemask_epi8(all) != 0xffff) {
            break;
        }
    }
    for (; x + 4 <= end; x += 4) {
        if (_mm_movemask_epi8(same(x)) != 0xffff) {
            break;
        }
    }
#endif
    while (x < end && p[static_cast<std::size_t>(x) * 4 + 3] == alpha) {
        ++x;
    }
    return x;
}

} // namespace

void ScaledSprite::appendRowRuns(const std::uint8_t* p, int boxX, int boxW,
                                 std::vector<Run>& runs) {
    // Columns of the box, relative to it, turned into picture columns as runs are stored.
    const std::size_t rowStart = runs.size();
    int x = 0;
    while (x < boxW) {
        x = skipAlpha(p, x, boxW, 0);
        if (x == boxW) {
            break;
        }
        // Alpha is not 0 here, so a run starts. With boxX 10, the alphas 0 0 255 255 128 0 give an
        // opaque run [12, 14) and a translucent run [14, 15).
        const std::uint8_t a = p[x * 4 + 3];
        const RunKind kind = a == 255 ? RunKind::Opaque : RunKind::Translucent;
        const int begin = x;
        if (kind == RunKind::Opaque) {
            x = skipAlpha(p, x, boxW, 255);
        }
        // A translucent run swallows short stretches of other pixels so that an antialiased
        // edge is one run, not many.
        while (kind == RunKind::Translucent && x < boxW) {
            const std::uint8_t b = p[x * 4 + 3];
            if (b == 0 || b == 255) {
                break;
            }
            ++x;
        }
        if (runs.size() > rowStart && runs.back().end == begin + boxX && runs.back().kind == kind) {
            runs.back().end = x + boxX;
        } else {
            runs.push_back({begin + boxX, x + boxX, kind});
        }
    }
}

// Needs the size, the box and the pixels set beforehand. The runs of row y are those from
// rowFirstRun[y] up to rowFirstRun[y + 1]; rows outside the box add none, so their two offsets are
// equal.
void ScaledSprite::findRuns() {
    runs.clear();
    rowFirstRun.assign(static_cast<std::size_t>(height) + 1, 0);
    for (int y = 0; y < height; ++y) {
        rowFirstRun[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(runs.size());
        if (y >= boxY && y < boxY + boxH && boxW > 0) {
            appendRowRuns(pixel(boxX, y), boxX, boxW, runs);
        }
    }
    // The closing offset ends the last row's range and must be in place before markBlocks() reads
    // it.
    rowFirstRun[static_cast<std::size_t>(height)] = static_cast<std::uint32_t>(runs.size());
    markBlocks();
}

void ScaledSprite::markBlocks() {
    // A sample at (x, y) reads (x..x+1, y..y+1): a visible pixel p marks the blocks of p - 1 and
    // p on each axis.
    blocksWide = (width >> kBlockShift) + 1;
    // The extra block covers a partial one at the edge and keeps a position equal to the height in
    // range: both 32 and 40 give 3 blocks.
    const int blocksHigh = (height >> kBlockShift) + 1;
    blocks.assign(static_cast<std::size_t>(blocksWide) * blocksHigh, 0);
    auto mark = [&](int bx, int by) {
        blocks[static_cast<std::size_t>(by) * blocksWide + static_cast<std::size_t>(bx)] = 1;
    };
    for (int y = 0; y < height; ++y) {
        // Row 16 marks blocks 0 and 1, since a sample at row 15 also reads row 16; row 17 marks
        // only block 1. The clamp keeps row 0 from giving block -1.
        const int by0 = std::max(y - 1, 0) >> kBlockShift, by1 = y >> kBlockShift;
        for (std::uint32_t r = rowFirstRun[static_cast<std::size_t>(y)];
             r < rowFirstRun[static_cast<std::size_t>(y) + 1]; ++r) {
            // end is exclusive, hence the - 1 below: a run [32, 40) marks blocks 1 to 2, block 1
            // because of the sample at column 31.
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
    return PictureScaler::scale({&source, 0, 0, source.width, source.height}, srcX, srcY, srcW,
                                srcH, width, height, flipX, flipY, parallel);
}

// Mixes in each field that Key's equality compares. Keys whose hashes collide are still told apart
// by that equality, but a field hashed and not compared would let equal keys land in different
// buckets.
std::size_t ScaledSpriteCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>{}(k.identity);
    auto mix = [&h](std::uint64_t v) {
        h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    };
    mix(k.version);
    // Two ints share one 64-bit word. The step through uint32_t matters for negative values: -1
    // widened directly would fill the upper half with ones and wipe out the other coordinate.
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.srcX)) << 32) |
        static_cast<std::uint32_t>(k.srcY));
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.srcW)) << 32) |
        static_cast<std::uint32_t>(k.srcH));
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.width)) << 32) |
        static_cast<std::uint32_t>(k.height));
    mix((k.flipX ? 1u : 0u) | (k.flipY ? 2u : 0u));
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.keepX0)) << 32) |
        static_cast<std::uint32_t>(k.keepY0));
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.keepX1)) << 32) |
        static_cast<std::uint32_t>(k.keepY1));
    return h;
}

ScaledSpriteCache::ScaledSpriteCache(std::size_t byteBudget, int keepFrames)
    : budget_(byteBudget), keepFrames_(keepFrames) {}

// Negative sizes count as 0 and get the default. For 1440x3200, 4608000 pixels against 2527200
// give 24 * 1.82 = 43.8, so 44 MiB. The products are taken in 64 bits so that large sizes do not
// overflow an int.
std::size_t ScaledSpriteCache::budgetFor(int width, int height) {
    constexpr std::uint64_t kPhonePixels = std::uint64_t{1080} * 2340;
    const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(width, 0)) *
                                 static_cast<std::uint64_t>(std::max(height, 0));
    if (pixels <= kPhonePixels) {
        return kDefaultBudget;
    }
    // Rounded up to whole MiB.
    const std::uint64_t mib = ((kDefaultBudget >> 20) * pixels + kPhonePixels - 1) / kPhonePixels;
    return static_cast<std::size_t>(mib) << 20;
}

const ScaledSprite* ScaledSpriteCache::find(const Key& key,
                                            const std::weak_ptr<const void>& owner) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        return nullptr;
    }
    // Two weak pointers share an owner when neither orders before the other. This compares control
    // blocks, not addresses, and so works without locking either pointer.
    if (!it->second.owner.owner_before(owner) && !owner.owner_before(it->second.owner) &&
        !it->second.owner.expired()) {
        // Marking the entry with the current frame is also what shields it from makeRoom() until
        // the frame ends.
        it->second.lastUsed = frame_;
        ++hits_;
        return &it->second.sprite;
    }
    // Same address, another object (the old one was freed and its memory reused).
    bytes_ -= it->second.sprite.bytes();
    entries_.erase(it);
    return nullptr;
}

// Being const, it leaves an entry with a dead or different owner in place, where find() would
// erase it.
const ScaledSprite* ScaledSpriteCache::peek(const Key& key,
                                            const std::weak_ptr<const void>& owner) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.owner.owner_before(owner) ||
        owner.owner_before(it->second.owner) || it->second.owner.expired()) {
        return nullptr;
    }
    return &it->second.sprite;
}

const ScaledSprite& ScaledSpriteCache::insert(const Key& key, std::weak_ptr<const void> owner,
                                              ScaledSprite sprite) {
    ++misses_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Inserting version 5 removes versions 3 and 4 of the source at every size, but leaves
        // version 5 at other sizes alone. An entry with the same key has to go first, because
        // emplace() does not overwrite and bytes_ would count a sprite that was never stored.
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
    // Must be read before the entry is moved into the map, which empties e.
    bytes_ += e.sprite.bytes();
    auto [pos, inserted] = entries_.emplace(key, std::move(e));
    (void)inserted;
    return pos->second.sprite;
}

// Does not call makeRoom(), so bytes_ can exceed the budget until the caller does or the frame
// ends.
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
    // A change in frame 100 gives true up to frame 107 and false from 108, unless another change
    // follows.
    constexpr std::uint64_t kSettleFrames = 8;
    auto [it, fresh] = sizes_.try_emplace(identity);
    SizeHistory& h = it->second;
    if (!fresh && h.lastSeen == frame_) {
        // Drawn again in this frame (an icon used twice, at two sizes): the first draw of each
        // frame is what is compared.
        return h.changed && frame_ - h.lastChange < kSettleFrames;
    }
    // Only a difference from the previous frame counts. A source that was away longer and returns
    // at another size has its new size noted without being called changing.
    if (!fresh && (h.width != width || h.height != height || h.version != version) &&
        frame_ - h.lastSeen <= 1) {
        h.lastChange = frame_;
        // The flag is needed because lastChange starts at 0: without it, each source would seem
        // just changed during the first frames of the cache's life.
        h.changed = true;
    }
    h.width = width;
    h.height = height;
    h.version = version;
    h.lastSeen = frame_;
    return h.changed && frame_ - h.lastChange < kSettleFrames;
}

bool ScaledSpriteCache::isMoving(const void* identity, int x, int y) {
    constexpr std::uint64_t kSettleFrames = 8;
    auto [it, fresh] = places_.try_emplace(identity);
    SizeHistory& h = it->second;
    if (!fresh && h.lastSeen == frame_) {
        return h.changed && frame_ - h.lastChange < kSettleFrames;
    }
    // A gap in drawing also clears an earlier movement here, whereas isChanging() lets an earlier
    // change run its course.
    if (fresh || frame_ - h.lastSeen > 1) {
        h.changed = false; // appears where it is drawn (a scene's or a new background)
    } else if (h.width != x || h.height != y) {
        h.lastChange = frame_;
        h.changed = true;
    }
    h.width = x;
    h.height = y;
    h.lastSeen = frame_;
    return h.changed && frame_ - h.lastChange < kSettleFrames;
}

void ScaledSpriteCache::endFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With keepFrames 60, a picture last drawn in frame 10 is dropped at the end of frame 70.
        // lastUsed is never ahead of frame_, so the unsigned difference cannot wrap.
        const bool stale = it->second.owner.expired() ||
                           frame_ - it->second.lastUsed >= static_cast<std::uint64_t>(keepFrames_);
        if (stale) {
            bytes_ -= it->second.sprite.bytes();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto* history : {&sizes_, &places_}) {
        for (auto it = history->begin(); it != history->end();) {
            // Histories are keyed by bare address and own nothing, so they are dropped soon after
            // their source stops being drawn; otherwise they would pile up and be taken over by a
            // new object at the same address.
            it = frame_ - it->second.lastSeen > 2 ? history->erase(it) : std::next(it);
        }
    }
    // Has to come before frame_ advances: makeRoom() spares entries whose lastUsed equals frame_,
    // and after the step none would match.
    makeRoom(0);
    ++frame_;
}

void ScaledSpriteCache::makeRoom(std::size_t incoming) {
    // Clamped because the unsigned subtraction would wrap. When incoming reaches the whole budget,
    // room is 0 and everything not drawn in this frame goes.
    const std::size_t room = budget_ > incoming ? budget_ - incoming : 0;
    if (bytes_ <= room) {
        return;
    }
    // What has not been drawn for a while goes first, the least recently drawn first. Then what
    // was drawn lately but not in this frame, the largest first: a picture just replaced (the
    // old background, the piece taken off) is large and gone for good, while the frames of an
    // animation, drawn in turn, come back within a few frames.
    struct Candidate {
        bool recent = false;
        std::uint64_t used = 0;
        std::size_t bytes = 0;
        Key key;
    };
    std::vector<Candidate> order;
    order.reserve(entries_.size());
    for (const auto& [k, e] : entries_) {
        // What this frame has drawn is never a candidate, so bytes_ may stay above room even after
        // all candidates are gone.
        if (e.lastUsed != frame_) {
            order.push_back(
                {frame_ - e.lastUsed <= kRecentFrames, e.lastUsed, e.sprite.bytes(), k});
        }
    }
    // In frame 100, entries last drawn in frames 50 and 60 go first, in that order. Those from
    // frame 70 on count as recent and follow by size, so a 9 MiB one from frame 99 goes before a 1
    // MiB one from frame 75.
    std::sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
        if (a.recent != b.recent) {
            return !a.recent;
        }
        return a.recent ? a.bytes > b.bytes : a.used < b.used;
    });
    for (const Candidate& c : order) {
        if (bytes_ <= room) {
            break;
        }
        // The lookup cannot fail: the keys were copied from this map, each is listed once, and
        // nothing else erases meanwhile.
        auto it = entries_.find(c.key);
        bytes_ -= it->second.sprite.bytes();
        entries_.erase(it);
    }
}

// Ends the life of every sprite reference handed out. The frame counter, the hit and miss counts
// and the budget carry on unchanged.
void ScaledSpriteCache::clear() {
    entries_.clear();
    sizes_.clear();
    places_.clear();
    bytes_ = 0;
}

} // namespace platform
