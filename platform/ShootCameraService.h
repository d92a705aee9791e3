#pragma once

// The cameras of a platform as the photo shoot shows them. The shoot turns every camera picture
// a quarter to the right (as a phone's camera textures lie) and mirrors the front camera's along
// its width, and shows it in its own proportions; desktop cameras and browsers deliver upright
// frames. Each frame is cut to the part the screen shows when the frame covers it in its own
// proportions (engine::coveredPart, the middle) and handed over a quarter turned the other way,
// the front camera's also mirrored across: the player sees the picture upright, covering the
// screen, the front camera's as in a mirror.
//
// A feed opened without a size asks for one that covers the screen (the screen's longer side
// across, as cameras describe their modes).

#include "engine/Services.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ShootCameraService final : public engine::CameraService {
public:
    ShootCameraService(std::shared_ptr<engine::CameraService> cameras, int screenWidth,
                       int screenHeight);

    std::vector<engine::CameraDevice> devices() override;
    std::unique_ptr<engine::CameraFeed> open(const std::string& deviceName, int requestedWidth,
                                             int requestedHeight, int requestedFps) override;

    // `frame` as the shoot wants it on a screen of `screenWidth` x `screenHeight`: the covered
    // part, a quarter turned to the left (back camera) or mirrored across and turned (front
    // camera). `out` is resized only when its size differs.
    static void shootFrame(const engine::Image& frame, bool front, int screenWidth,
                           int screenHeight, engine::Image& out);

private:
    std::shared_ptr<engine::CameraService> cameras_;
    int screenWidth_;
    int screenHeight_;
};

} // namespace platform
