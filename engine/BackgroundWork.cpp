/*
 * Runs posted jobs on worker threads that are started only as jobs arrive. Posting queues a job
 * under the mutex, adds a thread if too few are idle, and wakes one; the worker takes the oldest
 * job, runs it unlocked and marks it done. If not even the first thread can start, the pool
 * switches for good to inline mode.
 */
#include "engine/BackgroundWork.h"

#include <algorithm>
#include <system_error>

namespace engine {

namespace {

// An exception leaving a worker's thread function would terminate the program.
void runJob(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
    }
}

} // namespace

BackgroundWork::BackgroundWork(unsigned threads) : threads_(std::max(1u, threads)) {}

BackgroundWork::~BackgroundWork() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Dropped jobs read as done too, so a caller polling one stops waiting.
        for (auto& job : queue_) {
            job->work_ = {};
            job->done_.store(true, std::memory_order_release);
        }
        queue_.clear();
        workers.swap(workers_);
    }
    wake_.notify_all();
    // Joined without the mutex, which a worker finishing its job must take again.
    for (std::thread& t : workers)
        t.join();
}

// Workers minus running ones are idle: with one worker, busy, and one job queued, 1 <= 0 fails and
// a second thread starts.
void BackgroundWork::start() {
    // Threads start with the first jobs, one more while the queue is longer than those running.
    if (inline_ || workers_.size() >= threads_ || queue_.size() <= workers_.size() - running_)
        return;
    try {
        workers_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
        // With a worker already there, a failed start is harmless: the job waits for it.
        if (workers_.empty())
            inline_ = true;
    }
}

bool BackgroundWork::enqueue(const std::shared_ptr<Job>& job) {
    std::lock_guard lock(mutex_);
    if (!inline_) {
        queue_.push_back(job);
        start();
    }
    if (inline_) {
        std::erase(queue_, job); // no thread could start for it
        return false;
    }
    wake_.notify_one();
    return true;
}

std::shared_ptr<const BackgroundWork::Job> BackgroundWork::post(std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->work_ = std::move(work);
    if (enqueue(job))
        return job;
    // No threads here: the job runs at once.
    runJob(job->work_);
    job->work_ = {};
    job->done_.store(true, std::memory_order_release);
    return job;
}

std::shared_ptr<const BackgroundWork::Job> BackgroundWork::postAhead(std::function<void()> work) {
    auto job = std::make_shared<Job>();
    job->work_ = std::move(work);
    return enqueue(job) ? job : nullptr;
}

std::size_t BackgroundWork::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

void BackgroundWork::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        runJob(job->work_);
        // Frees the captures before done is set, and outside the lock, since their destructors may
        // run arbitrary code.
        job->work_ = {};
        lock.lock();
        --running_; // before it reads as done: a finished job is never pending
        job->done_.store(true, std::memory_order_release);
    }
}

} // namespace engine
