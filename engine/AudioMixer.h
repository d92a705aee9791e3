#pragma once

// An audio mixer: named float parameters in decibels that the backend applies to everything it
// plays ("MasterVolume": 0 dB unchanged, -80 dB silent). Mixers are per run, by `mixerName`: a
// component in any scene with the same name reaches the same parameters, which last until the
// run ends. A parameter never set reads as 0 dB.

#include "engine/Component.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Runtime;

// The mixers of one run (kept by the runtime).
struct AudioMixerState {
    std::map<std::string, std::map<std::string, float, std::less<>>, std::less<>> mixers;
};

class AudioMixer : public Component {
public:
    DRESSUP_COMPONENT(AudioMixer)

    std::string mixerName = "Master";

    void visit(Visitor& v) override;

    bool setFloat(std::string_view parameter, float decibels);
    // The value, if it was ever set.
    std::optional<float> getFloat(std::string_view parameter) const;
    // 0 dB for a parameter never set.
    float getFloatOr(std::string_view parameter, float fallback = 0) const;

    // Gain factor of a decibel value: 10^(dB/20); -80 dB or less is silence (0).
    static float decibelsToGain(float decibels);
    static AudioMixerState& state(Runtime& runtime);
};

} // namespace engine
