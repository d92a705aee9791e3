#pragma once

// A few threads that draw horizontal bands of one frame side by side. run() hands out the bands
// and returns when all are done; each band is drawn whole by one thread, so the picture never
// depends on the number of threads.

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
    // Calls work(band) once for every band in [0, bands); the calling thread takes part.
    void run(int bands, const std::function<void(int)>& work);

private:
    void loop();
    void drain(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* work_ = nullptr;
    int bands_ = 0, next_ = 0, finished_ = 0;
    std::uint64_t generation_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace platform
