#pragma once

// The game's window: resizable, portrait by default, with F11 for fullscreen. It shows the frames
// the software renderer draws: each frame is streamed into a texture and put on screen by SDL's
// renderer where the machine has a graphics processor (with vsync), and straight onto the window's
// surface where not (only the rectangle that changed is converted and sent), so the picture is
// the same either way. A frame keeps its proportions: it is centred in
// the drawable area with bars around it (see Letterbox.h).
//
// On X11 without a window manager (Xvfb), where a fullscreen request is never carried out,
// fullscreen is a borderless window over the whole display, and F11 again puts the window back
// where and as large as it was. A window destroyed from outside is reported by windowGone().

#include "engine/Image.h"
#include "platform/SdlHandles.h"
#include "platform/X11Window.h"

#include <memory>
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
    // Shows the frame only when it changed since it was last shown, or when the window needs
    // its picture again (exposed, resized, fullscreen toggled); only the rectangle that changed
    // is copied to the screen's texture. True when it was shown.
    bool presentIfNeeded(const engine::Image& frame, bool changed, const SDL_Rect& changedRect);
    // The window has to show its picture again (call on exposure and size changes).
    void invalidate() { stale_ = true; }
    // Frames a second of the display the window is on (60 when it does not say).
    int refreshRate() const;
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // The window's drawable area in pixels, as the renderer draws into it.
    std::pair<int, int> drawableSize() const;
    // The window's size in the units of mouse events.
    std::pair<int, int> windowSize() const;
    // Looks at an event for the window: true when it says the window is gone (destroyed from
    // outside); from then on nothing is drawn into it.
    bool windowGone(const SDL_Event& event);
    bool gone() const { return gone_; }
    bool accelerated() const { return accelerated_; }
    bool vsync() const { return vsync_; }
    std::string rendererName() const;
    Uint32 id() const { return SDL_GetWindowID(window_.get()); }

private:
    bool emulateFullscreen(bool on);
    void show(const engine::Image& frame, const SDL_Rect* changedRect);
    void showOnSurface(const engine::Image& frame, const SDL_Rect* changedRect);
    bool processorGl() const;

    std::unique_ptr<X11Window> x11_; // declared first: it goes after the window
    SdlWindowPtr window_;
    SdlRendererPtr renderer_;
    SdlTexturePtr texture_;
    int textureW_ = 0, textureH_ = 0;
    bool accelerated_ = false, vsync_ = false, fullscreen_ = false;
    bool emulated_ = false; // fullscreen is the borderless window over the display
    bool gone_ = false;
    bool stale_ = true;
    bool surfaceMode_ = false; // frames go to the window's surface, not through a renderer
    SDL_Rect windowed_{};      // where the window was before the emulated fullscreen
};

} // namespace platform
