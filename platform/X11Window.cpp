/*
 * Watches an SDL window from the X11 side through Xlib functions looked up at run time. attach()
 * is the only way to get an object: it takes the display and window from SDL, fills the Api table
 * and swaps in a process-wide error handler, which the destructor swaps back out. The queries in
 * between go over SDL's own display connection, so it must stay open for as long as the object
 * lives. Builds without SDL's X11 driver get stubs instead.
 */
#include "platform/X11Window.h"

#include <SDL_syswm.h>
#include <cstdio>
#include <type_traits>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

int forgivingErrorHandler(Display*, XErrorEvent* e) {
    // A window destroyed under SDL's feet gives BadWindow for what SDL still asks about it.
    if (e->error_code != BadWindow) {
        std::fprintf(stderr, "dressup: X error %d (request %d.%d) ignored\n",
                     static_cast<int>(e->error_code), static_cast<int>(e->request_code),
                     static_cast<int>(e->minor_code));
    }
    return 0;
}

} // namespace

// Holds the library handle together with the functions taken from it, so the pointers are valid
// exactly as long as this struct lives. When attach() gives up halfway, its destructor unloads the
// library.
struct X11Window::Api {
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                      unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using Sync = int (*)(Display*, Bool);
    using DefaultRoot = Window (*)(Display*);

    void* library = nullptr;
    SetErrorHandler setErrorHandler = nullptr;
    InternAtom internAtom = nullptr;
    GetWindowProperty getWindowProperty = nullptr;
    Free free = nullptr;
    Sync sync = nullptr;
    DefaultRoot defaultRoot = nullptr;
    XErrorHandler previous = nullptr;
    Display* display = nullptr;
    Window window = 0;

    ~Api() {
        if (library)
            SDL_UnloadObject(library);
    }

    // The window a root property names (0 when it is not set).
    Window windowProperty(Window on, const char* name) const {
        const Atom atom = internAtom(display, name, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window found = 0;
        // Asks for one 32-bit item. A property that is not set still returns Success, with type
        // None and no items, so the type, format and count are checked as well before the data is
        // read.
        if (getWindowProperty(display, on, atom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                              &after, &data) == Success &&
            data) {
            // Xlib hands out format 32 items as longs, even where a long has 64 bits, so reading
            // one through a Window pointer fits.
            if (type == XA_WINDOW && format == 32 && count == 1)
                found = *reinterpret_cast<Window*>(data);
            free(data);
        }
        return found;
    }
};

std::unique_ptr<X11Window> X11Window::attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version to know the layout of the struct, so it must be set
    // before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto api = std::make_unique<Api>();
    api->library = SDL_LoadObject("libX11.so.6");
    if (!api->library)
        return nullptr;
    auto load = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
            SDL_LoadFunction(api->library, name));
        return fn != nullptr;
    };
    // A missing function ends the attempt before the error handler is replaced, so there is
    // nothing to put back.
    if (!load(api->setErrorHandler, "XSetErrorHandler") || !load(api->internAtom, "XInternAtom") ||
        !load(api->getWindowProperty, "XGetWindowProperty") || !load(api->free, "XFree") ||
        !load(api->sync, "XSync") || !load(api->defaultRoot, "XDefaultRootWindow"))
        return nullptr;
    api->display = info.info.x11.display;
    api->window = info.info.x11.window;
    api->previous = api->setErrorHandler(forgivingErrorHandler);
    // The raw X events reach the application as SDL_SYSWMEVENT (to see the window destroyed).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    std::unique_ptr<X11Window> out(new X11Window());
    out->api_ = std::move(api);
    return out;
}

X11Window::~X11Window() {
    if (!api_)
        return;
    api_->sync(api_->display, False);
    api_->setErrorHandler(api_->previous);
}

bool X11Window::windowManagerRunning() const {
    // EWMH: the root names a check window, which names itself; a stale property left by a
    // window manager that has gone names a window that no longer exists (BadWindow, 0 here).
    const Window root = api_->defaultRoot(api_->display);
    const Window check = api_->windowProperty(root, "_NET_SUPPORTING_WM_CHECK");
    // Without the zero test, an unset root property would lead to a lookup on window 0, which also
    // gives 0, and the two would compare equal as if a manager were running.
    return check != 0 && api_->windowProperty(check, "_NET_SUPPORTING_WM_CHECK") == check;
}

bool X11Window::destroyedBy(const SDL_Event& event) const {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    // The window is compared too, since a DestroyNotify can concern another window on the same
    // connection.
    return x.type == DestroyNotify && x.xdestroywindow.window == api_->window;
}

void X11Window::sync() const {
    api_->sync(api_->display, False);
}

#else

// Empty, but it has to be a complete type here for the unique_ptr in the destructor. As attach()
// returns null in this build, the member functions below exist only to link.
struct X11Window::Api {};

std::unique_ptr<X11Window> X11Window::attach(SDL_Window*) {
    return nullptr;
}
X11Window::~X11Window() = default;
bool X11Window::windowManagerRunning() const {
    return true;
}
bool X11Window::destroyedBy(const SDL_Event&) const {
    return false;
}
void X11Window::sync() const {}

#endif

} // namespace platform
