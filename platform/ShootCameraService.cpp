/*
 * Wraps another camera service so that its pictures arrive cut and turned for the shoot. Opening a
 * feed looks up which way the named device faces, then puts the inner feed in an adapter that
 * forwards control calls and sends pictures through the static shootFrame. Pictures leave by two
 * paths: frame() converts into a picture the adapter keeps, while takeFrame() converts into the
 * caller's buffer and leaves the kept one alone.
 */
#include "platform/ShootCameraService.h"

#include "engine/CoverFit.h"

#include <algorithm>

namespace platform {
namespace {

// A feed whose frames are those of another feed made ready for the shoot.
class ShootCameraFeed final : public engine::CameraFeed {
public:
    ShootCameraFeed(std::unique_ptr<engine::CameraFeed> feed, bool front, int screenWidth,
                    int screenHeight)
        : feed_(std::move(feed)), front_(front), screenWidth_(screenWidth),
          screenHeight_(screenHeight) {}

    void play() override { feed_->play(); }
    void stop() override { feed_->stop(); }
    bool isPlaying() const override { return feed_->isPlaying(); }
    // Goes through frame(), so asking for the size may convert a new picture; the size is that of
    // the turned picture, not the camera's.
    int width() const override { return frame().width; }
    int height() const override { return frame().height; }
    std::uint64_t frameNumber() const override { return feed_->frameNumber(); }
    // Converts once per inner frame number, however often it is called. While the inner feed's
    // picture is empty, the last one made is returned; the next conversion overwrites what the
    // reference shows.
    const engine::Image& frame() const override {
        const engine::Image& raw = feed_->frame();
        if (!raw.empty() && feed_->frameNumber() != madeFrom_) {
            ShootCameraService::shootFrame(raw, front_, screenWidth_, screenHeight_, made_);
            madeFrom_ = feed_->frameNumber();
        }
        return made_;
    }
    bool mirrored() const override { return front_; }
    std::string error() const override { return feed_->error(); }
    bool takeFrame(engine::Image& buffer, std::uint64_t& taken) override {
        // A local copy, so `taken` stays as it was when the inner feed has nothing to give.
        std::uint64_t number = taken;
        if (!feed_->takeFrame(raw_, number))
            return false;
        ShootCameraService::shootFrame(raw_, front_, screenWidth_, screenHeight_, buffer);
        taken = number;
        return true;
    }

private:
    std::unique_ptr<engine::CameraFeed> feed_;
    bool front_;
    int screenWidth_;
    int screenHeight_;
    engine::Image raw_; // the buffer exchanged with the feed
    mutable engine::Image made_;
    mutable std::uint64_t madeFrom_ = 0;
};

} // namespace

ShootCameraService::ShootCameraService(std::shared_ptr<engine::CameraService> cameras,
                                       int screenWidth, int screenHeight)
    : cameras_(std::move(cameras)), screenWidth_(std::max(1, screenWidth)),
      screenHeight_(std::max(1, screenHeight)) {}

std::vector<engine::CameraDevice> ShootCameraService::devices() {
    return cameras_->devices();
}

std::unique_ptr<engine::CameraFeed> ShootCameraService::open(const std::string& deviceName,
                                                             int requestedWidth,
                                                             int requestedHeight,
                                                             int requestedFps) {
    // A name that matches no device counts as a back camera.
    bool front = false;
    for (const engine::CameraDevice& device : cameras_->devices())
        if (device.name == deviceName)
            front = device.frontFacing;
    // One missing dimension replaces both: a 1080 x 1920 screen asks for 1920 x 1080.
    if (requestedWidth <= 0 || requestedHeight <= 0) {
        requestedWidth = std::max(screenWidth_, screenHeight_);
        requestedHeight = std::min(screenWidth_, screenHeight_);
    }
    return std::make_unique<ShootCameraFeed>(
        cameras_->open(deviceName, requestedWidth, requestedHeight, requestedFps), front,
        screenWidth_, screenHeight_);
}

// `out` must be a different image from `frame`, since pixels are still being read while it is
// written.
void ShootCameraService::shootFrame(const engine::Image& frame, bool front, int screenWidth,
                                    int screenHeight, engine::Image& out) {
    const engine::PicturePart part =
        engine::coveredPart(frame.width, frame.height,
                            {static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
    const int w = part.width, h = part.height;
    // Sides swap with the quarter turn. Old contents need no clearing because the loops write
    // every pixel.
    if (out.width != h || out.height != w)
        out = engine::Image(h, w);
    if (w <= 0 || h <= 0)
        return;
    // Part pixel (px, py) goes to (py, w - 1 - px), or for the front camera to
    // (h - 1 - py, px): one output row is one column of the part.
    for (int oy = 0; oy < w; ++oy) {
        // With a 4 x 3 part, pixel (0, 0) lands at (0, 3) for the back camera and (2, 0) for the
        // front.
        const int px = front ? oy : w - 1 - oy;
        std::uint8_t* dst = out.row(oy);
        for (int ox = 0; ox < h; ++ox) {
            const int py = front ? h - 1 - ox : ox;
            const std::uint8_t* src = frame.at(part.x + px, part.y + py);
            std::copy_n(src, 4, dst + static_cast<std::size_t>(ox) * 4);
        }
    }
}

} // namespace platform
