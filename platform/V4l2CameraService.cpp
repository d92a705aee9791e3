/*
 * Lists cameras by asking each video node in the device folder what it can do, and opens one by
 * its listed name. Nothing is remembered between calls: devices() and open() both run scan(), so
 * they share the same filter and naming, and a name is looked up among the cameras present at that
 * moment.
 */
#include "platform/V4l2CameraService.h"

#include "engine/UniqueFd.h"
#include "platform/V4l2CameraFeed.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/videodev2.h>
#include <map>
#include <sys/ioctl.h>

namespace platform {

V4l2CameraService::V4l2CameraService(std::string deviceFolder) : folder_(std::move(deviceFolder)) {}

std::vector<V4l2CameraService::Node> V4l2CameraService::scan() const {
    std::vector<std::pair<int, std::string>> paths;
    std::error_code ec;
    // A folder that cannot be opened yields an empty list, as the error goes into ec instead of
    // being thrown.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("video") && name.size() > 5 &&
            std::all_of(name.begin() + 5, name.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            // The number is kept as an integer so that video2 sorts before video10; this order
            // decides which of two equal cameras gets the suffix.
            paths.emplace_back(std::stoi(name.substr(5)), entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Node> nodes;
    std::map<std::string, int> seen;
    for (const auto& [index, path] : paths) {
        engine::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        v4l2_capability cap{};
        if (!fd || ::ioctl(fd.get(), VIDIOC_QUERYCAP, &cap) != 0) {
            continue;
        }
        // When device_caps is filled in, capabilities describes the whole device, so a webcam's
        // metadata node would pass for a camera by it.
        const std::uint32_t caps =
            (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0 || (caps & V4L2_CAP_STREAMING) == 0) {
            continue; // metadata nodes, outputs, radios
        }
        const auto* card = reinterpret_cast<const char*>(cap.card);
        // The name is a fixed-size array, so the length is bounded in case no terminator is found.
        std::string name(card, strnlen(card, sizeof cap.card));
        if (name.empty()) {
            name = path;
        }
        if (const int n = ++seen[name]; n > 1) {
            name += " (" + std::to_string(n) + ")";
        }
        nodes.push_back(Node{path, engine::CameraDevice{name, true}});
    }
    return nodes;
}

std::vector<engine::CameraDevice> V4l2CameraService::devices() {
    std::vector<engine::CameraDevice> out;
    for (const Node& node : scan()) {
        out.push_back(node.device);
    }
    return out;
}

std::unique_ptr<engine::CameraFeed> V4l2CameraService::open(const std::string& deviceName,
                                                            int requestedWidth, int requestedHeight,
                                                            int requestedFps) {
    for (const Node& node : scan()) {
        if (node.device.name == deviceName) {
            // Both sides must be given: 1280x0 opens at 640x480.
            const bool sized = requestedWidth > 0 && requestedHeight > 0;
            return std::make_unique<V4l2CameraFeed>(
                node.path, node.device.name, sized ? requestedWidth : 640,
                sized ? requestedHeight : 480, requestedFps > 0 ? requestedFps : 30);
        }
    }
    throw engine::ServiceError("Camera '" + deviceName + "' does not exist");
}

} // namespace platform
