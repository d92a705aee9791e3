#pragma once

#include "engine/UniqueFd.h"
#include "platform/ThreadedCameraFeed.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// One open Video4Linux capture device, streaming through memory-mapped buffers. Frames in YUYV
// or MJPEG are turned into RGBA on the capture thread.
class V4l2CameraFeed final : public ThreadedCameraFeed {
public:
    // Opens and configures the device; throws engine::ServiceError naming it on failure.
    V4l2CameraFeed(const std::string& path, const std::string& name, int width, int height,
                   int fps);
    ~V4l2CameraFeed() override;

    int rotationDegrees() const override { return 0; }

    // BT.601 studio-range YUYV (Y0 U Y1 V) to RGBA; `stride` is the bytes per source row.
    static void yuyvToRgba(std::span<const std::uint8_t> yuyv, int width, int height,
                           std::size_t stride, engine::Image& out);

protected:
    bool startDevice(std::string& error) override;
    void stopDevice() override;
    Next nextFrame(engine::Image& out, std::uint64_t number,
                   const std::atomic<bool>& stopping) override;

private:
    struct Mapping {
        void* data = nullptr;
        std::size_t length = 0;
        Mapping() = default;
        Mapping(void* d, std::size_t l) : data(d), length(l) {}
        Mapping(Mapping&& o) noexcept;
        Mapping& operator=(Mapping&&) = delete;
        Mapping(const Mapping&) = delete;
        ~Mapping();
    };

    std::string name_;
    engine::UniqueFd fd_;
    std::uint32_t pixelFormat_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::vector<Mapping> buffers_;
};

} // namespace platform
