#pragma once

namespace engine {

// The drawable surface in pixels, and its density. Set by the platform (or --size headless).
struct Screen {
    int width = 720;
    int height = 1280;
    float dpi = 320;
    float aspect() const { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
};

} // namespace engine
