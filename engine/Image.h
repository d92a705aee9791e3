#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A picture in memory: 8-bit RGBA, rows stored from the top edge down, no padding.
// Pixel access in the game's terms (rows counted from the bottom edge, four floats a pixel)
// is offered by Texture; this is the plain storage every codec and backend shares.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* row(int y) { return rgba.data() + static_cast<std::size_t>(y) * width * 4; }
    const std::uint8_t* row(int y) const {
        return rgba.data() + static_cast<std::size_t>(y) * width * 4;
    }
    std::uint8_t* at(int x, int y) { return row(y) + static_cast<std::size_t>(x) * 4; }
    const std::uint8_t* at(int x, int y) const { return row(y) + static_cast<std::size_t>(x) * 4; }
};

} // namespace engine
