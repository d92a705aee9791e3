#pragma once

#include "engine/Image.h"

namespace platform {

// Bilinear resampling of RGBA pictures. The corners of the result take exactly the corner pixels
// of the source (pixel centres of the first and last row and column are aligned), so a picture
// resized to its own size comes back unchanged.
class ImageResize {
public:
    // Throws engine::ServiceError for an empty source or a target size below 1x1.
    static engine::Image bilinear(const engine::Image& source, int width, int height);
};

} // namespace platform
