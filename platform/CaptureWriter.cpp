/*
 * Encodes frames to PNG and writes them below one root folder, normally on a worker thread.
 * write() checks the path on the calling thread, queues a task and hands back a Job to poll; run()
 * takes tasks in order, passes them to writeFile() and records the result first in the Job, then
 * in the writer. The queue, the busy count and the last error share one mutex, while each Job has
 * its own. Without a worker thread the same steps happen inside write().
 */
#include "platform/CaptureWriter.h"

#include "engine/AtomicFile.h"

#include <algorithm>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Compares whole path elements, not characters, so "/data" does not contain "/database". Both
// paths must already be canonical, since ".." and links are not resolved here.
bool isInside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (r->empty() && std::next(r) == root.end()) {
            break; // a trailing separator in the root
        }
        if (c == candidate.end() || *r != *c) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CaptureWriter::Job::isDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

std::string CaptureWriter::Job::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::shared_ptr<const PngFastEncoder::Bands> CaptureWriter::Job::bands() const {
    std::lock_guard lock(mutex_);
    return bands_;
}

void CaptureWriter::Job::finish(std::string error,
                                std::shared_ptr<const PngFastEncoder::Bands> bands) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    // Bands can arrive together with an error, when encoding worked but writing the file failed;
    // they are dropped so that bands always belong to a written file.
    bands_ = error_.empty() ? std::move(bands) : nullptr;
    done_ = true;
}

CaptureWriter::CaptureWriter(fs::path root, engine::PngEffort effort)
    : root_(fs::weakly_canonical(fs::absolute(root))), effort_(effort) {
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No threads here (the browser build): write() writes each file at once.
    }
}

CaptureWriter::~CaptureWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

fs::path CaptureWriter::resolve(const fs::path& path) const {
    const fs::path joined = (path.is_absolute() ? path : root_ / path).lexically_normal();
    const fs::path name = joined.filename();
    if (name.empty() || name == "." || name == "..") {
        throw engine::ServiceError("Capture: '" + path.string() + "' names no file");
    }
    std::error_code ec;
    // Resolves links in the folder before the test, so a link that leads out of the root is
    // refused. With the root "/data", "../a.png" has the folder "/" and fails. weakly_canonical
    // allows folders that don't exist yet.
    const fs::path folder = fs::weakly_canonical(joined.parent_path(), ec);
    if (ec || !isInside(root_, folder)) {
        throw engine::ServiceError("Capture: '" + path.string() +
                                   "' lies outside the data folder " + root_.string());
    }
    return folder / name;
}

std::shared_ptr<const CaptureWriter::Job> CaptureWriter::write(engine::Image frame,
                                                               const fs::path& path) {
    return write(std::make_shared<const engine::Image>(std::move(frame)), path);
}

std::shared_ptr<const CaptureWriter::Job>
CaptureWriter::write(std::shared_ptr<const engine::Image> frame, const fs::path& path) {
    if (!frame || frame->empty()) {
        throw engine::ServiceError("Capture: no frame to write to '" + path.string() + "'");
    }
    // resolve() throws before anything is queued. The Job is made with `new` because make_shared
    // can't reach its private constructor.
    auto job = std::shared_ptr<Job>(new Job(resolve(path)));
    if (!worker_.joinable()) {
        std::shared_ptr<const PngFastEncoder::Bands> bands;
        std::string failure = writeFile(Task{std::move(frame), job}, bands);
        job->finish(failure, std::move(bands));
        if (!failure.empty()) {
            std::lock_guard lock(mutex_);
            lastError_ = std::move(failure);
        }
        return job;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Task{std::move(frame), job});
    }
    changed_.notify_all();
    return job;
}

bool CaptureWriter::isDone() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && busy_ == 0;
}

std::string CaptureWriter::error() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void CaptureWriter::waitUntilDone() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

void CaptureWriter::run() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            // Stopping alone doesn't end the loop: the worker leaves only when the queue is empty
            // too, which is how the destructor gets pending files written.
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return; // stopping, and nothing left to write
            }
            task = std::move(queue_.front());
            queue_.pop_front();
            // Counts the task taken off the queue; otherwise isDone() would report true while its
            // file is still being written.
            ++busy_;
        }
        std::shared_ptr<const PngFastEncoder::Bands> bands;
        std::string failure = writeFile(task, bands);
        task.frame.reset(); // the caller may take the frame over once the job is done
        // Finished before the busy count drops, so after waitUntilDone() returns, the Jobs of
        // those writes report done.
        task.job->finish(failure, std::move(bands));
        {
            std::lock_guard lock(mutex_);
            --busy_;
            if (!failure.empty()) {
                lastError_ = std::move(failure);
            }
        }
        // The worker and the callers of waitUntilDone() wait on the same condition variable, hence
        // notify_all.
        changed_.notify_all();
    }
}

std::string CaptureWriter::writeFile(const Task& task,
                                     std::shared_ptr<const PngFastEncoder::Bands>& bands) {
    const fs::path& target = task.job->path();
    std::vector<std::uint8_t> png;
    try {
        if (effort_ == engine::PngEffort::Fast) {
            auto kept = std::make_shared<PngFastEncoder::Bands>();
            png = PngFastEncoder({}, encoders_).encode(*task.frame, kept.get());
            bands = std::move(kept);
        } else {
            png = codecs_.encodePng(*task.frame, effort_);
        }
    } catch (const std::exception& e) {
        // Failures become text because an exception leaving the worker thread would end the
        // program.
        return "Capture " + target.string() + ": " + e.what();
    }
    try {
        engine::writeFileAtomically(target, png);
    } catch (const std::exception& e) {
        return "Capture " + target.string() + ": " + e.what();
    }
    return {};
}

} // namespace platform
