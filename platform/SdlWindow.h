#pragma once

// The game's window: resizable, portrait by default, with F11 for fullscreen. It shows the frames
// the software renderer draws: each frame is streamed into a texture and put on screen by SDL's
// renderer, accelerated (with vsync) where the machine has it and SDL's software renderer where
// not, so the picture is the same either way.

#include "engine/Image.h"
#include "platform/SdlHandles.h"

#include <string>
#include <utility>

namespace platform {

class SdlWindow {
public:
    // Throws engine::ServiceError when no window can be opened (no display).
    SdlWindow(const std::string& title, int width, int height);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void present(const engine::Image& frame);
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // The size frames should have: the window's drawable area in pixels.
    std::pair<int, int> drawableSize() const;
    bool accelerated() const { return accelerated_; }
    bool vsync() const { return vsync_; }
    std::string rendererName() const;
    Uint32 id() const { return SDL_GetWindowID(window_.get()); }

private:
    SdlWindowPtr window_;
    SdlRendererPtr renderer_;
    SdlTexturePtr texture_;
    int textureW_ = 0, textureH_ = 0;
    bool accelerated_ = false, vsync_ = false, fullscreen_ = false;
};

} // namespace platform
