#include "platform/ThreadedCameraFeed.h"

#include <utility>

namespace platform {

ThreadedCameraFeed::~ThreadedCameraFeed() {
    // Subclasses stop the feed in their own destructors; this only guards the thread.
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ThreadedCameraFeed::play() {
    if (playing_) {
        return;
    }
    std::string failure;
    if (!startDevice(failure)) {
        reportError(std::move(failure));
        return;
    }
    stopping_ = false;
    playing_ = true;
    thread_ = std::thread([this] { captureLoop(); });
}

void ThreadedCameraFeed::stop() {
    if (!playing_) {
        return;
    }
    stopping_ = true;
    thread_.join();
    playing_ = false;
    stopDevice();
    pickUp(); // the last frame stays
}

int ThreadedCameraFeed::width() const {
    pickUp();
    return front_.width;
}

int ThreadedCameraFeed::height() const {
    pickUp();
    return front_.height;
}

std::uint64_t ThreadedCameraFeed::frameNumber() const {
    pickUp();
    return frontNumber_;
}

const engine::Image& ThreadedCameraFeed::frame() const {
    pickUp();
    return front_;
}

bool ThreadedCameraFeed::takeFrame(engine::Image& buffer, std::uint64_t& taken) {
    pickUp();
    if (front_.empty() || frontNumber_ == taken) {
        return false;
    }
    // The reader's old buffer becomes the spare that a later pickUp() hands to the capture
    // thread: frames change hands, they are never copied.
    std::swap(buffer, front_);
    taken = frontNumber_;
    return true;
}

std::string ThreadedCameraFeed::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void ThreadedCameraFeed::reportError(std::string error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
}

void ThreadedCameraFeed::pickUp() const {
    std::lock_guard lock(mutex_);
    if (!hasPending_) {
        return;
    }
    // The capture thread gets the old front buffer back to fill next.
    std::swap(front_, pending_);
    frontNumber_ = pendingNumber_;
    hasPending_ = false;
}

void ThreadedCameraFeed::captureLoop() {
    engine::Image back;
    while (!stopping_) {
        const Next next = nextFrame(back, produced_ + 1, stopping_);
        if (next == Next::Fatal) {
            return;
        }
        if (next == Next::None) {
            continue;
        }
        ++produced_;
        std::lock_guard lock(mutex_);
        std::swap(pending_, back);
        pendingNumber_ = produced_;
        hasPending_ = true;
    }
}

} // namespace platform
