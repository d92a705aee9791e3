#pragma once

#include "engine/Services.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Cameras through Video4Linux: every /dev/video* node that can capture video by streaming.
// Desktop cameras (webcams) face the user, so they are listed as front-facing. Two cameras of
// the same model get distinct names ("Name", "Name (2)").
class V4l2CameraService final : public engine::CameraService {
public:
    struct Node {
        std::string path; // /dev/videoN
        engine::CameraDevice device;
    };

    explicit V4l2CameraService(std::string deviceFolder = "/dev");

    std::vector<engine::CameraDevice> devices() override;
    // Opens at the requested size (the driver picks the nearest); 640x480 when none is given.
    std::unique_ptr<engine::CameraFeed> open(const std::string& deviceName, int requestedWidth,
                                             int requestedHeight, int requestedFps) override;

    std::vector<Node> scan() const;

private:
    std::string folder_;
};

} // namespace platform
