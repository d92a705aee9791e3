#pragma once

// Where a text block sits relative to its anchor point (text meshes) or within its rectangle
// (interface texts), and how its lines align. Written in scene files by name ("MiddleCenter").

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class TextAlignment { Left, Center, Right };

inline constexpr std::array<std::string_view, 9> kTextAnchorNames{
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
inline constexpr std::array<std::string_view, 3> kTextAlignmentNames{"Left", "Center", "Right"};

inline std::string_view toString(TextAnchor a) {
    return kTextAnchorNames[static_cast<int>(a)];
}
inline std::string_view toString(TextAlignment a) {
    return kTextAlignmentNames[static_cast<int>(a)];
}
// Throws std::invalid_argument naming the value and the choices.
TextAnchor parseTextAnchor(std::string_view name);
TextAlignment parseTextAlignment(std::string_view name);

// Horizontal (0 left, 0.5 centre, 1 right) and vertical (0 bottom, 0.5 middle, 1 top) fraction.
float anchorX(TextAnchor a);
float anchorY(TextAnchor a);

} // namespace engine
