#pragma once

#include "platform/ThreadedCameraFeed.h"

#include <chrono>

namespace platform {

// The synthetic camera's feed: renders SyntheticCameraService::renderFrame at the requested rate
// on its capture thread.
class SyntheticCameraFeed final : public ThreadedCameraFeed {
public:
    SyntheticCameraFeed(int width, int height, int fps);
    ~SyntheticCameraFeed() override;

protected:
    bool startDevice(std::string& error) override;
    void stopDevice() override {}
    Next nextFrame(engine::Image& out, std::uint64_t number,
                   const std::atomic<bool>& stopping) override;

private:
    int width_;
    int height_;
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point due_{};
};

} // namespace platform
