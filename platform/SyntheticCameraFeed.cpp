/*
 * Paces the synthetic camera: nextFrame() waits until a frame is due, moves the due time on by one
 * interval and has SyntheticCameraService draw the picture.
 */
#include "platform/SyntheticCameraFeed.h"

#include "platform/SyntheticCameraService.h"

#include <algorithm>
#include <thread>

namespace platform {

SyntheticCameraFeed::SyntheticCameraFeed(int width, int height, int fps)
    : width_(width), height_(height),
      interval_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / std::clamp(fps, 1, 120)))) {}

// Stops while this class's members and overrides still exist, since nextFrame() uses them.
SyntheticCameraFeed::~SyntheticCameraFeed() {
    stop();
}

bool SyntheticCameraFeed::startDevice(std::string&) {
    due_ = std::chrono::steady_clock::now(); // the first frame comes at once
    return true;
}

ThreadedCameraFeed::Next SyntheticCameraFeed::nextFrame(engine::Image& out, std::uint64_t number,
                                                        const std::atomic<bool>& stopping) {
    const auto now = std::chrono::steady_clock::now();
    if (now < due_) {
        // Sleeps 20 ms at most, then returns without a frame, so a stop is noticed soon even at 1
        // fps.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            due_ - now, std::chrono::milliseconds(20)));
        return Next::None;
    }
    if (stopping) {
        return Next::None;
    }
    // Counted from the due time, not from now, so small delays do not add up.
    due_ += interval_;
    if (due_ < now) {
        due_ = now + interval_; // fell behind (a slow machine): do not try to catch up
    }
    SyntheticCameraService::renderFrame(out, width_, height_, number);
    return Next::Frame;
}

} // namespace platform
