#pragma once

// Every platform service of the desktop game in one place: image codecs, web client, link
// opener, cameras, the renderer, audio and the host bridge, made for one Runtime and handed to it
// as engine::PlatformServices. The game sees only the engine's interfaces.
//
// Headless runs draw in memory, play no sound (the silent backend records what would have
// played) and open no links (the opener only logs); windowed runs draw into the window and play
// through SDL2_mixer, falling back to silence when the machine has no sound device.

#include "engine/Image.h"
#include "engine/Runtime.h"
#include "platform/AppOptions.h"
#include "platform/SilentAudioBackend.h"
#include "platform/SoftwareRenderBackend.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class SdlAudioBackend;

class DesktopPlatform {
public:
    // Builds the services for `runtime` (its log and data folder must be set up). Throws
    // std::invalid_argument for bad host options (the message names them).
    DesktopPlatform(engine::Runtime& runtime, const AppOptions& options);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    const engine::PlatformServices& services() const { return services_; }
    SoftwareRenderBackend& renderer() { return *renderer_; }
    // The silent backend when sound is off (headless, or no device); else nullptr.
    SilentAudioBackend* silentAudio() const { return silent_.get(); }

    // Called after every drawn frame (the window shows its shownFrame()).
    void setFrameListener(std::function<void(SoftwareRenderBackend&)> listener);

    // Before the runtime goes: stops sounds and host answers, finishes captures.
    void shutdown();

private:
    engine::Runtime& runtime_;
    engine::PlatformServices services_;
    std::shared_ptr<SoftwareRenderBackend> renderer_;
    std::shared_ptr<SilentAudioBackend> silent_;
    std::shared_ptr<SdlAudioBackend> sound_;
    std::shared_ptr<std::function<void(SoftwareRenderBackend&)>> listener_;
};

} // namespace platform
