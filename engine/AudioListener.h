#pragma once

// The ears of the scene (one, usually on the camera). The master volume, 0..1, belongs to the
// whole run: it is kept by the runtime, not by the listener, so it survives scene changes and
// starts at 1 in every run.

#include "engine/Component.h"

namespace engine {

class Runtime;

class AudioListener : public Component {
public:
    DRESSUP_COMPONENT(AudioListener)

    static float masterVolume(Runtime& runtime);
    // Clamped to 0..1.
    static void setMasterVolume(Runtime& runtime, float volume);

    float volume() const;
    void setVolume(float volume);
};

} // namespace engine
