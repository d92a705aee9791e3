/*
 * Stores decibel values in a two-level map, by mixer name and then parameter, and converts them to
 * gain. The SetMasterVolume operation goes through setFloat into the same state that collectAudio
 * reads.
 */
#include "engine/AudioMixer.h"

#include "engine/Runtime.h"

#include <cmath>

namespace engine {

void AudioMixer::visit(Visitor& v) {
    v.field("mixerName", mixerName);
    v.operation(
        "SetMasterVolume", [this](int db) { setFloat("MasterVolume", static_cast<float>(db)); },
        IntRange{-80, 20});
}

AudioMixerState& AudioMixer::state(Runtime& runtime) {
    return runtime.extension<AudioMixerState>();
}

bool AudioMixer::setFloat(std::string_view parameter, float decibels) {
    if (parameter.empty() || !std::isfinite(decibels))
        return false;
    // Creates the mixer and the parameter on first use; the check above keeps NaN and infinity
    // out.
    state(runtime()).mixers[mixerName][std::string(parameter)] = decibels;
    return true;
}

std::optional<float> AudioMixer::getFloat(std::string_view parameter) const {
    auto& mixers = state(runtime()).mixers;
    auto m = mixers.find(mixerName);
    if (m == mixers.end())
        return std::nullopt;
    auto p = m->second.find(parameter);
    if (p == m->second.end())
        return std::nullopt;
    return p->second;
}

float AudioMixer::getFloatOr(std::string_view parameter, float fallback) const {
    return getFloat(parameter).value_or(fallback);
}

float AudioMixer::decibelsToGain(float decibels) {
    // Without this cut-off -80 dB would give 10^-4 = 0.0001, faint but not silent.
    if (decibels <= -80)
        return 0;
    return std::pow(10.0f, decibels / 20);
}

} // namespace engine
