/*
 * Provides scalar helpers and small value types that are passed by copy and compared exactly,
 * member by member. The lerp of vectors and colours goes through the scalar lerp, so they share
 * its clamping of t. The compound assignments build on the binary operators, which keeps the
 * arithmetic in one place for each type.
 */
#pragma once

// Small value types shared by the whole runtime: vectors, colours and rectangles in world units.

#include <algorithm>
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
// Multiply degrees by this to get radians: 90 becomes about 1.5708.
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

// Expects lo <= hi. All three arguments must have the same type, or T cannot be deduced. clamp(5,
// 0, 3) gives 3; a NaN fails both comparisons and comes back unchanged.
template <class T> constexpr T clamp(T value, T lo, T hi) {
    return value < lo ? lo : (hi < value ? hi : value);
}
constexpr float clamp01(float value) {
    return clamp(value, 0.0f, 1.0f);
}
// Linear interpolation with t clamped to 0..1.
constexpr float lerp(float a, float b, float t) {
    // From 10 to 20, t = 0.25 gives 12.5 and t = 1.5 gives 20.
    return a + (b - a) * clamp01(t);
}
// Here t may leave 0..1 and extrapolates: from 10 to 20, t = 1.5 gives 25.
constexpr float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    // Exact float comparison with no tolerance; Input relies on it to notice the smallest
    // movement.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
        // The engine:: prefix is needed, since inside the struct the plain name finds the static
        // member and hides the free function.
        return {engine::lerp(a.x, b.x, t), engine::lerp(a.y, b.y, t)};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Lets a Vec2 be passed where a Vec3 is expected, with z = 0. The way back drops z and must be
    // asked for with xy().
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {} // NOLINT: implicit like the engine's maths

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
    // Multiplies component by component: (1, 2, 3) and (2, 2, 2) give (2, 4, 6).
    static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
        return {engine::lerp(a.x, b.x, t), engine::lerp(a.y, b.y, t), engine::lerp(a.z, b.z, t)};
    }
};

// Colour as four floats, 0..1 each.
struct Color {
    // A default colour is opaque white, unlike clear(), which is transparent black.
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color lerp(Color a, Color b, float t) {
        // Alpha is blended like the other channels, and the colours are not weighted by it.
        return {engine::lerp(a.r, b.r, t), engine::lerp(a.g, b.g, t), engine::lerp(a.b, b.b, t),
                engine::lerp(a.a, b.a, t)};
    }
};

// Axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // For x = 2, y = 4, width = 10, height = 6 this is (7, 7).
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vec2 size() const { return {width, height}; }
    // Edges included.
    constexpr bool contains(Vec2 p) const {
        // A point on the shared edge of two touching rectangles lies in both. A rectangle of zero
        // size still contains its corner, while a negative width or height contains nothing.
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

} // namespace engine
