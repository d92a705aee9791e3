#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

int Time::beginFrame(double unscaledSeconds) {
    unscaledDelta_ = std::clamp(unscaledSeconds, 0.0, maxDelta_);
    delta_ = unscaledDelta_ * timeScale_;
    unscaledTime_ += unscaledDelta_;
    time_ += delta_;
    ++frameCount_;
    fixedAccumulator_ += delta_;
    // A tiny tolerance keeps sums of float steps (3 x 1/60 against 0.05) from losing a step.
    const double steps = std::floor(fixedAccumulator_ / fixedDelta_ + 1e-5);
    const int count = static_cast<int>(std::min(steps, 50.0));
    fixedAccumulator_ = std::max(0.0, fixedAccumulator_ - steps * fixedDelta_);
    return count;
}

} // namespace engine
