#pragma once

// The phone's cameras through the browser (getUserMedia): "Front camera" (facing the player)
// and "Back camera", or the one camera a device has. The browser asks the player for
// permission when a feed first plays; refused or missing, the feed simply never gets a frame and
// the log says why. Frames are copied from the video when the game reads a newer one.

#include "engine/Services.h"

namespace platform {

class WebCameraService : public engine::CameraService {
public:
    WebCameraService();
    std::vector<engine::CameraDevice> devices() override;
    std::unique_ptr<engine::CameraFeed> open(const std::string& deviceName, int requestedWidth,
                                             int requestedHeight, int requestedFps) override;
};

} // namespace platform
