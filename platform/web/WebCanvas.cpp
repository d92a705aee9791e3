/*
 * Joins the game to the page's canvas: pictures go out, fingers and the back key come in. The
 * constructor calls web_canvas_attach(), which sizes the element, registers the listeners with
 * this object's address and creates the drawing context that present() relies on. The listeners
 * turn browser events into game pixels and call the exported functions at the end, which lead
 * through pointer() and back() to engine::Input. They are not taken off again, so the object has
 * to live as long as the page delivers events.
 */
#include "platform/web/WebCanvas.h"

#include "platform/Letterbox.h"

#include <algorithm>
#include <cmath>
#include <emscripten.h>

namespace platform {

namespace {

// The script below sends these values as bare numbers, so a change here must be made there too.
enum PointerKind { kPress = 0, kMove = 1, kRelease = 2, kCancel = 3 };

// clang-format off
EM_JS(int, web_viewport_width, (), { return Math.round(window.innerWidth * (window.devicePixelRatio || 1)); });
// Like the width, in device pixels: the window's CSS size times the pixel ratio, or times 1 where
// the browser gives none.
EM_JS(int, web_viewport_height, (), { return Math.round(window.innerHeight * (window.devicePixelRatio || 1)); });

// The canvas keeps the game's pixel size while its style is scaled to fit and centred: a game of
// 800x1200 in a window of 400x800 shows at 400x600, 100 from the top. Browser pointer ids are
// arbitrary, so each touch gets the lowest free finger index: with 0 and 1 down, lifting 0 gives
// the next touch 0 again. Moves and lifts of unknown pointers are ignored, and losing the window's
// focus cancels the fingers still down, since their lifts may not arrive.
EM_JS(void, web_canvas_attach, (void* owner, int width, int height), {
    const canvas = document.getElementById('screen');
    canvas.width = width;
    canvas.height = height;
    const fit = () => {
        const vw = window.innerWidth, vh = window.innerHeight;
        const scale = Math.min(vw / width, vh / height);
        const w = Math.max(1, Math.floor(width * scale)), h = Math.max(1, Math.floor(height * scale));
        canvas.style.width = w + 'px';
        canvas.style.height = h + 'px';
        canvas.style.left = Math.floor((vw - w) / 2) + 'px';
        canvas.style.top = Math.floor((vh - h) / 2) + 'px';
    };
    fit();
    window.addEventListener('resize', fit);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);

    // Browsers let a page start its sound only from an event that counts as the player's
    // activation (a finger or button lifted, a click, a key; a finger put down does not), and
    // the sound rests while the page is hidden.
    const soundContext = () => Module.SDL2 ? Module.SDL2.audioContext : null; // SDL keeps it there
    const resumeSound = () => {
        const ctx = soundContext();
        if (ctx && ctx.state === 'suspended' && document.visibilityState !== 'hidden') {
            // A refused resume is no error; the next event of these kinds tries again.
            ctx.resume().catch(() => {});
        }
    };
    for (const type of ['pointerup', 'touchend', 'click', 'keydown']) {
        // Listening on the window in the capture phase sees the event before the canvas's own
        // handlers do.
        window.addEventListener(type, resumeSound, { capture: true, passive: true });
    }
    document.addEventListener('visibilitychange', () => {
        const ctx = soundContext();
        if (!ctx) return;
        if (document.visibilityState === 'hidden') {
            // Only a running sound is suspended; one that has not started is left to
            // resumeSound().
            if (ctx.state === 'running') ctx.suspend().catch(() => {});
        } else {
            resumeSound();
        }
    });
    const fingers = new Map(); // pointerId -> finger index
    const gamePoint = (e) => {
        const r = canvas.getBoundingClientRect();
        const x = (e.clientX - r.left) * width / r.width, y = (e.clientY - r.top) * height / r.height;
        return { x: Math.min(Math.max(x, 0), width), y: Math.min(Math.max(y, 0), height) };
    };
    const send = (kind, finger, p) => Module._dressup_web_pointer(owner, kind, finger, p.x, p.y);
    canvas.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        if (fingers.has(e.pointerId)) return;
        let finger = 0;
        const used = new Set(fingers.values());
        while (used.has(finger)) finger++;
        fingers.set(e.pointerId, finger);
        try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
        send(0, finger, gamePoint(e));
    });
    canvas.addEventListener('pointermove', (e) => {
        if (!fingers.has(e.pointerId)) return;
        e.preventDefault();
        const events = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
        send(1, fingers.get(e.pointerId), gamePoint(events.length ? events[events.length - 1] : e));
    });
    const lift = (kind) => (e) => {
        if (!fingers.has(e.pointerId)) return;
        e.preventDefault();
        const finger = fingers.get(e.pointerId);
        fingers.delete(e.pointerId);
        send(kind, finger, gamePoint(e));
    };
    canvas.addEventListener('pointerup', lift(2));
    canvas.addEventListener('pointercancel', lift(3));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    for (const type of ['touchstart', 'touchmove', 'touchend']) {
        // passive must be false here, or the browser would ignore preventDefault() and could
        // scroll or zoom the page under the player's finger.
        canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
    }

    const isBack = (e) => e.key === 'Escape' || e.key === 'Backspace' || e.key === 'GoBack';
    window.addEventListener('keydown', (e) => {
        if (!isBack(e)) return;
        e.preventDefault();
        if (!e.repeat) Module._dressup_web_back(owner, 1);
    });
    window.addEventListener('keyup', (e) => {
        if (!isBack(e)) return;
        e.preventDefault();
        Module._dressup_web_back(owner, 0);
    });
    // The browser's back button or gesture: one history entry of our own stays in front, and
    // going back to it is a press and release of the back key.
    history.pushState({ dressup: 1 }, "");
    window.addEventListener('popstate', () => {
        Module._dressup_web_back(owner, 1);
        Module._dressup_web_back(owner, 0);
        history.pushState({ dressup: 1 }, "");
    });
    window.addEventListener('blur', () => {
        fingers.forEach((finger) => Module._dressup_web_pointer(owner, 3, finger, 0, 0));
        fingers.clear();
    });
    Module.dressupCanvas = { canvas: canvas, ctx: canvas.getContext('2d', { alpha: false }), image: null };
});

// Only the rectangle x, y, w, h of the frame changed since the one shown: just it is copied and
// put on the canvas, whose other pixels stay as they are.
EM_JS(void, web_canvas_present, (const void* pixels, int width, int height, int x, int y, int w, int h), {
    const view = Module.dressupCanvas;
    if (!view.image || view.image.width !== width || view.image.height !== height) {
        // A new image is blank, so the caller's rectangle is widened to the whole frame; otherwise
        // the rest would stay empty in later updates.
        view.image = view.ctx.createImageData(width, height);
        x = 0; y = 0; w = width; h = height;
    }
    const rowBytes = width * 4, data = view.image.data;
    if (w === width) {
        // Rows of full width lie next to each other in memory, so a single copy takes them all.
        data.set(HEAPU8.subarray(pixels + y * rowBytes, pixels + (y + h) * rowBytes), y * rowBytes);
    } else {
        // A narrower part is copied row by row at the same offset in both buffers: with width 720,
        // x 10 and row 2 that is 2 * 2880 + 40 = 5800 bytes in.
        for (let row = y; row < y + h; ++row) {
            const at = pixels + row * rowBytes + x * 4;
            data.set(HEAPU8.subarray(at, at + w * 4), row * rowBytes + x * 4);
        }
    }
    view.ctx.putImageData(view.image, 0, 0, x, y, w, h);
});
// clang-format on

} // namespace

// Shrinks both sides by one factor when the longer exceeds maxSide, keeping the shape: 1440x3200
// with a limit of 1600 becomes 720x1600. Smaller sizes are not enlarged, and rounding cannot bring
// a side below 1.
std::pair<int, int> WebCanvas::gameSizeForViewport(int maxSide) {
    auto [w, h] = supportedGameSize(web_viewport_width(), web_viewport_height());
    const int longer = std::max(w, h);
    if (longer > maxSide) {
        w = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * maxSide / longer)));
        h = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * maxSide / longer)));
    }
    return {w, h};
}

// The game's size is fixed from here on; a resized window changes only how large the canvas
// appears.
WebCanvas::WebCanvas(engine::Input& input, int gameWidth, int gameHeight)
    : input_(input), width_(gameWidth), height_(gameHeight) {
    web_canvas_attach(this, width_, height_);
}

WebCanvas::~WebCanvas() = default;

// A frame of another size than the canvas is dropped whole.
void WebCanvas::present(const engine::Image& frame, SoftwareRasterizer::Area changed) {
    if (frame.width != width_ || frame.height != height_) {
        return;
    }
    // The area is half-open and cut to the canvas: x from -5 to 30 becomes 0 to 30. Clamping the
    // far edges from the near ones keeps sizes from going negative, so an area wholly outside
    // comes out empty and is not sent.
    const int x0 = std::clamp(changed.x0, 0, width_), y0 = std::clamp(changed.y0, 0, height_);
    const int x1 = std::clamp(changed.x1, x0, width_), y1 = std::clamp(changed.y1, y0, height_);
    if (x1 > x0 && y1 > y0) {
        web_canvas_present(frame.rgba.data(), frame.width, frame.height, x0, y0, x1 - x0, y1 - y0);
    }
}

// On a game 1280 high, the page's y of 0 becomes 1280 and its 1280 becomes 0. x passes unchanged.
void WebCanvas::pointer(int kind, int finger, double x, double y) {
    // The page counts from the top-left, the engine from the bottom-left.
    const engine::Vec2 p{static_cast<float>(x), static_cast<float>(height_ - y)};
    switch (kind) {
    case kPress:
        input_.press(finger, p);
        break;
    case kMove:
        input_.move(finger, p);
        break;
    case kRelease:
        input_.release(finger, p);
        break;
    // Takes kCancel and any unknown kind. The position is not used, which is why the page can send
    // 0, 0 when the window loses focus.
    default:
        input_.cancel(finger);
        break;
    }
}

// The page's back gesture calls this twice in a row, down then up, so both can reach the input
// before the next frame.
void WebCanvas::back(bool down) {
    if (down) {
        input_.pressBack();
    } else {
        input_.releaseBack();
    }
}

} // namespace platform

extern "C" {
// Called from the page's listeners as Module._dressup_web_pointer, with the address the
// constructor gave them; KEEPALIVE keeps it in the build, as no C++ code calls it.
EMSCRIPTEN_KEEPALIVE void dressup_web_pointer(platform::WebCanvas* canvas, int kind, int finger,
                                              double x, double y) {
    canvas->pointer(kind, finger, x, y);
}
// The script sends 1 for pressed and 0 for released, leaving out the repeats of a held key.
EMSCRIPTEN_KEEPALIVE void dressup_web_back(platform::WebCanvas* canvas, int down) {
    canvas->back(down != 0);
}
}
