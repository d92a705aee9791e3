#pragma once

// Pictures scaled once to the size they are drawn at, premultiplied by their alpha, with the
// opaque and translucent runs of every row found in advance, so that drawing them again is a
// run of copies and blends that skips the transparent parts.
//
// Entries are keyed by what the pixels belong to (a texture or a renderer-made picture), its
// version, the source rectangle, the size on screen and the mirroring. The cache holds its
// sources weakly: an entry whose source is gone is dropped at the next endFrame(), so the game's
// resource store still sees unused textures as unused. Entries not drawn for a while, and the
// least recently drawn ones beyond the byte budget, are dropped too. Main thread only.

#include "engine/Image.h"
#include "platform/PictureScaler.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Leaves the elements a vector grows by unset, for buffers that are written in full right after.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UninitializedAllocator<U>; };
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct ScaledSprite {
    enum class RunKind : std::uint8_t { Opaque, Translucent };
    struct Run {
        std::int32_t begin = 0, end = 0; // columns [begin, end)
        RunKind kind = RunKind::Opaque;
    };

    // The size of the whole scaled picture. Only the box (boxX, boxY, boxW, boxH) around its
    // visible pixels is stored; everything outside it is transparent. Where the box does not
    // touch the picture's edge its outermost row or column is transparent, so a bilinear sample
    // clamped to the box reads what it would read from the whole picture.
    int width = 0, height = 0;
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
    // RGBA of the box, rows from the top.
    std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>> premultiplied;
    std::vector<Run> runs;                  // every row's runs, left to right (picture columns)
    std::vector<std::uint32_t> rowFirstRun; // height + 1 offsets into runs
    // Blocks of kBlock x kBlock pixels: 1 where a bilinear sample at a pixel of the block can
    // see a pixel that is not transparent (turned pictures skip the other blocks).
    static constexpr int kBlockShift = 4;
    int blocksWide = 0;
    std::vector<std::uint8_t> blocks;
    bool blockSeen(int x, int y) const {
        return blocks[static_cast<std::size_t>(y >> kBlockShift) * blocksWide +
                      static_cast<std::size_t>(x >> kBlockShift)] != 0;
    }
    bool emptyBox() const { return boxW <= 0 || boxH <= 0; }

    // The stored pixel at picture column x, row y (inside the box).
    const std::uint8_t* pixel(int x, int y) const {
        return premultiplied.data() +
               (static_cast<std::size_t>(y - boxY) * boxW + static_cast<std::size_t>(x - boxX)) * 4;
    }
    std::size_t bytes() const {
        return premultiplied.capacity() + runs.capacity() * sizeof(Run) +
               rowFirstRun.capacity() * 4 + blocks.capacity();
    }
    // Finds the runs of every row and the blocks from the alpha channel.
    void findRuns();
    // The runs of one row of the box (boxW pixels at p), appended in picture columns.
    static void appendRowRuns(const std::uint8_t* p, int boxX, int boxW, std::vector<Run>& runs);
    // The blocks, from the runs.
    void markBlocks();
};

class ScaledSpriteCache {
public:
    struct Key {
        const void* identity = nullptr;
        std::uint64_t version = 0;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        int width = 0, height = 0;
        bool flipX = false, flipY = false;
        // The part kept (PictureScaler::Source::keepX0...), all of it when empty.
        int keepX0 = 0, keepY0 = 0, keepX1 = 0, keepY1 = 0;
        bool operator==(const Key&) const = default;
    };

    // The default budget suits a phone: what a 1080x2340 play screen draws (about 19.5 MiB: its
    // background 9.6 MiB, kept to the part on screen, and the character's visible layers) with
    // a little to spare; what is not drawn for a second goes, and what this frame does not draw
    // goes first when room is needed. A frame that draws more than the budget keeps all of it
    // (nothing it draws is dropped), only the spare pictures go.
    static constexpr std::size_t kDefaultBudget = std::size_t{24} << 20;
    explicit ScaledSpriteCache(std::size_t byteBudget = kDefaultBudget, int keepFrames = 60);

    // The budget for a screen of width x height: the scaled pictures a screen draws grow with
    // its pixels, and so does the budget, kDefaultBudget at 1080x2340 and never less (a smaller
    // screen keeps the spare room). Too small a budget drops the frames of the hair's and wings'
    // animations between their turns, and they are decoded and scaled again all the time.
    static std::size_t budgetFor(int width, int height);
    void setBudget(std::size_t byteBudget) { budget_ = byteBudget; }
    std::size_t budget() const { return budget_; }

    // The scaled picture for `key`; `pixels` is called only when it has to be made. The
    // reference stays valid until the next endFrame().
    const ScaledSprite& get(const Key& key, const std::weak_ptr<const void>& owner,
                            const std::function<const engine::Image&()>& pixels);

    // The entry for `key` when it is cached for this owner (and marks it used), else nullptr.
    const ScaledSprite* find(const Key& key, const std::weak_ptr<const void>& owner);
    // The same without marking it used or counting a hit.
    const ScaledSprite* peek(const Key& key, const std::weak_ptr<const void>& owner) const;
    // Stores a scaled picture made by the caller (scale()); returns the stored one. Entries of
    // older versions of the same source go (they can never be drawn again).
    const ScaledSprite& insert(const Key& key, std::weak_ptr<const void> owner,
                               ScaledSprite sprite);

    // Notes the size and version a source is drawn at in this frame. True while either keeps
    // changing (it changed within the last few frames): a picture being pinched, or a camera
    // feed with a new frame each time, is better sampled directly than scaled every frame.
    bool isChanging(const void* identity, int width, int height, std::uint64_t version);
    // Notes where a source is drawn in this frame (its first draw). True while that keeps
    // changing (it moved within the last few frames; one that appears is taken to stay where it
    // appears): a picture is kept only where it shows while it stays in place.
    bool isMoving(const void* identity, int x, int y);

    // Before `incoming` bytes of new pictures are made: drops entries not drawn in this frame
    // until they fit in the budget beside what is kept (a background being replaced goes before
    // its successor is scaled, not after): first those not drawn for kRecentFrames, least
    // recently drawn first, then the largest of the others (an animation's frames, drawn in
    // turn, stay while a replaced picture goes).
    void makeRoom(std::size_t incoming);
    static constexpr std::uint64_t kRecentFrames = 30;

    // Drops entries whose source is gone, entries not used for `keepFrames` frames, and the
    // least recently used ones beyond the budget.
    void endFrame();
    void clear();

    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::uint64_t misses() const { return misses_; }
    std::uint64_t hits() const { return hits_; }

    // The scaling itself (PictureScaler): the source rectangle of `source` (straight alpha) to
    // width x height, premultiplied.
    using ParallelFor = PictureScaler::ParallelFor;
    static ScaledSprite scale(const engine::Image& source, int srcX, int srcY, int srcW, int srcH,
                              int width, int height, bool flipX, bool flipY,
                              const ParallelFor& parallel = {});

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::weak_ptr<const void> owner;
        ScaledSprite sprite;
        std::uint64_t lastUsed = 0;
    };

    struct SizeHistory {
        int width = 0, height = 0;
        std::uint64_t version = 0;
        std::uint64_t lastSeen = 0, lastChange = 0;
        bool changed = false;
    };

    std::size_t budget_;
    int keepFrames_;
    std::uint64_t frame_ = 0;
    std::size_t bytes_ = 0;
    std::uint64_t misses_ = 0, hits_ = 0;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::unordered_map<const void*, SizeHistory> sizes_;
    std::unordered_map<const void*, SizeHistory> places_; // width, height: x, y
};

} // namespace platform
