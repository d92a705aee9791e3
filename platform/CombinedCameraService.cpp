/*
 * Chooses the camera source for the game and offers one that joins the machine's cameras with a
 * synthetic one. The combined service lists the synthetic camera only when the system list is
 * empty, and open() then picks the service by device name alone.
 */
#include "platform/CombinedCameraService.h"

namespace platform {

std::optional<CameraChoice> parseCameraChoice(std::string_view text) {
    if (text == "auto") {
        return CameraChoice::Auto;
    }
    if (text == "synthetic") {
        return CameraChoice::Synthetic;
    }
    // "v4l2" is a second name for the same choice.
    if (text == "system" || text == "v4l2") {
        return CameraChoice::System;
    }
    return std::nullopt;
}

std::unique_ptr<engine::CameraService> makeCameraService(CameraChoice choice) {
    switch (choice) {
    case CameraChoice::Synthetic:
        return std::make_unique<SyntheticCameraService>();
    case CameraChoice::System:
        return std::make_unique<V4l2CameraService>();
    case CameraChoice::Auto:
        break;
    }
    return std::make_unique<CombinedCameraService>();
}

CombinedCameraService::CombinedCameraService(std::string deviceFolder)
    : system_(std::move(deviceFolder)) {}

std::vector<engine::CameraDevice> CombinedCameraService::devices() {
    // Asks the system service anew on each call, so the answer follows what it reports at that
    // moment.
    std::vector<engine::CameraDevice> list = system_.devices();
    return list.empty() ? synthetic_.devices() : list;
}

std::unique_ptr<engine::CameraFeed> CombinedCameraService::open(const std::string& deviceName,
                                                                int requestedWidth,
                                                                int requestedHeight,
                                                                int requestedFps) {
    // Any other name goes to the system service, with no fallback to the synthetic camera if
    // opening fails.
    if (deviceName == SyntheticCameraService::kDeviceName) {
        return synthetic_.open(deviceName, requestedWidth, requestedHeight, requestedFps);
    }
    return system_.open(deviceName, requestedWidth, requestedHeight, requestedFps);
}

} // namespace platform
