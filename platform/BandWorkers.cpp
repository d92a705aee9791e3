/*
 * Spreads numbered bands over helper threads and the calling thread. run() publishes the work and
 * resets the counters under the mutex, then joins the helpers in drain(), where each thread claims
 * the next number, and waits until the finished count reaches the total. The job state is shared
 * by all threads, so only one run() may be active at a time.
 */
#include "platform/BandWorkers.h"

#include <algorithm>
#include <system_error>

namespace platform {

BandWorkers::BandWorkers(unsigned threads) {
    if (threads == 0) {
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    }
    try {
        for (unsigned i = 1; i < threads; ++i) {
            workers_.emplace_back([this] { loop(); });
        }
    } catch (const std::system_error&) {
        // Fewer helpers than asked (none in the browser build): the caller draws the rest.
    }
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) {
        t.join();
    }
}

void BandWorkers::drain(std::unique_lock<std::mutex>& lock) {
    // Takes bands until none are left; `lock` is held on entry and on return.
    while (work_ && next_ < bands_) {
        const int band = next_++;
        // Copied under the lock because the call happens without it. The function stays alive
        // meanwhile: run() can't return before this band is counted as finished.
        const auto* work = work_;
        lock.unlock();
        (*work)(band);
        lock.lock();
        if (++finished_ == bands_) {
            done_.notify_all();
        }
    }
}

void BandWorkers::loop() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        // The generation tells a new job from one already seen; a helper waking late finds no
        // bands left and waits again.
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) {
            return;
        }
        seen = generation_;
        drain(lock);
    }
}

void BandWorkers::run(int bands, const std::function<void(int)>& work) {
    if (bands <= 0) {
        return;
    }
    if (workers_.empty() || bands == 1) {
        for (int b = 0; b < bands; ++b) {
            work(b);
        }
        return;
    }
    std::unique_lock lock(mutex_);
    work_ = &work;
    bands_ = bands;
    next_ = 0;
    finished_ = 0;
    ++generation_;
    wake_.notify_all();
    drain(lock);
    done_.wait(lock, [&] { return finished_ == bands_; });
    work_ = nullptr;
}

} // namespace platform
