#pragma once

#include "engine/Services.h"
#include "platform/SyntheticCameraService.h"
#include "platform/V4l2CameraService.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which cameras the game sees (--camera auto|synthetic|system).
enum class CameraChoice {
    Auto,      // the machine's cameras, or the synthetic one when there are none
    Synthetic, // only the synthetic camera
    System,    // only the machine's cameras (possibly none)
};

std::optional<CameraChoice> parseCameraChoice(std::string_view text);
std::unique_ptr<engine::CameraService> makeCameraService(CameraChoice choice);

// The machine's Video4Linux cameras, falling back to the synthetic camera when none is present.
class CombinedCameraService final : public engine::CameraService {
public:
    explicit CombinedCameraService(std::string deviceFolder = "/dev");

    std::vector<engine::CameraDevice> devices() override;
    std::unique_ptr<engine::CameraFeed> open(const std::string& deviceName, int requestedWidth,
                                             int requestedHeight, int requestedFps) override;

private:
    V4l2CameraService system_;
    SyntheticCameraService synthetic_;
};

} // namespace platform
