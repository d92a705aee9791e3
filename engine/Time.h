#pragma once

#include <cstdint>

namespace engine {

// Frame time as the game sees it. Scaled values follow timeScale; unscaled ones do not.
// The runtime advances it once at the start of every frame.
class Time {
public:
    float deltaTime() const { return static_cast<float>(delta_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    float time() const { return static_cast<float>(time_); }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double timeAsDouble() const { return time_; }
    double unscaledTimeAsDouble() const { return unscaledTime_; }
    // Frames begun so far: 1 during the first frame.
    std::int64_t frameCount() const { return frameCount_; }

    float timeScale() const { return static_cast<float>(timeScale_); }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    // Seconds of scaled time between physics steps (0.02 by default).
    float fixedDeltaTime() const { return static_cast<float>(fixedDelta_); }
    void setFixedDeltaTime(float seconds) { fixedDelta_ = seconds > 0 ? seconds : fixedDelta_; }
    // Largest unscaled step one frame takes (longer stalls are cut to it).
    void setMaximumDeltaTime(float seconds) { maxDelta_ = seconds > 0 ? seconds : maxDelta_; }

    // Starts a frame that took `unscaledSeconds`; returns how many physics steps fall due in it.
    int beginFrame(double unscaledSeconds);

private:
    double delta_ = 0, unscaledDelta_ = 0, time_ = 0, unscaledTime_ = 0;
    double timeScale_ = 1, fixedDelta_ = 0.02, maxDelta_ = 1.0 / 3.0;
    double fixedAccumulator_ = 0;
    std::int64_t frameCount_ = 0;
};

} // namespace engine
