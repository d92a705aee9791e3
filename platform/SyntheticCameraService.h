#pragma once

#include "engine/Services.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A camera for machines without one (and for tests): a back and a front device whose feeds show
// a moving test picture - colour bars with black flags on them (a pole with its flag at the top,
// flying to the right, so that the picture's way up and its sides can be seen), a circle that
// travels from side to side, a band of yellow and black stripes marking it as a test picture,
// and the frame number as a row of white and blue blocks. Both devices show the picture as a
// camera sees it (the front camera's picture is mirrored where it is shown, not here). Frame n
// always looks the same, so tests can compare against renderFrame().
class SyntheticCameraService final : public engine::CameraService {
public:
    static constexpr const char* kDeviceName = "Synthetic test camera (no real camera)";
    static constexpr const char* kFrontDeviceName = "Synthetic front test camera (no real camera)";
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;
    static constexpr int kDefaultFps = 30;
    static constexpr int kCounterBits = 16;

    std::vector<engine::CameraDevice> devices() override;
    std::unique_ptr<engine::CameraFeed> open(const std::string& deviceName, int requestedWidth,
                                             int requestedHeight, int requestedFps) override;

    // Draws frame `frameNumber` into `out` at out's size (resized to w x h when they differ).
    static void renderFrame(engine::Image& out, int width, int height, std::uint64_t frameNumber);
    static engine::Image renderFrame(int width, int height, std::uint64_t frameNumber);
    // Reads the frame number back from the block row (the low kCounterBits bits).
    static std::uint64_t readFrameCounter(const engine::Image& frame);
};

} // namespace platform
