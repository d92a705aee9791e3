#pragma once

#include "engine/Services.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// The common part of camera feeds: a capture thread fills frames, the main thread picks up the
// newest one when it asks for the frame or its size. Buffers are swapped, not copied. A stopped
// feed keeps the last frame it delivered. Subclasses provide the device; their destructors must
// call stop() before their members go away.
class ThreadedCameraFeed : public engine::CameraFeed {
public:
    ThreadedCameraFeed() = default;
    ~ThreadedCameraFeed() override;
    ThreadedCameraFeed(const ThreadedCameraFeed&) = delete;
    ThreadedCameraFeed& operator=(const ThreadedCameraFeed&) = delete;

    void play() override;
    void stop() override;
    bool isPlaying() const override { return playing_; }
    int width() const override;
    int height() const override;
    std::uint64_t frameNumber() const override;
    const engine::Image& frame() const override;
    bool takeFrame(engine::Image& buffer, std::uint64_t& taken) override;

    // The latest device failure, empty when none.
    std::string error() const override;

protected:
    enum class Next { Frame, None, Fatal };

    // Main thread, from play(): prepare the device; false (with `error` set) when it cannot.
    virtual bool startDevice(std::string& error) = 0;
    // Main thread, from stop(), after the capture thread has ended.
    virtual void stopDevice() = 0;
    // Capture thread: wait (briefly) for frame `number` and write it into `out`. Return None when
    // nothing came in time, Fatal (after reportError) when the device is gone.
    virtual Next nextFrame(engine::Image& out, std::uint64_t number,
                           const std::atomic<bool>& stopping) = 0;

    void reportError(std::string error);

private:
    void captureLoop();
    void pickUp() const;

    mutable std::mutex mutex_;
    mutable engine::Image pending_; // handed over under mutex_
    mutable std::uint64_t pendingNumber_ = 0;
    mutable bool hasPending_ = false;
    std::string error_;

    mutable engine::Image front_;
    mutable std::uint64_t frontNumber_ = 0;

    std::uint64_t produced_ = 0; // capture thread only (runs are joined one after the other)
    std::atomic<bool> stopping_{false};
    bool playing_ = false;
    std::thread thread_;
};

} // namespace platform
