#include "platform/web/WebCameraService.h"

#include <algorithm>
#include <emscripten.h>

namespace platform {

namespace {

// clang-format off
EM_JS(void, web_camera_count, (), {
    Module.dressupCameraCount = -1; // not known yet
    if (!navigator.mediaDevices || !navigator.mediaDevices.enumerateDevices) { Module.dressupCameraCount = 0; return; }
    navigator.mediaDevices.enumerateDevices()
        .then((list) => { Module.dressupCameraCount = list.filter((d) => d.kind === 'videoinput').length; })
        .catch(() => { Module.dressupCameraCount = 0; });
});
EM_JS(int, web_camera_known, (), {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) return 0;
    return Module.dressupCameraCount === undefined ? -1 : Module.dressupCameraCount;
});
EM_JS(int, web_camera_open, (int front, int width, int height, int fps), {
    const cams = Module.dressupCameras || (Module.dressupCameras = { next: 1, feeds: {} });
    // The part of the video frame the game shows: its middle at the screen's proportions when
    // the frame is wider than the screen, else all of it.
    cams.crop = (feed) => {
        const v = feed.video;
        if (!v.videoWidth || !v.videoHeight) return null;
        const w = Math.min(v.videoWidth, Math.max(1, Math.round(v.videoHeight * feed.aspect)));
        return { x: Math.floor((v.videoWidth - w) / 2), y: 0, w: w, h: v.videoHeight };
    };
    const id = cams.next++;
    const video = document.createElement('video');
    video.muted = true;
    video.playsInline = true;
    video.setAttribute('playsinline', "");
    // Cameras describe their modes lying down (the longer side across), whatever way the phone
    // is held.
    const longer = Math.max(width, height), shorter = Math.min(width, height);
    cams.feeds[id] = { video: video, stream: null, seen: -1, frames: 0, canvas: null, ctx: null, front: !!front,
                       aspect: width / height,
                       constraints: { audio: false, video: { facingMode: front ? 'user' : 'environment',
                           width: { ideal: longer }, height: { ideal: shorter }, frameRate: { ideal: fps } } } };
    return id;
});
EM_JS(void, web_camera_play, (int id), {
    const feed = Module.dressupCameras.feeds[id];
    if (!feed || feed.stream) return;
    navigator.mediaDevices.getUserMedia(feed.constraints).then((stream) => {
        if (!Module.dressupCameras.feeds[id]) { stream.getTracks().forEach((t) => t.stop()); return; }
        feed.stream = stream;
        feed.video.srcObject = stream;
        return feed.video.play();
    }).catch((e) => console.warn('dressup: the camera did not start: ' + e.name + ' ' + e.message));
});
EM_JS(void, web_camera_stop, (int id), {
    const feed = Module.dressupCameras.feeds[id];
    if (!feed || !feed.stream) return;
    feed.stream.getTracks().forEach((t) => t.stop());
    feed.stream = null;
    feed.video.srcObject = null;
});
EM_JS(void, web_camera_close, (int id), {
    const cams = Module.dressupCameras;
    const feed = cams.feeds[id];
    if (feed && feed.stream) feed.stream.getTracks().forEach((t) => t.stop());
    delete cams.feeds[id];
});
// The size of the picture handed over (a quarter turned: as wide as the part shown is high).
EM_JS(int, web_camera_size, (int id), {
    const feed = Module.dressupCameras.feeds[id];
    const c = feed ? Module.dressupCameras.crop(feed) : null;
    return c ? c.h * 65536 + c.w : 0;
});
// Copies a newer video frame into `out` (width * height * 4 bytes, when it is large enough),
// turned a quarter to the left (the front camera's also mirrored across): the game turns the
// picture a quarter to the right, as a phone's camera textures lie, and mirrors the front
// camera's along its width, so the player sees the frame upright and the front camera's as in
// a mirror. Returns the picture's width * 65536 + height, 0 when there is no newer frame, -1
// when `out` is too small for it (ask again with a larger one).
EM_JS(int, web_camera_grab, (int id, void* out, int capacity), {
    const feed = Module.dressupCameras.feeds[id];
    if (!feed || !feed.stream) return 0;
    const v = feed.video;
    if (v.readyState < 2 || !v.videoWidth || v.currentTime === feed.seen) return 0;
    const c = Module.dressupCameras.crop(feed);
    if (!c) return 0;
    const w = c.h, h = c.w; // the picture handed over
    if (w * h * 4 > capacity) return -1;
    if (!feed.canvas || feed.canvas.width !== w || feed.canvas.height !== h) {
        feed.canvas = document.createElement('canvas');
        feed.canvas.width = w;
        feed.canvas.height = h;
        feed.ctx = feed.canvas.getContext('2d', { willReadFrequently: true });
    }
    // Frame pixel (x, y) goes to (y, c.w - x), or for the front camera to (c.h - y, x).
    if (feed.front) feed.ctx.setTransform(0, 1, -1, 0, c.h, 0);
    else feed.ctx.setTransform(0, -1, 1, 0, 0, c.w);
    feed.ctx.drawImage(v, c.x, c.y, c.w, c.h, 0, 0, c.w, c.h);
    feed.ctx.setTransform(1, 0, 0, 1, 0, 0);
    HEAPU8.set(feed.ctx.getImageData(0, 0, w, h).data, out);
    feed.seen = v.currentTime;
    return w * 65536 + h;
});
// clang-format on

constexpr const char* kFront = "Front camera";
constexpr const char* kBack = "Back camera";
constexpr int kDefaultFps = 30;

class WebCameraFeed : public engine::CameraFeed {
public:
    WebCameraFeed(bool front, int width, int height, int fps)
        : id_(web_camera_open(front ? 1 : 0, width, height, fps)), front_(front) {}
    ~WebCameraFeed() override { web_camera_close(id_); }

    void play() override {
        web_camera_play(id_);
        playing_ = true;
    }
    void stop() override {
        web_camera_stop(id_);
        playing_ = false;
    }
    bool isPlaying() const override { return playing_; }
    int width() const override {
        poll();
        return frame_.width;
    }
    int height() const override {
        poll();
        return frame_.height;
    }
    std::uint64_t frameNumber() const override {
        poll();
        return frames_;
    }
    const engine::Image& frame() const override {
        poll();
        return frame_;
    }
    bool mirrored() const override { return front_; }

private:
    void poll() const {
        if (!playing_) {
            return;
        }
        int got = web_camera_grab(id_, buffer_.data(), static_cast<int>(buffer_.size()));
        if (got < 0) {
            const int size = web_camera_size(id_);
            buffer_.resize(static_cast<std::size_t>(size >> 16) * (size & 0xffff) * 4);
            got = web_camera_grab(id_, buffer_.data(), static_cast<int>(buffer_.size()));
        }
        if (got > 0) {
            const int w = got >> 16, h = got & 0xffff;
            if (frame_.width != w || frame_.height != h) {
                frame_ = engine::Image(w, h);
            }
            std::copy_n(buffer_.begin(), frame_.rgba.size(), frame_.rgba.begin());
            ++frames_;
        }
    }

    int id_;
    bool front_;
    bool playing_ = false;
    mutable std::vector<std::uint8_t> buffer_;
    mutable engine::Image frame_;
    mutable std::uint64_t frames_ = 0;
};

} // namespace

WebCameraService::WebCameraService(int screenWidth, int screenHeight)
    : screenWidth_(std::max(1, screenWidth)), screenHeight_(std::max(1, screenHeight)) {
    web_camera_count();
}

std::vector<engine::CameraDevice> WebCameraService::devices() {
    const int known = web_camera_known();
    if (known == 0) {
        return {};
    }
    if (known == 1) {
        return {{kBack, false}};
    }
    return {{kFront, true}, {kBack, false}};
}

std::unique_ptr<engine::CameraFeed> WebCameraService::open(const std::string& deviceName,
                                                           int requestedWidth, int requestedHeight,
                                                           int requestedFps) {
    if (deviceName != kFront && deviceName != kBack) {
        throw engine::ServiceError("Camera: no device named '" + deviceName + "'");
    }
    // Unasked, the feed covers the screen at a steady rate.
    const bool sized = requestedWidth > 0 && requestedHeight > 0;
    return std::make_unique<WebCameraFeed>(
        deviceName == kFront, sized ? requestedWidth : screenWidth_,
        sized ? requestedHeight : screenHeight_, requestedFps > 0 ? requestedFps : kDefaultFps);
}

} // namespace platform
