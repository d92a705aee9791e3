#pragma once

// The memory that decoded pictures of one kind may take together (the game's art: every texture
// the resource store hands out counts its decoded pixels while it lives). A texture takes its
// share before it decodes and gives it back when it goes; a share that does not fit is refused,
// and that texture shows transparent pixels instead. Safe from any thread.

#include <atomic>
#include <cstddef>

namespace engine {

class DecodeBudget {
public:
    explicit DecodeBudget(std::size_t limitBytes) : limit_(limitBytes) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // Takes `bytes` when they fit beside what is taken; false (nothing taken) otherwise.
    bool take(std::size_t bytes);
    void give(std::size_t bytes);

    std::size_t limit() const { return limit_; }
    std::size_t used() const { return used_.load(); }
    std::size_t peak() const { return peak_.load(); } // the most taken at once

private:
    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
    std::atomic<std::size_t> peak_{0};
};

} // namespace engine
