/*
 * Turns a scene's drawables into a flat list of textured quads in screen pixels. The first
 * compose() finds the main camera and collects the drawables; the second works out the scale of
 * the view and sends each one to addText() or addQuads(), after which clipQuads() marks the quads
 * just added. The list keeps the order of the drawables. World y grows upwards and screen y
 * downwards, so positions go through View::toScreen(), which flips them. A text becomes one
 * picture from the rasterizer and then a single quad.
 */
#include "platform/FrameComposer.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/TextMesh.h"
#include "engine/Texture.h"
#include "engine/UIText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Stands in for the texture of quads that have none; the tint then gives the colour.
std::shared_ptr<const engine::Image> makeWhite() {
    auto img = std::make_shared<engine::Image>(4, 4);
    std::fill(img->rgba.begin(), img->rgba.end(), std::uint8_t{255});
    return img;
}

// A soft four-pointed sparkle with a round glow, white; particles tint it.
std::shared_ptr<const engine::Image> makeSparkle() {
    constexpr int kSize = 32;
    auto img = std::make_shared<engine::Image>(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Pixel centres are mapped to -1..1 about the middle: x = 0 gives -0.96875 and x = 31
            // gives 0.96875, so the picture is symmetric.
            const double dx = (x + 0.5 - kSize / 2.0) / (kSize / 2.0);
            const double dy = (y + 0.5 - kSize / 2.0) / (kSize / 2.0);
            const double r = std::sqrt(dx * dx + dy * dy);
            const double glow = std::clamp(1.0 - r, 0.0, 1.0);
            // The product dx * dy is zero along both axes, which leaves four bright arms. At (0.5,
            // 0) the star is 0.7 and the glow adds 0.2, giving 0.9; at (0.5, 0.5) the product term
            // alone is 10, so only the glow is left.
            const double star = std::clamp(1.0 - std::abs(dx * dy) * 40.0 - r * 0.6, 0.0, 1.0);
            const double a = std::clamp(glow * glow * 0.8 + star, 0.0, 1.0);
            std::uint8_t* p = img->at(x, y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    }
    return img;
}

// Below 0.25 is left, above 0.75 is right, and what lies between, such as 0.5, is centred.
engine::TextAlignment horizontalOf(engine::TextAnchor a) {
    const float x = engine::anchorX(a);
    return x < 0.25f ? engine::TextAlignment::Left
                     : (x > 0.75f ? engine::TextAlignment::Right : engine::TextAlignment::Center);
}

} // namespace

// The two built-in pictures are made once and shared by the quads that use them.
FrameComposer::FrameComposer(std::shared_ptr<TextRasterizer> text)
    : text_(std::move(text)), white_(makeWhite()), sparkle_(makeSparkle()) {}

engine::Vec2 FrameComposer::View::toScreen(engine::Vec3 world) const {
    const engine::Vec3 s = camera->worldToScreenPoint(world);
    // The camera measures y from the bottom edge: with a height of 720, a y of 700 becomes 20 from
    // the top.
    return {s.x, static_cast<float>(height) - s.y};
}

void FrameComposer::compose(engine::Runtime& runtime, Frame& out) {
    // The frame is reused between calls, so old quads are removed first. Without a main camera it
    // stays empty on opaque black.
    out.quads.clear();
    out.background = {0, 0, 0, 255};
    const engine::Camera* camera = engine::Camera::main(runtime);
    if (!camera) {
        return;
    }
    // A span does not own its elements, so the empty fallback is static and outlives the call that
    // reads it.
    static const std::vector<std::string> kNoLayers;
    const engine::Scene* active = runtime.scenes().activeScene();
    const auto drawables = engine::collectDrawables(
        runtime, active ? std::span<const std::string>(active->sortingLayers())
                        : std::span<const std::string>(kNoLayers));
    compose(drawables, *camera, runtime.screen().width, runtime.screen().height, out);
}

void FrameComposer::compose(const std::vector<engine::Drawable>& drawables,
                            const engine::Camera& camera, int width, int height, Frame& out) {
    out.quads.clear();
    out.background = Rgba8::from(camera.backgroundColor);
    out.background.a = 255;
    View view;
    view.camera = &camera;
    view.width = width;
    view.height = height;
    const float size = camera.orthographicSize;
    // The orthographic size is half the visible height in world units: 720 pixels at size 5 give
    // 72 pixels per unit. A size of zero or less gets a scale of 1, which avoids the division.
    view.pixelsPerUnit = size > 0 ? static_cast<float>(height) / (2 * size) : 1.0f;
    const float cameraZ = camera.gameObject().position().z;
    // The plane distances are measured from the camera, so adding its z turns them into world
    // depths: a camera at -10 with a near plane of 0.3 starts at -9.7.
    view.nearZ = cameraZ + camera.nearClipPlane;
    view.farZ = cameraZ + camera.farClipPlane;
    for (const engine::Drawable& d : drawables) {
        // Remembers where this drawable's quads begin, so that its clip rectangle does not reach
        // those of earlier drawables.
        const std::size_t first = out.quads.size();
        if (std::holds_alternative<const engine::TextMesh*>(d.source) ||
            std::holds_alternative<const engine::UIText*>(d.source)) {
            addText(d, view, out.quads);
        } else {
            addQuads(d, view, out.quads);
        }
        clipQuads(d, view, out.quads, first);
    }
}

// Carries a drawable's clip rectangle onto its quads, in screen pixels.
void FrameComposer::clipQuads(const engine::Drawable& d, const View& view,
                              std::vector<ScreenQuad>& out, std::size_t first) {
    if (!d.clip) {
        return;
    }
    const engine::Vec2 a = view.toScreen({d.clip->xMin(), d.clip->yMax(), d.position.z});
    const engine::Vec2 b = view.toScreen({d.clip->xMax(), d.clip->yMin(), d.position.z});
    // Far-off or broken rectangles are limited to the screen's neighbourhood (no overflow).
    auto pixel = [](float v) {
        // Clamping would let NaN through, so values that are not finite become 0 first.
        return static_cast<int>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, -1e7f, 1e7f)));
    };
    // Sorting the two corners keeps left <= right and top <= bottom even for a rectangle with
    // negative size.
    const int x0 = pixel(std::min(a.x, b.x)), x1 = pixel(std::max(a.x, b.x));
    const int y0 = pixel(std::min(a.y, b.y)), y1 = pixel(std::max(a.y, b.y));
    for (std::size_t i = first; i < out.size(); ++i) {
        ScreenQuad& q = out[i];
        q.clipped = true;
        q.clipLeft = x0;
        q.clipRight = x1;
        q.clipTop = y0;
        q.clipBottom = y1;
    }
}

void FrameComposer::addQuads(const engine::Drawable& d, const View& view,
                             std::vector<ScreenQuad>& out) {
    const bool particles = std::holds_alternative<const engine::ParticleSystem*>(d.source);
    for (const engine::DrawQuad& q : d.quads) {
        // The mean depth of the corners decides for the whole quad; a tilted one is either kept
        // complete or skipped.
        const float z = (q.corners[0].z + q.corners[1].z + q.corners[2].z + q.corners[3].z) / 4;
        if (!view.sees(z)) {
            continue;
        }
        ScreenQuad s;
        int texW = 0, texH = 0;
        if (d.texture) {
            s.texture = d.texture;
            texW = d.texture->width();
            texH = d.texture->height();
        } else {
            // Particles without a texture get the sparkle, everything else plain white. Only the
            // white picture is marked solid.
            s.image = particles ? sparkle_ : white_;
            s.solid = !particles;
            texW = s.image->width;
            texH = s.image->height;
        }
        if (texW <= 0 || texH <= 0) {
            continue;
        }
        // The part of the picture, in pixels from its top-left corner.
        const float u0 = std::min(q.uv.xMin(), q.uv.xMax()),
                    u1 = std::max(q.uv.xMin(), q.uv.xMax());
        const float v0 = std::min(q.uv.yMin(), q.uv.yMax()),
                    v1 = std::max(q.uv.yMin(), q.uv.yMax());
        const int px0 = static_cast<int>(std::lround(u0 * texW));
        const int px1 = static_cast<int>(std::lround(u1 * texW));
        // v counts from the bottom and picture rows from the top, hence 1 - v. For a 64 x 64
        // texture with u and v from 0 to 0.5, the rows are 32 to 64 and the columns 0 to 32, the
        // lower-left quarter.
        const int py0 = static_cast<int>(std::lround((1 - v1) * texH));
        const int py1 = static_cast<int>(std::lround((1 - v0) * texH));
        s.srcX = px0;
        s.srcY = py0;
        // A very thin part can round to nothing, so at least one pixel is taken.
        s.srcW = std::max(px1 - px0, 1);
        s.srcH = std::max(py1 - py0, 1);
        // The built-in pictures are used whole, whatever the uv says.
        if (!d.texture) {
            s.srcX = s.srcY = 0;
            s.srcW = texW;
            s.srcH = texH;
        }
        // Corners on screen: P(sx, ty) with sx along lower-left -> lower-right and ty along
        // lower-left -> upper-left. The picture's top-left is at the smallest u and largest v.
        const engine::Vec2 ll = view.toScreen(q.corners[0]);
        const engine::Vec2 lr = view.toScreen(q.corners[1]);
        const engine::Vec2 ul = view.toScreen(q.corners[3]);
        // Three corners define the quad as a parallelogram; the fourth, corners[2], is not read.
        auto at = [&](float sx, float ty) { return ll + (lr - ll) * sx + (ul - ll) * ty; };
        // With a normal uv the origin is the upper-left corner. With a negative width sLeft is 1,
        // so the origin moves to the upper-right corner and the right vector points left, which
        // mirrors the picture.
        const float sLeft = q.uv.width >= 0 ? 0.0f : 1.0f;
        const float tTop = q.uv.height >= 0 ? 1.0f : 0.0f;
        s.origin = at(sLeft, tTop);
        s.right = at(1 - sLeft, tTop) - s.origin;
        s.down = at(sLeft, 1 - tTop) - s.origin;
        s.tint = Rgba8::from(q.color);
        out.push_back(std::move(s));
    }
}

void FrameComposer::addText(const engine::Drawable& d, const View& view,
                            std::vector<ScreenQuad>& out) {
    if (!text_) {
        return;
    }
    // Sizes use the absolute scale. The sign is applied later in world(), where a negative scale
    // mirrors the finished block.
    const float sx = std::abs(d.scale.x), sy = std::abs(d.scale.y);
    std::string_view content;
    engine::Color colour;
    TextStyle style;
    float ax = 0, ay = 1; // where the anchor point sits in the block (0..1 from left / bottom)
    engine::Vec2 anchorLocal{};
    engine::Rect rect{};
    bool inRect = false;
    if (const auto* const* tm = std::get_if<const engine::TextMesh*>(&d.source)) {
        const engine::TextMesh& t = **tm;
        content = t.text;
        colour = t.color;
        // The text is rasterized at its final pixel size, not stretched afterwards: a line of 0.5
        // units at scale 2 and 72 pixels per unit is 72 pixels high.
        style.lineHeight = static_cast<int>(std::lround(t.lineHeight() * sy * view.pixelsPerUnit));
        style.lineSpacing = t.lineSpacing;
        style.alignment = t.alignment;
        // The game stores the Arabic of 3D texts reversed, in the order its letters are seen.
        style.readingOrder = false;
        ax = engine::anchorX(t.anchor);
        ay = engine::anchorY(t.anchor);
        // Fitting is asked for when at least one side of the box is set; a side of 0 or less
        // counts as unlimited. A line of one pixel cannot get smaller, so it is left alone.
        if ((t.boxWidth > 0 || t.boxHeight > 0) && style.lineHeight > 1) {
            const auto side = [&](float units, float scale) {
                return units > 0 ? std::max(1, static_cast<int>(
                                                   std::lround(units * scale * view.pixelsPerUnit)))
                                 : std::numeric_limits<int>::max();
            };
            style.lineHeight =
                text_->fitLineHeight(content, style, side(t.boxWidth, sx), side(t.boxHeight, sy));
        }
    } else if (const auto* const* ut = std::get_if<const engine::UIText*>(&d.source)) {
        const engine::UIText& t = **ut;
        content = t.text;
        colour = t.color;
        style.lineHeight = static_cast<int>(std::lround(t.fontSize * sy * view.pixelsPerUnit));
        style.lineSpacing = t.lineSpacing;
        style.alignment = horizontalOf(t.alignment);
        // UI text wraps at the width of its rectangle in pixels, kept at 1 or more even when the
        // rectangle is empty.
        style.wrapWidth =
            std::max(1, static_cast<int>(std::lround(d.textRect.width * sx * view.pixelsPerUnit)));
        ax = engine::anchorX(t.alignment);
        ay = engine::anchorY(t.alignment);
        rect = d.textRect;
        inRect = true;
        // Must follow the wrap width, which is part of the style being fitted and also serves as
        // the width limit.
        if (t.shrinkToFit && style.lineHeight > 1) {
            const int boxHeight =
                std::max(1, static_cast<int>(std::lround(rect.height * sy * view.pixelsPerUnit)));
            style.lineHeight = text_->fitLineHeight(content, style, style.wrapWidth, boxHeight);
        }
    } else {
        return;
    }
    // This test has to come before the divisions by sx and sy below. It also avoids rasterizing
    // text that is too small or outside the depth range.
    if (style.lineHeight < 1 || sx <= 0 || sy <= 0 || !view.sees(d.position.z)) {
        return;
    }
    const auto image = text_->render(content, style);
    if (!image) {
        return;
    }
    // The block's size in the object's local units.
    const float w = static_cast<float>(image->width) / (view.pixelsPerUnit * sx);
    // Takes the scale back out, because world() applies it again: 144 pixels at 72 pixels per unit
    // and sy = 2 are 1 local unit.
    const float h = static_cast<float>(image->height) / (view.pixelsPerUnit * sy);
    // Top-left corner of the block in local units.
    engine::Vec2 topLeft;
    // The anchor shares out the free space. With a rectangle 10 wide, a block 4 wide and ax = 0.5,
    // the left edge is 3 in from xMin. With ay = 1 the block touches the top, with ay = 0 the
    // bottom. A block larger than the rectangle makes the space negative and sticks out on the
    // sides away from the anchor.
    if (inRect) {
        topLeft = {rect.xMin() + ax * (rect.width - w), rect.yMax() - (1 - ay) * (rect.height - h)};
    } else {
        // The anchor point is the object's own origin. With ax = 0.5 and w = 4 the block starts at
        // -2; with ay = 1 it hangs below the origin, with ay = 0 it stands on it.
        topLeft = {anchorLocal.x - ax * w, anchorLocal.y + (1 - ay) * h};
    }
    // Local to world: scale, turn about z, move to the object's position.
    const float r = d.rotationZ * engine::kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    auto world = [&](engine::Vec2 local) {
        // The signed scale is applied before the turn, so uneven scaling follows the object's own
        // axes and does not skew the block.
        const float lx = local.x * d.scale.x, ly = local.y * d.scale.y;
        return engine::Vec3{d.position.x + lx * c - ly * s, d.position.y + lx * s + ly * c,
                            d.position.z};
    };
    ScreenQuad q;
    q.image = image;
    q.srcW = image->width;
    q.srcH = image->height;
    q.origin = view.toScreen(world(topLeft));
    // Both edges are differences of transformed corners, so they carry rotation and mirroring
    // without further handling.
    q.right = view.toScreen(world({topLeft.x + w, topLeft.y})) - q.origin;
    q.down = view.toScreen(world({topLeft.x, topLeft.y - h})) - q.origin;
    q.tint = Rgba8::from(colour);
    out.push_back(std::move(q));
}

} // namespace platform
