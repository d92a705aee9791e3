/*
 * Reads and writes one volume in a runtime extension. The instance methods forward to the static
 * ones, so listeners of the same runtime share the value.
 */
#include "engine/AudioListener.h"

#include "engine/Math.h"
#include "engine/Runtime.h"

namespace engine {

namespace {
struct ListenerState {
    float volume = 1;
};
} // namespace

float AudioListener::masterVolume(Runtime& runtime) {
    return runtime.extension<ListenerState>().volume;
}

void AudioListener::setMasterVolume(Runtime& runtime, float volume) {
    runtime.extension<ListenerState>().volume = clamp01(volume);
}

float AudioListener::volume() const {
    return masterVolume(runtime());
}
void AudioListener::setVolume(float volume) {
    setMasterVolume(runtime(), volume);
}

} // namespace engine
