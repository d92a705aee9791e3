/*
 * Ties a device's camera feed to a texture that can be drawn like any other. open() gets the feed
 * from the platform service and enters the new object in a per-run list; refreshAll() walks that
 * list and lets each playing feed hand over its newest frame. The image buffers circulate between
 * feed, spare_ and texture.
 */
#include "engine/CameraTexture.h"

#include "engine/Runtime.h"
#include "engine/Texture.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// The run's camera textures, so that the frame loop can refresh them; held weakly, so a camera
// texture goes (and its feed stops) when its last owner lets it go.
struct LiveCameraTextures {
    std::vector<std::weak_ptr<CameraTexture>> list;
};

} // namespace

std::vector<CameraDevice> CameraTexture::devices(Runtime& runtime) {
    const auto& service = runtime.platform().cameras;
    return service ? service->devices() : std::vector<CameraDevice>{};
}

std::shared_ptr<CameraTexture> CameraTexture::open(Runtime& runtime, const std::string& deviceName,
                                                   int requestedWidth, int requestedHeight,
                                                   int requestedFps) {
    // The service is optional, so both static functions test it; devices() answers with an empty
    // list, open() with an exception.
    const auto& service = runtime.platform().cameras;
    if (!service)
        throw ServiceError("Camera '" + deviceName + "': this platform has no cameras");
    auto feed = service->open(deviceName, requestedWidth, requestedHeight, requestedFps);
    if (!feed)
        throw ServiceError("Camera '" + deviceName + "' could not be opened");
    // The constructor is private, which rules out std::make_shared. The null test above lets the
    // other methods use feed_ unchecked.
    std::shared_ptr<CameraTexture> camera(new CameraTexture(deviceName, std::move(feed)));
    auto& live = runtime.extension<LiveCameraTextures>().list;
    // Expired entries are dropped here, so opening cameras again and again does not make the list
    // grow without end.
    std::erase_if(live, [](const std::weak_ptr<CameraTexture>& w) { return w.expired(); });
    live.push_back(camera);
    return camera;
}

CameraTexture::CameraTexture(std::string deviceName, std::unique_ptr<CameraFeed> feed)
    : deviceName_(std::move(deviceName)), feed_(std::move(feed)),
      texture_(std::make_shared<Texture>(kPlaceholderSide, kPlaceholderSide)) {
    texture_->setName("Camera " + deviceName_);
}

CameraTexture::~CameraTexture() {
    if (feed_)
        feed_->stop();
}

void CameraTexture::play() {
    // Failure shows in the feed's state, so isPlaying() is asked right after the start. The reason
    // is added to the message only when the feed gives one.
    feed_->play();
    if (!feed_->isPlaying()) {
        const std::string why = feed_->error();
        throw ServiceError("Camera '" + deviceName_ + "' did not start" +
                           (why.empty() ? std::string() : ": " + why));
    }
}

void CameraTexture::stop() {
    feed_->stop();
}

bool CameraTexture::isPlaying() const {
    return feed_->isPlaying();
}

int CameraTexture::width() const {
    return texture_->width();
}

int CameraTexture::height() const {
    return texture_->height();
}

// A stopped feed is not asked for a frame, which is why the last picture stays. After the swap
// spare_ holds the texture's former image, ready for the next exchange.
bool CameraTexture::refresh() {
    if (!feed_->isPlaying() || !feed_->takeFrame(spare_, taken_))
        return false;
    texture_->swapImage(spare_);
    return true;
}

void CameraTexture::refreshAll(Runtime& runtime) {
    auto& live = runtime.extension<LiveCameraTextures>().list;
    for (std::size_t i = 0; i < live.size(); ++i) // refresh() never adds to the list
        if (auto camera = live[i].lock())
            camera->refresh();
}

} // namespace engine
