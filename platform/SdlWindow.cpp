/*
 * Shows finished frames in a resizable window, either through an SDL renderer with a streaming
 * texture or, where the processor would do the drawing anyway, by writing into the window's own
 * surface. The constructor picks the way once; in surface mode renderer_ is null, so the methods
 * that use it test surfaceMode_ first. present() and presentIfNeeded() both go through show(),
 * which uploads just the changed rectangle when it can. stale_ makes the next presentIfNeeded()
 * redraw everything, and gone_ stops drawing once the window was destroyed from outside.
 */
#include "platform/SdlWindow.h"

#include "engine/Services.h"
#include "platform/Letterbox.h"

namespace platform {

SdlWindow::SdlWindow(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw engine::ServiceError(std::string("cannot open a window: ") + SDL_GetError());
    }
    // Keeps SDL from reporting a touch a second time as a mouse event, and a mouse click as a
    // touch.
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
    // Without an accelerated renderer SDL's software one is tried; if it works, the check further
    // down replaces it with the window surface.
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
    // Without a graphics processor (an OpenGL renderer that rasterises on the processor, or
    // SDL's own software renderer) every frame shown would go through a whole-window copy and
    // conversion; the window's own surface takes just the rectangles that changed.
    if (!accelerated_ || processorGl()) {
        // SDL does not allow a renderer and a window surface on the same window, so the renderer
        // goes first. The hint has to be set before the surface is first asked for, or SDL may
        // build that surface on an accelerated texture again.
        texture_.reset();
        renderer_.reset();
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        accelerated_ = vsync_ = false;
        surfaceMode_ = true;
    }
    x11_ = X11Window::attach(window_.get());
}

// Asks OpenGL itself for the name of its renderer, because SDL reports such a driver as
// accelerated. It needs renderer_ and its context, so it must run before the renderer is dropped.
// Whenever the answer cannot be had it returns false, which keeps the renderer.
bool SdlWindow::processorGl() const {
    SDL_RendererInfo info{};
    // rfind at position 0 is a prefix test: "opengl" and "opengles2" pass, "direct3d" does not.
    if (SDL_GetRendererInfo(renderer_.get(), &info) != 0 || !info.name ||
        std::string(info.name).rfind("opengl", 0) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up through SDL at run time, so this one query needs no linking against OpenGL.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kRenderer = 0x1F01; // GL_RENDERER
    const unsigned char* name = get ? get(kRenderer) : nullptr;
    if (!name) {
        return false;
    }
    const std::string n(reinterpret_cast<const char*>(name));
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("Software Rasterizer") != std::string::npos;
}

void SdlWindow::showOnSurface(const engine::Image& frame, const SDL_Rect* changedRect) {
    // Fetched anew for each frame, since resizing the window invalidates the earlier surface.
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) {
        return;
    }
    const GameRect box = fitGame(frame.width, frame.height, surface->w, surface->h);
    const SDL_Rect dst{box.x, box.y, box.width, box.height};
    // The changed rectangle is in frame pixels and can be copied alone only while the frame is
    // shown at its own size; when scaled, its edges would not fall on whole window pixels.
    if (box.width != frame.width || box.height != frame.height || !changedRect) {
        // The whole window: bars, then the frame (stretched while the window is being resized;
        // the game draws its frames at the window's size).
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        // Wraps the frame's pixels without copying them. The blit only reads them, which is why
        // the const_cast does no harm.
        SdlSurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(frame.rgba.data()), frame.width, frame.height, 32,
            frame.width * 4, SDL_PIXELFORMAT_RGBA32));
        if (source) {
            // A surface with an alpha channel blends by default; here the pixels must replace the
            // black beneath, whatever their alpha.
            SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
            // A copy, because SDL_BlitScaled writes the clipped rectangle back into it.
            SDL_Rect to = dst;
            SDL_BlitScaled(source.get(), nullptr, surface, &to);
        }
        SDL_UpdateWindowSurface(window_.get());
        return;
    }
    SDL_Rect part{0, 0, frame.width, frame.height};
    if (!SDL_IntersectRect(changedRect, &part, &part)) {
        return;
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_LockSurface(surface);
    }
    // The first byte to write, counted in the surface's own pitch and pixel size. With the frame
    // at (0, 40) and the part at (10, 5), that is row 45, 10 pixels in.
    auto* out = static_cast<std::uint8_t*>(surface->pixels) +
                static_cast<std::size_t>(dst.y + part.y) * surface->pitch +
                static_cast<std::size_t>(dst.x + part.x) * surface->format->BytesPerPixel;
    // Both pitches are those of whole rows, not of the part, so each step down lands on the same
    // column of the next row.
    SDL_ConvertPixels(part.w, part.h, SDL_PIXELFORMAT_RGBA32,
                      frame.rgba.data() +
                          (static_cast<std::size_t>(part.y) * frame.width + part.x) * 4,
                      frame.width * 4, surface->format->format, out, surface->pitch);
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    const SDL_Rect shown{dst.x + part.x, dst.y + part.y, part.w, part.h};
    SDL_UpdateWindowSurfaceRects(window_.get(), &shown, 1);
}

SdlWindow::~SdlWindow() {
    // Reset by hand, because members are destroyed after this body, when SDL's video would already
    // be closed. The texture belongs to the renderer and the renderer to the window, hence the
    // order.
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
    if (surfaceMode_) {
        return "window surface";
    }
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

// Once true it stays true for every later event, and show() and toggleFullscreen() then leave the
// window alone.
bool SdlWindow::windowGone(const SDL_Event& event) {
    if (!gone_ && x11_ && x11_->destroyedBy(event))
        gone_ = true;
    return gone_;
}

// The size in real pixels, which on a high-density display can be larger than windowSize(). If the
// renderer cannot tell, the window size stands in.
std::pair<int, int> SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    if (surfaceMode_) {
        SDL_GetWindowSizeInPixels(window_.get(), &w, &h);
        return {w, h};
    }
    if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0) {
        SDL_GetWindowSize(window_.get(), &w, &h);
    }
    return {w, h};
}

bool SdlWindow::presentIfNeeded(const engine::Image& frame, bool changed,
                                const SDL_Rect& changedRect) {
    if (!changed && !stale_) {
        return false;
    }
    // A stale window is redrawn whole even if the frame itself did not change, so changedRect is
    // ignored then.
    show(frame, stale_ ? nullptr : &changedRect);
    return true;
}

int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_.get());
    // SDL gives 0 for an unknown rate. Anything outside 20..500 becomes 60, so a caller can divide
    // by the result.
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate >= 20 &&
        mode.refresh_rate <= 500) {
        return mode.refresh_rate;
    }
    return 60;
}

void SdlWindow::present(const engine::Image& frame) {
    show(frame, nullptr);
}

void SdlWindow::show(const engine::Image& frame, const SDL_Rect* changedRect) {
    if (frame.empty() || gone_) {
        return;
    }
    stale_ = false;
    if (surfaceMode_) {
        showOnSurface(frame, changedRect);
        return;
    }
    if (!texture_ || textureW_ != frame.width || textureH_ != frame.height) {
        // The frame's bytes are R, G, B, A in memory: ABGR8888 on a little-endian machine.
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                         SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height));
        textureW_ = frame.width;
        textureH_ = frame.height;
        // A new texture has undefined contents, so the whole frame must be uploaded and not just
        // the changed part.
        changedRect = nullptr;
        if (!texture_) {
            return;
        }
    }
    SDL_Rect part{0, 0, frame.width, frame.height};
    if (changedRect && !SDL_IntersectRect(changedRect, &part, &part)) {
        // Nothing to upload, but the picture already in the texture is still drawn and presented
        // below.
        part = {0, 0, 0, 0};
    }
    if (part.w > 0 && part.h > 0) {
        const std::uint8_t* first =
            frame.rgba.data() + (static_cast<std::size_t>(part.y) * frame.width + part.x) * 4;
        SDL_UpdateTexture(texture_.get(), &part, first, frame.width * 4);
    }
    // The back buffer's contents are undefined after a present, so the bars and the whole texture
    // are drawn each time, however small the upload was.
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
    // Reached only when the switch was carried out; a failed one returns earlier and leaves the
    // state as it was, so the next call tries the same direction again.
    fullscreen_ = on;
    stale_ = true;
}

bool SdlWindow::emulateFullscreen(bool on) {
    SDL_Window* w = window_.get();
    if (on) {
        // Position and size are noted while the window still has its border and old place, for the
        // way back.
        SDL_GetWindowPosition(w, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(w, &windowed_.w, &windowed_.h);
        SDL_Rect display{};
        const int index = SDL_GetWindowDisplayIndex(w);
        // Leaves before the window itself is altered, so a failure here needs no undoing.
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
