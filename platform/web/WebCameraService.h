#pragma once

// The phone's cameras through the browser (getUserMedia): "Front camera" (facing the player)
// and "Back camera", or the one camera a device has. The browser asks the player for
// permission when a feed first plays; refused or missing, the feed simply never gets a frame and
// the log says why. Frames are copied from the video when the game reads a newer one.
//
// A feed opened without a size asks for one that covers the screen (the screen's longer side
// across, as cameras describe their modes) at 30 frames a second, from the camera facing the
// way the shoot asks. Browsers hand over upright frames; of each, only the part the screen shows
// when the frame covers it is copied (engine::coveredPart, the middle). ShootCameraService turns
// them for the shoot, as it does the desktop's cameras' frames.

#include "engine/Services.h"

namespace platform {

class WebCameraService : public engine::CameraService {
public:
    WebCameraService(int screenWidth, int screenHeight);
    std::vector<engine::CameraDevice> devices() override;
    std::unique_ptr<engine::CameraFeed> open(const std::string& deviceName, int requestedWidth,
                                             int requestedHeight, int requestedFps) override;

private:
    int screenWidth_;
    int screenHeight_;
};

} // namespace platform
