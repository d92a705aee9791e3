/*
 * Hands the game pictures from the browser's cameras. JavaScript helpers keep a table of feeds on
 * Module, each with a video element and its stream, and a WebCameraFeed knows its entry only by
 * number. The service's constructor starts counting the cameras, and devices() reads whatever
 * answer is there when asked. open() creates the entry, play() asks for the stream, which arrives
 * later, and the destructor removes the entry. Nothing announces a new picture: the getters for
 * size, number and picture poll the video, copy a newer frame and raise the frame number.
 */
#include "platform/web/WebCameraService.h"

#include "engine/CoverFit.h"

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
// Gives 0 where the browser offers no way to open a camera, and -1 while the count has not
// arrived.
EM_JS(int, web_camera_known, (), {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) return 0;
    return Module.dressupCameraCount === undefined ? -1 : Module.dressupCameraCount;
});
// Only records the wishes; the player is not asked until web_camera_play(). Numbers are not
// reused, so a stream that arrives late cannot land in another feed's entry. A request for
// 720x1280 becomes an ideal width of 1280 and height of 720; being "ideal", it lets the browser
// pick another mode instead of failing. seen starts at -1 so that a frame at time 0 counts as new.
EM_JS(int, web_camera_open, (int front, int width, int height, int fps), {
    const cams = Module.dressupCameras || (Module.dressupCameras = { next: 1, feeds: {} });
    const id = cams.next++;
    const video = document.createElement('video');
    video.muted = true;
    video.playsInline = true;
    video.setAttribute('playsinline', "");
    // Cameras describe their modes lying down (the longer side across), whatever way the phone
    // is held.
    const longer = Math.max(width, height), shorter = Math.min(width, height);
    cams.feeds[id] = { video: video, stream: null, seen: -1, frames: 0, canvas: null, ctx: null, front: !!front,
                       constraints: { audio: false, video: { facingMode: front ? 'user' : 'environment',
                           width: { ideal: longer }, height: { ideal: shorter }, frameRate: { ideal: fps } } } };
    return id;
});
// Returns at once, while the stream arrives after the player has agreed. If the feed was closed in
// the meantime, the new stream's tracks are stopped right there, or the camera would stay on with
// no owner. A feed that already has its stream is left alone.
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
// Stopping the tracks releases the camera itself. The entry keeps its constraints, so a later play
// can ask again.
EM_JS(void, web_camera_stop, (int id), {
    const feed = Module.dressupCameras.feeds[id];
    if (!feed || !feed.stream) return;
    feed.stream.getTracks().forEach((t) => t.stop());
    feed.stream = null;
    feed.video.srcObject = null;
});
// Removing the entry is also the sign by which a pending web_camera_play() sees that its feed is
// gone.
EM_JS(void, web_camera_close, (int id), {
    const cams = Module.dressupCameras;
    const feed = cams.feeds[id];
    if (feed && feed.stream) feed.stream.getTracks().forEach((t) => t.stop());
    delete cams.feeds[id];
});
// The video's frame size, width * 65536 + height (0 before the first frame).
EM_JS(int, web_camera_size, (int id), {
    const feed = Module.dressupCameras.feeds[id];
    return feed && feed.video.videoWidth ? feed.video.videoWidth * 65536 + feed.video.videoHeight : 0;
});
// Copies the part (x, y, w, h) of a newer video frame into `out` (w * h * 4 bytes, when it is
// large enough), upright as the video shows it. Returns the part's width * 65536 + height, 0
// when there is no newer frame of that size, -1 when `out` is too small.
EM_JS(int, web_camera_grab, (int id, void* out, int capacity, int x, int y, int w, int h), {
    const feed = Module.dressupCameras.feeds[id];
    if (!feed || !feed.stream) return 0;
    const v = feed.video;
    if (v.readyState < 2 || !v.videoWidth || v.currentTime === feed.seen) return 0;
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > v.videoWidth || y + h > v.videoHeight) return 0;
    if (w * h * 4 > capacity) return -1;
    if (!feed.canvas || feed.canvas.width !== w || feed.canvas.height !== h) {
        // The canvas is kept between frames and replaced only when the copied part changes size.
        // willReadFrequently tells the browser that its pixels are read back each time.
        feed.canvas = document.createElement('canvas');
        feed.canvas.width = w;
        feed.canvas.height = h;
        feed.ctx = feed.canvas.getContext('2d', { willReadFrequently: true });
    }
    feed.ctx.drawImage(v, x, y, w, h, 0, 0, w, h);
    HEAPU8.set(feed.ctx.getImageData(0, 0, w, h).data, out);
    feed.seen = v.currentTime;
    return w * 65536 + h;
});
// clang-format on

constexpr const char* kFront = "Front camera";
// The names double as identifiers: devices() hands them out and open() compares against them.
constexpr const char* kBack = "Back camera";
constexpr int kDefaultFps = 30;

// playing_ records what the game asked for, not whether pictures arrive: after a refusal
// isPlaying() is still true while frameNumber() stays 0. The getters are const but fetch on
// demand, hence the mutable members.
class WebCameraFeed : public engine::CameraFeed {
public:
    // The requested size goes only to the browser as a wish; the screen size decides which part of
    // each frame is copied.
    WebCameraFeed(bool front, int width, int height, int fps, int screenWidth, int screenHeight)
        : id_(web_camera_open(front ? 1 : 0, width, height, fps)), screenWidth_(screenWidth),
          screenHeight_(screenHeight) {}
    ~WebCameraFeed() override { web_camera_close(id_); }

    void play() override {
        web_camera_play(id_);
        playing_ = true;
    }
    // The last picture and its number stay readable, because poll() does nothing while stopped.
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

private:
    void poll() const {
        if (!playing_) {
            return;
        }
        const int size = web_camera_size(id_);
        // Unpacks the two sizes: 1280x720 arrives as 1280 * 65536 + 720 = 83886800, and the shift
        // gives back 1280, the mask 720.
        const int vw = size >> 16, vh = size & 0xffff;
        if (vw <= 0 || vh <= 0) {
            return;
        }
        // Only the part of the frame the screen shows is copied.
        const engine::PicturePart part = engine::coveredPart(
            vw, vh, {static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)});
        // Four bytes a pixel: a 1280x720 video on a 720x1280 screen needs a part of about 405x720,
        // so 1166400 bytes. Sizing the buffer before the call keeps the grab from answering -1.
        buffer_.resize(static_cast<std::size_t>(part.width) *
                       static_cast<std::size_t>(part.height) * 4);
        const int got = web_camera_grab(id_, buffer_.data(), static_cast<int>(buffer_.size()),
                                        part.x, part.y, part.width, part.height);
        // With no newer frame the old picture and number stay as they are. The number rises only
        // after the copy, so a changed number means a changed picture.
        if (got > 0) {
            const int pw = got >> 16, ph = got & 0xffff;
            if (frame_.width != pw || frame_.height != ph) {
                frame_ = engine::Image(pw, ph);
            }
            std::copy_n(buffer_.begin(), frame_.rgba.size(), frame_.rgba.begin());
            ++frames_;
        }
    }

    int id_;
    int screenWidth_;
    int screenHeight_;
    bool playing_ = false;
    mutable std::vector<std::uint8_t> buffer_;
    mutable engine::Image frame_;
    mutable std::uint64_t frames_ = 0;
};

} // namespace

// Sides below 1 are raised to 1, so the cover calculation does not meet an empty screen.
WebCameraService::WebCameraService(int screenWidth, int screenHeight)
    : screenWidth_(std::max(1, screenWidth)), screenHeight_(std::max(1, screenHeight)) {
    // Counting is asynchronous, so it starts here to have the answer ready by the time devices()
    // is asked.
    web_camera_count();
}

// A single camera is listed as the back one. Any other count but 0 gives both names: 3 cameras do,
// and so does -1, the count still being unknown.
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

// Takes either name whatever devices() listed, and throws for others. The facing is passed to the
// browser as a preference, so a device with one camera can still open it.
std::unique_ptr<engine::CameraFeed> WebCameraService::open(const std::string& deviceName,
                                                           int requestedWidth, int requestedHeight,
                                                           int requestedFps) {
    if (deviceName != kFront && deviceName != kBack) {
        throw engine::ServiceError("Camera: no device named '" + deviceName + "'");
    }
    // Unasked, the feed covers the screen at a steady rate.
    const bool sized = requestedWidth > 0 && requestedHeight > 0;
    // A size counts only when both sides are positive: 640x0 falls back to the whole screen size,
    // not to a width of 640.
    return std::make_unique<WebCameraFeed>(
        deviceName == kFront, sized ? requestedWidth : screenWidth_,
        sized ? requestedHeight : screenHeight_, requestedFps > 0 ? requestedFps : kDefaultFps,
        screenWidth_, screenHeight_);
}

} // namespace platform
