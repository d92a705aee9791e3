#pragma once

// A texture fed by one of the device's cameras: the game's "camera texture".
//
//   auto cam = CameraTexture::open(runtime, devices[0].name); // throws ServiceError on failure
//   quad->setMainTexture(cam->texture());
//   cam->play();   // from now on the picture follows the camera
//   cam->stop();   // the picture last shown stays
//
// While it plays, the runtime puts the feed's newest frame on the texture once a frame, just
// before drawing, by exchanging buffers with the feed: a frame is never copied, and a texture
// that shows a new frame has a new version. Before the first frame arrives the texture is
// 16 x 16 and transparent (so its height tells whether the camera has started). The feed stops
// when the camera texture goes. Main thread only.

#include "engine/Image.h"
#include "engine/Services.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class Texture;

class CameraTexture {
public:
    static constexpr int kPlaceholderSide = 16;

    // The platform's camera devices; empty when it has no camera service.
    static std::vector<CameraDevice> devices(Runtime& runtime);
    // A camera texture for the named device at the platform's default size (0: the device's
    // own). Throws ServiceError when there is no camera service or the device cannot be opened.
    static std::shared_ptr<CameraTexture> open(Runtime& runtime, const std::string& deviceName,
                                               int requestedWidth = 0, int requestedHeight = 0,
                                               int requestedFps = 0);

    ~CameraTexture();
    CameraTexture(const CameraTexture&) = delete;
    CameraTexture& operator=(const CameraTexture&) = delete;

    // Starts the feed; throws ServiceError with the device's reason when it does not start.
    void play();
    // Stops the feed; the texture keeps the frame it shows.
    void stop();
    bool isPlaying() const;

    int width() const;
    int height() const;
    const std::string& deviceName() const { return deviceName_; }
    // The picture to draw; the same texture for the life of the camera texture.
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    // Puts the feed's newest frame on the texture, if one has come; true when it did. The
    // runtime calls it (through refreshAll) for every playing camera texture before drawing.
    bool refresh();
    static void refreshAll(Runtime& runtime);

private:
    CameraTexture(std::string deviceName, std::unique_ptr<CameraFeed> feed);

    std::string deviceName_;
    std::unique_ptr<CameraFeed> feed_;
    std::shared_ptr<Texture> texture_;
    Image spare_; // the buffer handed to the feed at the next exchange
    std::uint64_t taken_ = 0;
};

} // namespace engine
