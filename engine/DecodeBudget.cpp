/*
 * Counts reserved bytes with compare-and-swap loops that retry from the freshly loaded value.
 */
#include "engine/DecodeBudget.h"

namespace engine {

bool DecodeBudget::take(std::size_t bytes) {
    std::size_t now = used_.load();
    do {
        // Subtracting avoids overflow: with limit 100 and 70 used, 40 is refused because 70 > 60.
        if (bytes > limit_ || now > limit_ - bytes) {
            return false;
        }
    } while (!used_.compare_exchange_weak(now, now + bytes));
    std::size_t peak = peak_.load();
    while (now + bytes > peak && !peak_.compare_exchange_weak(peak, now + bytes)) {
    }
    return true;
}

void DecodeBudget::give(std::size_t bytes) {
    std::size_t now = used_.load();
    while (!used_.compare_exchange_weak(now, now >= bytes ? now - bytes : 0)) {
    }
}

} // namespace engine
