#pragma once

// A few threads that draw horizontal bands of one frame side by side. run() hands out the bands
// and returns when all are done; each band is drawn whole by one thread, so the picture never
// depends on the number of threads. Idle threads sleep on a condition variable and only as many
// are woken as a run asks for: a small job wakes none, and the others sleep through it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class BandWorkers {
public:
    // 0: one per hardware thread, at most 8. 1: everything on the calling thread.
    explicit BandWorkers(unsigned threads = 0);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }
    // Calls work(band) once for every band in [0, bands); the calling thread takes part, with at
    // most `threads` - 1 helpers woken (0: as many as there are, or bands).
    void run(int bands, const std::function<void(int)>& work, unsigned threads = 0);
    // Threads worth waking for `units` of work when one thread should get at least `perThread`:
    // 1 to threads().
    unsigned threadsFor(std::int64_t units, std::int64_t perThread) const;
    // Helpers woken so far (each run counts those it asked for); for tests and measures.
    std::uint64_t wakes() const;

private:
    void loop();
    void drain(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* work_ = nullptr;
    int bands_ = 0, next_ = 0, finished_ = 0;
    unsigned tickets_ = 0; // helpers still to join the current run
    std::uint64_t wakes_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace platform
