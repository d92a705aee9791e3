#include "platform/SdlWindow.h"

#include "engine/Services.h"
#include "platform/Letterbox.h"

namespace platform {

SdlWindow::SdlWindow(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw engine::ServiceError(std::string("cannot open a window: ") + SDL_GetError());
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_RESIZABLE));
    if (!window_) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw engine::ServiceError("cannot open a window: " + why);
    }
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!renderer_) {
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer_) {
        const std::string why = SDL_GetError();
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw engine::ServiceError("cannot draw into the window: " + why);
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
        accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    x11_ = X11Window::attach(window_.get());
}

SdlWindow::~SdlWindow() {
    texture_.reset();
    renderer_.reset();
    window_.reset();
    // After the window (whose destruction fails harmlessly if it is gone already), before SDL's
    // video closes the display.
    x11_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL also frees what SDL keeps besides its subsystems.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

std::string SdlWindow::rendererName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name) {
        return info.name;
    }
    return "unknown";
}

std::pair<int, int> SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    return {w, h};
}

bool SdlWindow::windowGone(const SDL_Event& event) {
    if (!gone_ && x11_ && x11_->destroyedBy(event))
        gone_ = true;
    return gone_;
}

std::pair<int, int> SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0) {
        SDL_GetWindowSize(window_.get(), &w, &h);
    }
    return {w, h};
}

bool SdlWindow::presentIfNeeded(const engine::Image& frame, bool changed) {
    if (!changed && !stale_) {
        return false;
    }
    present(frame);
    return true;
}

int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_.get());
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate >= 20 &&
        mode.refresh_rate <= 500) {
        return mode.refresh_rate;
    }
    return 60;
}

void SdlWindow::present(const engine::Image& frame) {
    if (frame.empty() || gone_) {
        return;
    }
    stale_ = false;
    if (!texture_ || textureW_ != frame.width || textureH_ != frame.height) {
        // The frame's bytes are R, G, B, A in memory: ABGR8888 on a little-endian machine.
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                         SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height));
        textureW_ = frame.width;
        textureH_ = frame.height;
        if (!texture_) {
            return;
        }
    }
    SDL_UpdateTexture(texture_.get(), nullptr, frame.rgba.data(), frame.width * 4);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    // The frame keeps its proportions, centred; bars fill the rest.
    auto [w, h] = drawableSize();
    const GameRect box = fitGame(frame.width, frame.height, w, h);
    const SDL_Rect dst{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
    SDL_RenderPresent(renderer_.get());
}

void SdlWindow::toggleFullscreen() {
    if (gone_) {
        return;
    }
    const bool on = !fullscreen_;
    // Left the way it was entered; entered the emulated way where nobody would carry out SDL's
    // request.
    if (on ? (x11_ && !x11_->windowManagerRunning()) : emulated_) {
        if (!emulateFullscreen(on)) {
            return;
        }
    } else if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
               0) {
        return;
    }
    fullscreen_ = on;
    stale_ = true;
}

bool SdlWindow::emulateFullscreen(bool on) {
    SDL_Window* w = window_.get();
    if (on) {
        SDL_GetWindowPosition(w, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(w, &windowed_.w, &windowed_.h);
        SDL_Rect display{};
        const int index = SDL_GetWindowDisplayIndex(w);
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) {
            return false;
        }
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowPosition(w, display.x, display.y);
        SDL_SetWindowSize(w, display.w, display.h);
        SDL_RaiseWindow(w);
        emulated_ = true;
    } else {
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowSize(w, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(w, windowed_.x, windowed_.y);
        emulated_ = false;
    }
    return true;
}

} // namespace platform
