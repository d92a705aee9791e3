#pragma once

// Draws a list of quads, in order, over a frame in memory (RGBA, rows from the top), blending with
// integer arithmetic. Quads that are neither turned nor skewed are drawn from pictures scaled once
// to their size on screen (ScaledSpriteCache), clipped to the frame and skipping the transparent
// runs of each row; turned quads are sampled bilinearly through their inverse mapping (those
// turned by a quarter exactly one source column per screen row, a scaled transpose). The frame
// is cut into horizontal bands drawn side by side by BandWorkers; every pixel gets the same
// operations in the same order whatever the number of threads, so the result is exact and
// repeatable.

#include "engine/Image.h"
#include "platform/BandWorkers.h"
#include "platform/ScaledSpriteCache.h"
#include "platform/ScreenQuad.h"

namespace engine {
class Texture;
}

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform {

class SoftwareRasterizer {
public:
    // threads: as BandWorkers takes them (0: one per hardware thread, 1: no extra threads).
    explicit SoftwareRasterizer(unsigned threads = 0);

    // Fills the frame (made `width` x `height` when it has another size) with one colour.
    static void clear(engine::Image& frame, int width, int height, Rgba8 colour);
    // A rectangle of screen pixels, [x0, x1) x [y0, y1).
    struct Area {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const Area&) const = default;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        // The rectangle around both (an empty one adds nothing).
        Area united(const Area& o) const {
            if (o.empty()) {
                return *this;
            }
            if (empty()) {
                return o;
            }
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
    };

    // Draws the quads over the frame, first to last.
    void draw(const std::vector<ScreenQuad>& quads, engine::Image& frame);
    // Draws the frame again inside the areas only (which must not overlap): each is filled with
    // the background, unless the first quad covers it with opaque pixels, and the quads are
    // drawn over it. Every pixel of an area ends up exactly as a whole frame drawn from these
    // quads would have it.
    void drawAreas(const std::vector<ScreenQuad>& quads, engine::Image& frame,
                   std::span<const Area> areas, Rgba8 background);
    // The same in two steps, for a caller that wants to know how each quad will be drawn before
    // choosing the areas: prepareFrame() decides (and scales what is missing), drawPrepared()
    // draws. howDrawn() gives, per quad of the list, 0 when it draws nothing, else which way it
    // is drawn (a quad drawn another way than before may give other pixels).
    void prepareFrame(const std::vector<ScreenQuad>& quads, const engine::Image& frame);
    std::vector<std::uint8_t> howDrawn(std::size_t quadCount) const;
    void drawPrepared(engine::Image& frame, std::span<const Area> areas, Rgba8 background);
    // Where a quad of the prepared frame draws a picture from the cache (howDrawn() 4): which
    // picture, the top-left of the whole scaled picture on screen and the screen pixels it may
    // draw. Each screen pixel (x, y) in `clip` shows the picture's pixel (x - x, y - y).
    struct Placement {
        ScaledSpriteCache::Key key{};
        std::weak_ptr<const void> owner;
        int x = 0, y = 0;
        Area clip{};
    };
    // Per quad of the list: its placement, or nothing for quads drawn another way or not at all.
    std::vector<std::optional<Placement>> placements(std::size_t quadCount) const;
    // The picture a placement names while it is still cached (until the next endFrame()), else
    // null.
    const ScaledSprite* cachedPicture(const Placement& p) const {
        return cache_.peek(p.key, p.owner);
    }
    // How many area fills were skipped because an opaque picture covered them.
    std::uint64_t skippedClears() const { return skippedClears_; }
    // Lets the cache forget what was not drawn lately; call once per frame.
    void endFrame();

    ScaledSpriteCache& cache() { return cache_; }
    unsigned threads() const { return workers_.threads(); }
    // Helper threads woken so far to draw or scale (a small change wakes none).
    std::uint64_t helperWakes() const { return workers_.wakes(); }

private:
    struct Prepared {
        const ScaledSprite* sprite = nullptr;
        bool transformed = false;
        bool quarter = false;   // transformed: turned by a quarter or three quarters exactly
        bool stretched = false; // axis-aligned, sampled from the source at its own size
        bool fill = false;      // axis-aligned plain colour: the clip rectangle filled
        int x = 0, y = 0;       // top-left of the scaled picture on screen
        int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0; // screen pixels drawn
        std::uint16_t mul[4] = {255, 255, 255, 255};        // premultiplied tint
        bool plain = true;                                  // tint is opaque white
        // Transformed: source pixel coordinates of a screen point, u = u0 + ux*x + uy*y.
        double u0 = 0, ux = 0, uy = 0, v0 = 0, vx = 0, vy = 0;
        double uMin = 0, uMax = 0, vMin = 0, vMax = 0; // the part of the source drawn
        // The picture wanted from the cache, and where its pixels come from.
        ScaledSpriteCache::Key key{};
        std::weak_ptr<const void> owner;
        const ScreenQuad* quad = nullptr;
        std::size_t index = 0;     // in the quad list
        int width = 0, height = 0; // stretched: size on screen
        bool flipX = false, flipY = false;
        // Stretched: for each screen column of the quad, the source column and the weight of
        // the next one (0..255).
        std::vector<std::int32_t> columns;
        std::vector<std::uint8_t> columnWeights;
    };

    // Threads worth waking for this many pixels to draw or scale.
    unsigned threadsFor(std::int64_t pixels) const;
    bool prepare(const ScreenQuad& q, int frameW, int frameH, Prepared& out);
    void prepareAll(const std::vector<ScreenQuad>& quads, const engine::Image& frame);
    void drawAreas(engine::Image& frame, std::span<const Area> areas, const Rgba8* background);
    static bool drawable(const Prepared& p) {
        return p.fill || (p.sprite && !p.sprite->emptyBox());
    }
    static bool coversOpaquely(const Prepared& p, const Area& a);
    static void setInverse(engine::Vec2 origin, engine::Vec2 right, engine::Vec2 down, int srcW,
                           int srcH, Prepared& out);
    void resolvePictures();
    // A part of a row of a cached picture that shows in the frame: screen row y, columns
    // [begin, end), of prepared_[quad].
    struct Piece {
        std::uint32_t quad = 0;
        int y = 0, begin = 0, end = 0;
        ScaledSprite::RunKind kind = ScaledSprite::RunKind::Opaque;
    };
    // The pieces of the pictures drawn from the cache in the area that no opaque pixel drawn
    // later hides, grouped by quad: those of prepared_[k] are [starts[k], starts[k + 1]).
    void findVisibleRuns(const Area& a, std::vector<Piece>& pieces,
                         std::vector<std::size_t>& starts) const;
    static void drawPieces(const Prepared& p, engine::Image& frame, std::span<const Piece> pieces);
    static void drawFill(const Prepared& p, engine::Image& frame, const Area& area);
    static void drawStretched(const Prepared& p, engine::Image& frame, const Area& area);
    static void drawTransformed(const Prepared& p, engine::Image& frame, const Area& area);
    static void drawQuarterTurned(const Prepared& p, engine::Image& frame, const Area& area);

    ScaledSpriteCache cache_;
    BandWorkers workers_;
    // File-backed textures whose pixels were let go once scaled, and in which frame: one that
    // has to be decoded again within kKeepRedecoded frames keeps its pixels until it has not
    // been decoded for that long (keptDecoded_: since when).
    static constexpr std::uint64_t kKeepRedecoded = 30;
    std::unordered_map<const engine::Texture*, std::uint64_t> releasedAt_;
    std::vector<std::pair<std::weak_ptr<engine::Texture>, std::uint64_t>> keptDecoded_;
    std::uint64_t frames_ = 0;
    std::vector<Prepared> prepared_;
    std::uint64_t skippedClears_ = 0;
};

} // namespace platform
