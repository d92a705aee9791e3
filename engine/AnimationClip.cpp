/*
 * Turns clip data into property values on game objects. Visiting a clip also checks it, so a clip
 * that passes has known property names, keys in time order and the right number of values in each
 * key. To show a moment, the caller folds its playing time into the clip with localTime and gives
 * the result to apply, which samples each track there and writes to the target's transform, colors
 * or active flag. Properties stay as text and are looked up again at each use, so target,
 * component and width always agree with the current string.
 */
#include "engine/AnimationClip.h"

#include "engine/EnumField.h"
#include "engine/GameObject.h"
#include "engine/QuadRenderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "engine/UIImage.h"
#include "engine/UIText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

// In the order of WrapMode: wrapMode() casts the index found here to the enum, so "PingPong" at
// index 2 must stay the third enumerator.
constexpr std::array<std::string_view, 4> kWrapNames{"Once", "Loop", "PingPong", "ClampForever"};

// One accepted spelling of a property. A component of -1 means that the track drives all of them,
// with `width` values in each key.
struct PropertyName {
    std::string_view name;
    AnimationTrack::Property property;
    int component;
    std::size_t width;
};

// The size must equal the number of rows: a spare row would have an empty name, which an empty
// property string would then match. "active" is not here; target(), width() and check() test for
// it first.
constexpr std::array<PropertyName, 17> kProperties{{
    {"position", AnimationTrack::Property::Position, -1, 3},
    {"position.x", AnimationTrack::Property::Position, 0, 1},
    {"position.y", AnimationTrack::Property::Position, 1, 1},
    {"position.z", AnimationTrack::Property::Position, 2, 1},
    {"scale", AnimationTrack::Property::Scale, -1, 3},
    {"scale.x", AnimationTrack::Property::Scale, 0, 1},
    {"scale.y", AnimationTrack::Property::Scale, 1, 1},
    {"scale.z", AnimationTrack::Property::Scale, 2, 1},
    {"rotation", AnimationTrack::Property::Rotation, -1, 3},
    {"rotation.x", AnimationTrack::Property::Rotation, 0, 1},
    {"rotation.y", AnimationTrack::Property::Rotation, 1, 1},
    {"rotation.z", AnimationTrack::Property::Rotation, 2, 1},
    {"color", AnimationTrack::Property::Color, -1, 4},
    {"color.r", AnimationTrack::Property::Color, 0, 1},
    {"color.g", AnimationTrack::Property::Color, 1, 1},
    {"color.b", AnimationTrack::Property::Color, 2, 1},
    {"color.a", AnimationTrack::Property::Color, 3, 1},
}};

// The result points into the constant table, so it stays valid for the whole run.
const PropertyName* findProperty(std::string_view name) {
    for (const auto& p : kProperties)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Any index but 0 and 1 gives z, so callers must deal with a component of -1 before they come
// here.
float& coord(Vec3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
float& channel(Color& c, int i) {
    return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a));
}

} // namespace

void Keyframe::visit(Visitor& visitor) {
    visitor.field("t", t);
    visitor.field("v", v);
}

void AnimationTrack::visit(Visitor& visitor) {
    visitor.field("path", path);
    visitor.field("property", property);
    visitor.field("interpolation", interpolation);
    visitor.list("keys", keys);
}

// An unknown name falls back to Position, but its width is 0 and its component -1, so apply() then
// writes no coordinate.
AnimationTrack::Property AnimationTrack::target() const {
    if (property == "active")
        return Property::Active;
    const PropertyName* p = findProperty(property);
    return p ? p->property : Property::Position;
}

// "active" gives -1 too; apply() does not use the component for it.
int AnimationTrack::component() const {
    const PropertyName* p = findProperty(property);
    return p ? p->component : -1;
}

std::size_t AnimationTrack::width() const {
    if (property == "active")
        return 1;
    const PropertyName* p = findProperty(property);
    return p ? p->width : 0;
}

void AnimationTrack::check() const {
    if (property != "active" && !findProperty(property))
        throw std::invalid_argument("unknown animated property '" + property + "'");
    if (interpolation != "linear" && interpolation != "step")
        throw std::invalid_argument("unknown interpolation '" + interpolation +
                                    "' (one of: linear, step)");
    // The same width that apply() loops over, so a checked track has a value for each component it
    // writes.
    const std::size_t w = width();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].v.size() != w)
            throw std::invalid_argument("key " + std::to_string(i) + " of '" + property + "' has " +
                                        std::to_string(keys[i].v.size()) + " values, not " +
                                        std::to_string(w));
        // Equal times are allowed and make a jump: with keys 0:0, 1:1, 1:5 and 2:5 the value
        // climbs towards 1 and is 5 from t = 1 on.
        if (i > 0 && keys[i].t < keys[i - 1].t)
            throw std::invalid_argument("keys of '" + property + "' are not in time order");
    }
}

// Finds the two keys around t and blends them. With values 1, 0.9 and 1 at 0, 0.1 and 0.2, t =
// 0.15 lies halfway between the last two and gives 0.95.
float AnimationTrack::sample(float t, std::size_t i) const {
    if (keys.empty())
        return 0;
    // A key with too few values reads as 0 instead of past its end.
    auto value = [&](const Keyframe& k) { return i < k.v.size() ? k.v[i] : 0.0f; };
    if (t <= keys.front().t)
        return value(keys.front());
    // With both ends handled, the search below finds neither the first key nor the end, so `next`
    // and `next - 1` are both valid keys.
    if (t >= keys.back().t)
        return value(keys.back());
    // First key after t.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Keyframe& k) { return time < k.t; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    // A step track holds the earlier key until the later one's time. The second test keeps the
    // division below from dividing by zero.
    if (interpolation == "step" || b.t <= a.t)
        return value(a);
    return lerpUnclamped(value(a), value(b), (t - a.t) / (b.t - a.t));
}

void AnimationClip::visit(Visitor& visitor) {
    visitor.field("name", name);
    visitor.field("wrap", wrap);
    visitor.list("tracks", tracks);
    (void)parseEnumName<WrapMode>("wrap", wrap, kWrapNames);
    // Runs after the lists are visited, as it needs the final tracks; the first bad track throws.
    for (const auto& t : tracks)
        t.check();
}

// An unknown name counts as Once.
WrapMode AnimationClip::wrapMode() const {
    for (std::size_t i = 0; i < kWrapNames.size(); ++i)
        if (kWrapNames[i] == wrap)
            return static_cast<WrapMode>(i);
    return WrapMode::Once;
}

float AnimationClip::length() const {
    float len = 0;
    // Looking at each track's last key is enough because check() requires time order. A clip
    // without keys has length 0.
    for (const auto& t : tracks)
        if (!t.keys.empty())
            len = std::max(len, t.keys.back().t);
    return len;
}

float AnimationClip::localTime(float time) const {
    const float len = length();
    // fmod by a zero length would give NaN, which would then reach the object's properties.
    if (len <= 0)
        return 0;
    switch (wrapMode()) {
    // fmod keeps the sign of the time, so backwards play needs the shift: at length 2, -0.5
    // becomes 1.5. A time of exactly 2 gives 0, the first key.
    case WrapMode::Loop: {
        float t = std::fmod(time, len);
        return t < 0 ? t + len : t;
    }
    // One cycle is there and back, twice the length. At length 2, time 3 lies on the way back and
    // gives 1; time -1 is first shifted to 3 and gives 1 as well.
    case WrapMode::PingPong: {
        float t = std::fmod(time, 2 * len);
        if (t < 0)
            t += 2 * len;
        return t > len ? 2 * len - t : t;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever:
        break;
    }
    return clamp(time, 0.0f, len);
}

// Expects a time already passed through localTime(). Tracks run in list order, so of two that
// drive the same value the later one wins. Tracks without keys or whose object is not found are
// skipped silently.
void AnimationClip::apply(GameObject& root, float time) const {
    for (const auto& track : tracks) {
        if (track.keys.empty())
            continue;
        GameObject* target = track.path.empty() ? &root : root.find(track.path);
        if (!target)
            continue;
        const int comp = track.component();
        const std::size_t w = track.width();
        switch (track.target()) {
        case AnimationTrack::Property::Position:
        case AnimationTrack::Property::Scale:
        case AnimationTrack::Property::Rotation: {
            // Works on a copy and sets it back whole, so a track for one axis leaves the other
            // axes and the other transform fields as they are.
            Transform tr = target->transform();
            Vec3& v = track.target() == AnimationTrack::Property::Position ? tr.localPosition
                      : track.target() == AnimationTrack::Property::Scale  ? tr.localScale
                                                                           : tr.localEulerAngles;
            if (comp < 0)
                for (std::size_t i = 0; i < w; ++i)
                    coord(v, static_cast<int>(i)) = track.sample(time, i);
            else
                coord(v, comp) = track.sample(time, 0);
            target->setTransform(tr);
            break;
        }
        case AnimationTrack::Property::Color: {
            // A single-channel track such as "color.a" leaves the other channels alone, so a fade
            // keeps the tint.
            auto paint = [&](Color& c) {
                if (comp < 0)
                    for (std::size_t i = 0; i < w; ++i)
                        channel(c, static_cast<int>(i)) = track.sample(time, i);
                else
                    channel(c, comp) = track.sample(time, 0);
            };
            for (auto* r : target->getComponents<SpriteRenderer>())
                paint(r->color);
            for (auto* r : target->getComponents<QuadRenderer>())
                paint(r->color);
            for (auto* r : target->getComponents<TextMesh>())
                paint(r->color);
            for (auto* r : target->getComponents<UIImage>())
                paint(r->color);
            for (auto* r : target->getComponents<UIText>())
                paint(r->color);
            break;
        }
        case AnimationTrack::Property::Active: {
            // Linear keys pass through values between 0 and 1, so the switch comes halfway: from 0
            // at 0 s to 1 at 1 s, the object turns on just after 0.5 s.
            const bool on = track.sample(time, 0) > 0.5f;
            // The root's own flag is never changed here, and setActive() is called only when the
            // flag differs, not on each frame.
            if (target != &root && target->activeSelf() != on)
                target->setActive(on);
            break;
        }
        }
    }
}

} // namespace engine
