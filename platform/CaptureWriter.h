#pragma once

#include "engine/Image.h"
#include "engine/Services.h"
#include "platform/BandWorkers.h"
#include "platform/ImageCodecs.h"
#include "platform/PngFastEncoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// Writes captured frames as PNG files on a worker thread. Each file is written under a hidden
// temporary name in its target folder, flushed to disk and then renamed over the target, so a
// routine that polls for the file either finds nothing or a complete picture. Only paths inside
// the root folder (the game's persistent data folder) are accepted.
class CaptureWriter {
public:
    // One write; poll it from the main thread.
    class Job {
    public:
        bool isDone() const;
        std::string error() const; // empty on success
        const std::filesystem::path& path() const { return path_; }
        // The deflated bands of the file written (fast encodes that succeeded; null otherwise),
        // for an encode of the same picture changed further down (PngFastEncoder::encodeAfter).
        std::shared_ptr<const PngFastEncoder::Bands> bands() const;

    private:
        friend class CaptureWriter;
        explicit Job(std::filesystem::path path) : path_(std::move(path)) {}
        void finish(std::string error, std::shared_ptr<const PngFastEncoder::Bands> bands);

        std::filesystem::path path_;
        mutable std::mutex mutex_;
        bool done_ = false;
        std::string error_;
        std::shared_ptr<const PngFastEncoder::Bands> bands_;
    };

    explicit CaptureWriter(std::filesystem::path root,
                           engine::PngEffort effort = engine::PngEffort::Fast);
    ~CaptureWriter(); // finishes the queued writes first
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    // Queues the frame for `path` (absolute, or relative to the root). Throws engine::ServiceError
    // at once when the path lies outside the root or names no file.
    std::shared_ptr<const Job> write(engine::Image frame, const std::filesystem::path& path);
    // The same for a frame the caller keeps too (it is only read).
    std::shared_ptr<const Job> write(std::shared_ptr<const engine::Image> frame,
                                     const std::filesystem::path& path);

    // The absolute target for `path`, or a ServiceError as write() would throw it.
    std::filesystem::path resolve(const std::filesystem::path& path) const;

    bool isDone() const;       // every queued write has finished
    std::string error() const; // the latest failure, empty when none
    void waitUntilDone() const;

    const std::filesystem::path& root() const { return root_; }

private:
    struct Task {
        std::shared_ptr<const engine::Image> frame;
        std::shared_ptr<Job> job;
    };

    void run();
    std::string writeFile(const Task& task, std::shared_ptr<const PngFastEncoder::Bands>& bands);

    std::filesystem::path root_;
    engine::PngEffort effort_;
    ImageCodecs codecs_;
    BandWorkers encoders_; // the fast encode's bands, on threads kept from one write to the next
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Task> queue_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
    std::string lastError_;
    std::thread worker_;
};

} // namespace platform
