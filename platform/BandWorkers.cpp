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
        const auto* work = work_;
        lock.unlock();
        (*work)(band);
        lock.lock();
        if (++finished_ == bands_) {
            done_.notify_one(); // only run()'s caller waits on it
        }
    }
}

void BandWorkers::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A helper woken without a ticket (spuriously, or after its run ended) sleeps again.
        wake_.wait(lock, [&] { return stop_ || tickets_ > 0; });
        if (stop_) {
            return;
        }
        --tickets_;
        drain(lock);
    }
}

unsigned BandWorkers::threadsFor(std::int64_t units, std::int64_t perThread) const {
    if (perThread <= 0 || units <= 0) {
        return 1;
    }
    const std::int64_t wanted = units / perThread;
    return static_cast<unsigned>(std::clamp<std::int64_t>(wanted, 1, threads()));
}

std::uint64_t BandWorkers::wakes() const {
    std::lock_guard lock(mutex_);
    return wakes_;
}

void BandWorkers::run(int bands, const std::function<void(int)>& work, unsigned threads) {
    if (bands <= 0) {
        return;
    }
    std::size_t helpers = std::min(workers_.size(), static_cast<std::size_t>(bands) - 1);
    if (threads > 0) {
        helpers = std::min(helpers, static_cast<std::size_t>(threads) - 1);
    }
    if (helpers == 0) {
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
    tickets_ = static_cast<unsigned>(helpers);
    wakes_ += helpers;
    if (helpers == workers_.size()) {
        wake_.notify_all();
    } else {
        for (std::size_t i = 0; i < helpers; ++i) {
            wake_.notify_one();
        }
    }
    drain(lock);
    done_.wait(lock, [&] { return finished_ == bands_; });
    // Helpers that had not come yet stay asleep.
    tickets_ = 0;
    work_ = nullptr;
}

} // namespace platform
