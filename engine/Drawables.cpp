/*
 * Flattens scene trees into a sorted list of drawables. A Collector walks depth first, composing
 * an object's world placement from its parent's and handing canvas, canvas depth and clip down as
 * arguments. For the object at hand, placement, depth and clip go into members, which the per-kind
 * methods read through base() and quad() while appending to out. finish() then orders the result.
 * One Collector may take in several scenes, but finish() comes last and once, since it moves the
 * drawables out.
 */
#include "engine/Drawables.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/ClipRect.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/QuadRenderer.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "engine/Texture.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

namespace engine {

// With layers {"Back", "Default"}, "Back" gives 0 and an unknown name falls back to 1. With no
// "Default" in the list an unknown name gives -1, which sorts ahead of index 0.
int sortingLayerIndex(std::span<const std::string> layers, std::string_view name) {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == "Default")
            return static_cast<int>(i);
    return -1;
}

namespace {

// An object's local-to-world mapping, carried down the walk so each object costs one
// composition (the same arithmetic as GameObject::transformPoint, without the parent chain).
struct Placement {
    // Columns (a, b) and (c, d) are the images of the local x and y axes, and (tx, ty) that of the
    // origin. z has its own scale and offset because rotation is about z alone. The defaults are
    // the identity.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, sz = 1, tz = 0;
    float rotation = 0;
    Vec3 scale{1, 1, 1};

    Vec3 apply(Vec3 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, sz * p.z + tz};
    }

    Placement child(const Transform& t) const {
        float cs = 1, sn = 0;
        if (t.localEulerAngles.z != 0) {
            const float r = t.localEulerAngles.z * kDegToRad;
            cs = std::cos(r);
            sn = std::sin(r);
        }
        // Local: x' = cs*sx*x - sn*sy*y + px, y' = sn*sx*x + cs*sy*y + py, z' = sz*z + pz.
        const float la = cs * t.localScale.x, lb = sn * t.localScale.x;
        const float lc = -sn * t.localScale.y, ld = cs * t.localScale.y;
        Placement out;
        // Parent matrix times local matrix, in that order, so the child's own scale and rotation
        // act on a point first.
        out.a = a * la + c * lb;
        out.b = b * la + d * lb;
        out.c = a * lc + c * ld;
        out.d = b * lc + d * ld;
        // The local position is a point in the parent's space: under an unrotated parent at x = 10
        // with scale 2, local x = 3 lands at 16.
        const Vec3 origin = apply(t.localPosition);
        out.tx = origin.x;
        out.ty = origin.y;
        out.tz = origin.z;
        out.sz = sz * t.localScale.z;
        // Rotation and scale are also carried apart from the matrix, as a running sum and product,
        // because texts and particles take them separately.
        out.rotation = rotation + t.localEulerAngles.z;
        out.scale = Vec3::scale(scale, t.localScale);
        return out;
    }
};

struct Collector {
    explicit Collector(std::span<const std::string> layerList) : layers(layerList) {}

    std::span<const std::string> layers;
    std::vector<Drawable> out;
    std::size_t sequence = 0;

    Placement place; // of the object being collected
    std::string_view lastLayerName;
    int lastLayerIndex = 0;
    bool hasLastLayer = false;

    // Remembers the last lookup, which pays off when consecutive drawables share a layer.
    // lastLayerName is a view of the string passed in, so that string must stay alive and
    // unchanged until the next call.
    int layerOf(const std::string& name) {
        if (!hasLastLayer || name != lastLayerName) {
            lastLayerIndex = sortingLayerIndex(layers, name);
            lastLayerName = name;
            hasLastLayer = true;
        }
        return lastLayerIndex;
    }

    float canvasDepth = 0;
    std::optional<Rect> clip; // of the object being collected

    DrawQuad quad(const Rect& local, const Rect& uv, Color color) const {
        return {{place.apply({local.xMin(), local.yMin(), 0}),
                 place.apply({local.xMax(), local.yMin(), 0}),
                 place.apply({local.xMax(), local.yMax(), 0}),
                 place.apply({local.xMin(), local.yMax(), 0})},
                uv,
                color};
    }

    Drawable base(DrawSource source, const GameObject& o, const Canvas* canvas,
                  const Renderer* renderer) {
        Drawable d;
        d.source = source;
        d.object = &o;
        d.sequence = sequence++;
        // Interface elements pass no renderer. Under a canvas they share its depth instead of
        // using their own z, which leaves walk order to decide among them. World renderers pass a
        // null canvas and sort by their own layer, order and z.
        if (canvas && !renderer) {
            d.layer = layerOf(canvas->sortingLayerName);
            d.order = canvas->sortingOrder;
            d.depth = canvasDepth;
        } else {
            d.layer = renderer ? layerOf(renderer->sortingLayerName)
                               : sortingLayerIndex(layers, "Default");
            d.order = renderer ? renderer->sortingOrder : 0;
            d.depth = place.tz;
        }
        d.position = {place.tx, place.ty, place.tz};
        d.rotationZ = place.rotation;
        d.scale = place.scale;
        d.clip = clip;
        return d;
    }

    // What a component is to the walk. Casts that fail cost a walk of the class tree, and a
    // scene has thousands of components but a few dozen classes, so each class is sorted out
    // once per walk.
    enum class Kind : std::uint8_t { Other, Sprite, Quad, Text3D, Particles, Image, Text };
    struct KindOf {
        const std::type_info* type = nullptr;
        Kind kind = Kind::Other;
        bool clip = false, canvas = false;
    };
    std::vector<KindOf> kinds;
    std::vector<Kind> kindsHere; // of the object being collected

    // Returns a reference into kinds, which the next call may invalidate by growing the vector, so
    // copy what must outlast it. Comparing type_info addresses is enough: a class that had two
    // addresses would just get a second entry with the same result.
    const KindOf& kindOf(const Component& c) {
        const std::type_info* type = &typeid(c);
        for (const KindOf& k : kinds)
            if (k.type == type)
                return k;
        KindOf k;
        k.type = type;
        if (dynamic_cast<const Renderer*>(&c)) {
            k.kind = dynamic_cast<const SpriteRenderer*>(&c)   ? Kind::Sprite
                     : dynamic_cast<const QuadRenderer*>(&c)   ? Kind::Quad
                     : dynamic_cast<const TextMesh*>(&c)       ? Kind::Text3D
                     : dynamic_cast<const ParticleSystem*>(&c) ? Kind::Particles
                                                               : Kind::Other;
        } else if (dynamic_cast<const UIImage*>(&c)) {
            k.kind = Kind::Image;
        } else if (dynamic_cast<const UIText*>(&c)) {
            k.kind = Kind::Text;
        }
        k.clip = dynamic_cast<const ClipRect*>(&c) != nullptr;
        k.canvas = dynamic_cast<const Canvas*>(&c) != nullptr;
        kinds.push_back(k);
        return kinds.back();
    }

    // The static casts rely on kind coming from kindOf() for this same component, where
    // dynamic_cast has confirmed the class.
    void component(const GameObject& o, const Component& c, Kind kind, const Canvas* canvas) {
        if (!c.enabled() || c.isDestroyed())
            return;
        switch (kind) {
        case Kind::Sprite:
            sprite(o, static_cast<const SpriteRenderer*>(&c));
            break;
        case Kind::Quad:
            quadRenderer(o, static_cast<const QuadRenderer*>(&c));
            break;
        case Kind::Text3D:
            textMesh(o, static_cast<const TextMesh&>(c));
            break;
        case Kind::Particles:
            particles(o, static_cast<const ParticleSystem*>(&c));
            break;
        case Kind::Image:
            image(o, &static_cast<const UIImage&>(c), canvas);
            break;
        case Kind::Text:
            text(o, &static_cast<const UIText&>(c), canvas);
            break;
        case Kind::Other:
            break;
        }
    }

    void sprite(const GameObject& o, const SpriteRenderer* s) {
        if (!s->sprite || !s->sprite->texture() || s->color.a <= 0)
            return;
        Rect uv = s->sprite->uvRect();
        // A flip starts at the far edge and runs backwards: x 0.25 with width 0.5 becomes x 0.75
        // with width -0.5, so the left corners sample 0.75 and the right ones 0.25.
        if (s->flipX)
            uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
        if (s->flipY)
            uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
        Drawable d = base(s, o, nullptr, s);
        d.texture = s->sprite->texture();
        // Flipping mirrors the bounds about the pivot and the picture with them.
        d.quads.push_back(quad(s->localBounds(), uv, s->color));
        out.push_back(std::move(d));
    }

    void quadRenderer(const GameObject& o, const QuadRenderer* q) {
        if (q->color.a <= 0)
            return;
        Drawable d = base(q, o, nullptr, q);
        d.texture = q->mainTexture;
        d.quads.push_back(quad(QuadRenderer::localBounds(), q->uvRect, q->color));
        out.push_back(std::move(d));
    }

    void textMesh(const GameObject& o, const TextMesh& t) {
        if (t.text.empty() || t.color.a <= 0)
            return;
        out.push_back(base(&t, o, nullptr, &t));
    }

    void particles(const GameObject& o, const ParticleSystem* p) {
        if (p->particles().empty())
            return;
        Drawable d = base(p, o, nullptr, p);
        Rect uv{0, 0, 1, 1};
        if (p->sprite && p->sprite->texture()) {
            d.texture = p->sprite->texture();
            uv = p->sprite->uvRect();
        }
        // Particles stay square: size follows the horizontal scale alone, taken absolute so that
        // mirroring does not turn half negative.
        const float scale = std::abs(place.scale.x);
        const float turn = place.rotation;
        for (const Particle& part : p->particles()) {
            if (part.color.a <= 0)
                continue;
            const Vec3 c3 = place.apply(part.position);
            const float half = part.size * scale / 2;
            const float r = (part.rotation + turn) * kDegToRad;
            // ax reaches from the centre to the right edge and ay is ax turned by 90 degrees, so
            // their sums and differences give the corners. With size 2, scale 1.5 and no rotation,
            // half is 1.5 and the lower-left corner is the centre minus (1.5, 1.5).
            const Vec2 ax{std::cos(r) * half, std::sin(r) * half};
            const Vec2 ay{-ax.y, ax.x};
            d.quads.push_back({{Vec3{c3.x - ax.x - ay.x, c3.y - ax.y - ay.y, c3.z},
                                Vec3{c3.x + ax.x - ay.x, c3.y + ax.y - ay.y, c3.z},
                                Vec3{c3.x + ax.x + ay.x, c3.y + ax.y + ay.y, c3.z},
                                Vec3{c3.x - ax.x + ay.x, c3.y - ax.y + ay.y, c3.z}},
                               uv,
                               part.color});
        }
        if (!d.quads.empty())
            out.push_back(std::move(d));
    }

    void image(const GameObject& o, const UIImage* img, const Canvas* canvas) {
        {
            if (img->color.a <= 0)
                return;
            const UIImage::Shape shape = img->shape();
            if (shape.local.width <= 0 || shape.local.height <= 0)
                return;
            Drawable d = base(img, o, canvas, nullptr);
            if (img->sprite)
                d.texture = img->sprite->texture();
            Color tint = img->color;
            // The button must sit on the same object as the image. Not interactable wins over
            // pressed, and the colours multiply per channel, alpha included: 0.8 under a pressed
            // 0.5 gives 0.4.
            if (const Button* b = o.getComponent<Button>(); b && b->enabled()) {
                const bool held = canvas && canvas->pressedButtonId() == o.id();
                const Color k =
                    !b->interactable ? b->disabledColor : (held ? b->pressedColor : Color::white());
                tint = {tint.r * k.r, tint.g * k.g, tint.b * k.b, tint.a * k.a};
            }
            d.quads.push_back(quad(shape.local, shape.uv, tint));
            out.push_back(std::move(d));
        }
    }

    void text(const GameObject& o, const UIText* txt, const Canvas* canvas) {
        {
            // The layout box comes from the UIRect on the text's own object; without one the text
            // is left out.
            const UIRect* rect = o.getComponent<UIRect>();
            if (!rect || txt->text.empty() || txt->color.a <= 0)
                return;
            Drawable d = base(txt, o, canvas, nullptr);
            d.textRect = rect->localRect();
            out.push_back(std::move(d));
        }
    }

    void walk(const GameObject& o, const Placement& parent, const Canvas* canvas,
              float depthOfCanvas, std::optional<Rect> parentClip) {
        // Returning here skips the whole subtree, so children of an inactive or destroyed object
        // are not visited.
        if (!o.activeInHierarchy() || o.isDestroyed())
            return;
        const Placement here = parent.child(o.transform());
        std::optional<Rect> hereClip = std::move(parentClip);
        const std::vector<Component*> components = o.components();
        kindsHere.clear();
        const ClipRect* ownClip = nullptr;
        const Canvas* ownCanvas = nullptr;
        // Kinds are noted in step with components, so index i matches in both lists. The first
        // ClipRect and the first Canvas are the ones considered, even if disabled.
        for (const Component* c : components) {
            const KindOf& k = kindOf(*c);
            kindsHere.push_back(k.kind);
            if (k.clip && !ownClip)
                ownClip = static_cast<const ClipRect*>(c);
            if (k.canvas && !ownCanvas)
                ownCanvas = static_cast<const Canvas*>(c);
        }
        // The clip covers the object's own components as well as its children; inside an outer
        // clip the two are intersected.
        if (ownClip && ownClip->enabled()) {
            const Rect r = ownClip->worldRect();
            hereClip = hereClip ? ClipRect::intersect(*hereClip, r) : r;
        }
        // An enabled canvas replaces the outer one for this subtree, and its own world z becomes
        // the depth of the interface elements there.
        if (ownCanvas && ownCanvas->enabled()) {
            canvas = ownCanvas;
            depthOfCanvas = here.tz;
        }
        place = here;
        canvasDepth = depthOfCanvas;
        clip = hereClip;
        // The object's components must be finished before its children are walked: the recursion
        // overwrites place, canvasDepth, clip and kindsHere, and they are not restored afterwards.
        for (std::size_t i = 0; i < components.size(); ++i)
            component(o, *components[i], kindsHere[i], canvas);
        for (std::size_t i = 0; i < o.childCount(); ++i)
            walk(*o.child(i), here, canvas, depthOfCanvas, hereClip);
    }

    void scene(const Scene& s) {
        for (std::size_t i = 0; i < s.rootCount(); ++i)
            walk(*s.root(i), Placement{}, nullptr, 0, std::nullopt);
    }

    std::vector<Drawable> finish() {
        // Sorts small keys, then moves each drawable once.
        struct Key {
            int layer, order;
            float depth;
            std::uint32_t index;
        };
        std::vector<Key> keys;
        keys.reserve(out.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            keys.push_back(
                {out[i].layer, out[i].order, out[i].depth, static_cast<std::uint32_t>(i)});
        // std::sort is not stable, so the index decides ties and keeps the order the same from
        // frame to frame. Elements of one canvas have equal layer, order and depth and are settled
        // by it.
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            if (a.layer != b.layer)
                return a.layer < b.layer;
            if (a.order != b.order)
                return a.order < b.order;
            if (a.depth != b.depth)
                return a.depth > b.depth; // farther first
            return a.index < b.index;     // tree order (the walk numbered them in order)
        });
        std::vector<Drawable> sorted;
        sorted.reserve(out.size());
        for (const Key& k : keys)
            sorted.push_back(std::move(out[k.index]));
        return sorted;
    }
};

} // namespace

std::vector<Drawable> collectDrawables(const Scene& scene, std::span<const std::string> layers) {
    Collector c(layers);
    c.scene(scene);
    return c.finish();
}

std::vector<Drawable> collectDrawables(Runtime& runtime, std::span<const std::string> layers) {
    Collector c(layers);
    // The active scene goes first, so on equal layer, order and depth the survivors are drawn
    // after it, on top. Without an active scene they are collected alone.
    if (const Scene* active = runtime.scenes().activeScene())
        c.scene(*active);
    c.scene(runtime.scenes().survivors());
    return c.finish();
}

std::vector<Drawable> collectDrawables(Runtime& runtime) {
    const Scene* active = runtime.scenes().activeScene();
    // An empty list maps every layer name to -1, so order, depth and walk order alone decide.
    if (!active)
        return collectDrawables(runtime, std::span<const std::string>{});
    return collectDrawables(runtime, std::span<const std::string>(active->sortingLayers()));
}

} // namespace engine
