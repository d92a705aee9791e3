#pragma once

// The phone's cameras through the browser (getUserMedia): "Front camera" (facing the player)
// and "Back camera", or the one camera a device has. The browser asks the player for
// permission when a feed first plays; refused or missing, the feed simply never gets a frame and
// the log says why. Frames are copied from the video when the game reads a newer one.
//
// A feed opened without a size asks for one that covers the screen (the screen's longer side
// across, as cameras describe their modes) at 30 frames a second, from the camera facing the
// way the shoot asks. Browsers hand over upright frames, while the game turns the camera
// picture a quarter to the right (as a phone's camera textures lie) and mirrors the front
// camera's along its width: the feed hands each frame over a quarter turned the other way (the
// front camera's also mirrored across), so the player sees it upright, the front camera's as in
// a mirror. Each frame is cut to the part the screen shows when the frame covers it in its own
// proportions (engine::coverSize, the middle): the game shows the picture in its own
// proportions, which then cover the screen.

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
