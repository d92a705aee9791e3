#pragma once

// What SDL does not tell about its window on X11, read from the X server through libX11 (loaded
// at run time, as SDL itself loads it, so nothing links against it):
//  - whether a window manager runs: without one SDL's fullscreen request is not carried out, yet
//    SDL believes the window took the display's size (and draws a frame of that size into it);
//  - that someone else destroyed the window (`xdotool windowclose`): SDL reports no event for it;
//  - X errors, which Xlib's default handler answers by ending the process with status 1. While
//    this object lives they are not fatal (a BadWindow for a window that is gone is expected;
//    other errors are written to stderr).

#include <SDL.h>
#include <memory>

namespace platform {

class X11Window {
public:
    // Null when the window is not an X11 window or libX11 cannot be loaded.
    static std::unique_ptr<X11Window> attach(SDL_Window* window);
    // Hands every error still on its way to the forgiving handler, then puts the previous
    // handler back. Destroy it after the SDL window and before SDL's video goes.
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // An EWMH window manager (one that carries out fullscreen requests) runs on the display.
    bool windowManagerRunning() const;
    // The event (an SDL_SYSWMEVENT) says that this window was destroyed.
    bool destroyedBy(const SDL_Event& event) const;
    // Waits until the X server has answered every request (errors go to the handler).
    void sync() const;

    struct Api;

private:
    X11Window() = default;
    std::unique_ptr<Api> api_;
};

} // namespace platform
