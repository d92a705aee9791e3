#pragma once

// A few threads for work that must not hold up a frame: decoding, scaling, encoding and writing
// pictures. A job gets only what it was given (never the runtime or a scene object) and hands
// its result back through what it captured; the caller polls its ticket from a routine
// (`while (!job->done()) co_await nextFrame();`). At most `threads` jobs run at once, the others
// wait their turn in the order they came. Where no thread can be started (the browser) a job
// runs at once on the calling thread. Going away, it drops the jobs not started yet and waits
// for those running. Safe from any thread.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class BackgroundWork {
public:
    class Job {
    public:
        // The work has run (or was dropped because the pool went away).
        bool done() const { return done_.load(std::memory_order_acquire); }

    private:
        friend class BackgroundWork;
        std::function<void()> work_;
        std::atomic<bool> done_{false};
    };

    explicit BackgroundWork(unsigned threads = kDefaultThreads);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Two threads: room for the frame's own drawing threads beside them.
    static constexpr unsigned kDefaultThreads = 2;

    // Queues `work`; what it throws is swallowed (a job reports its failures itself).
    std::shared_ptr<const Job> post(std::function<void()> work);
    // The same for work worth doing only off the caller's thread (decoding ahead): where no
    // thread can be started it is not run, and nullptr comes back.
    std::shared_ptr<const Job> postAhead(std::function<void()> work);
    // Jobs queued or running.
    std::size_t pending() const;
    unsigned threads() const { return threads_; }

private:
    // Queues `job` for a worker; false where no thread can start (the job is then not queued).
    bool enqueue(const std::shared_ptr<Job>& job);
    void start(); // under mutex_
    void run();

    const unsigned threads_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    bool inline_ = false; // no thread could be started: jobs run on the caller's thread
    std::vector<std::thread> workers_;
};

} // namespace engine
