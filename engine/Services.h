#pragma once

// The services the runtime expects from the platform it runs on. The engine and the game talk to
// these interfaces only; platform/ implements them for the Linux desktop (and headless runs), and
// an Android port implements them again. Every call is made on the main thread unless a comment
// says otherwise; long work (downloads, capture writes, decoding camera frames) runs in the
// backend's own threads and is polled.

#include "engine/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Thrown by services for bad input or failed operations; the message is meant for the log.
struct ServiceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Images -------------------------------------------------------------------------------------

struct DecodeLimits {
    int maxSide = 8192;                       // pixels per side
    std::int64_t maxPixels = 8192LL * 8192LL; // width * height
    std::size_t maxInputBytes = 64u << 20;    // encoded size
};

enum class PngEffort {
    Fast,    // for pictures written during play (captures): low compression, quick filters
    Default, // libraries' ordinary settings
};

class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    // PNG or JPEG by content (not by name). Throws ServiceError naming `what` on failure.
    virtual Image decode(std::span<const std::uint8_t> bytes, std::string_view what,
                         const DecodeLimits& limits = {}) const = 0;
    // Reads only the header: width and height, or nullopt when the bytes are no picture.
    virtual std::optional<std::pair<int, int>>
    probeSize(std::span<const std::uint8_t> bytes) const = 0;
    virtual std::vector<std::uint8_t> encodePng(const Image& image,
                                                PngEffort effort = PngEffort::Fast) const = 0;
};

// ---- Web ----------------------------------------------------------------------------------------

struct WebOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    std::size_t maxBytes = 16u << 20;
    long maxRedirects = 5;
};

// One request in flight; poll isDone() from a routine.
class WebRequest {
public:
    virtual ~WebRequest() = default;
    virtual bool isDone() const = 0;
    // Empty on success; otherwise the failure as a text for the log ("HTTP 404", "Timeout ...").
    virtual std::string error() const = 0;
    virtual long status() const = 0; // HTTP status, 0 for file addresses and failures
    virtual const std::vector<std::uint8_t>& bytes() const = 0;
    std::string text() const {
        const auto& b = bytes();
        return std::string(b.begin(), b.end());
    }
};

class WebClient {
public:
    virtual ~WebClient() = default;
    // http, https and file addresses; anything else finishes at once with an error.
    virtual std::shared_ptr<WebRequest> get(const std::string& url,
                                            const WebOptions& options = {}) = 0;
};

// ---- Links --------------------------------------------------------------------------------------

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Hands the address to the system; returns false (and logs why) when it is refused.
    virtual bool open(const std::string& url) = 0;
};

// ---- Camera -------------------------------------------------------------------------------------

struct CameraDevice {
    std::string name;
    bool frontFacing = false;
};

// A live picture from one device. frame() is the latest complete frame (empty until the first
// arrives); a stopped feed keeps its last frame.
class CameraFeed {
public:
    virtual ~CameraFeed() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual std::uint64_t frameNumber() const = 0; // grows with every new frame
    virtual const Image& frame() const = 0;        // main thread only
    virtual int rotationDegrees() const { return 0; }
    virtual bool mirrored() const { return false; }
    // Why the device stopped or never started, empty when it runs well.
    virtual std::string error() const { return {}; }
    // Hands over the newest frame whose number differs from `taken` by exchanging it with
    // `buffer` (the feed fills the buffer it gets back with a later frame) and sets `taken`;
    // false, both untouched, when no newer frame has come. A feed read this way keeps no copy:
    // frame() may then show an older frame, so a reader uses one way or the other. The default
    // copies frame().
    virtual bool takeFrame(Image& buffer, std::uint64_t& taken) {
        const Image& newest = frame();
        if (newest.empty() || frameNumber() == taken)
            return false;
        buffer = newest;
        taken = frameNumber();
        return true;
    }
};

class CameraService {
public:
    virtual ~CameraService() = default;
    virtual std::vector<CameraDevice> devices() = 0;
    // Throws ServiceError when the device is unknown or cannot be opened.
    virtual std::unique_ptr<CameraFeed> open(const std::string& deviceName, int requestedWidth,
                                             int requestedHeight, int requestedFps) = 0;
};

} // namespace engine
