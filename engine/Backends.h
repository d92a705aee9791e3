#pragma once

// What the runtime calls on the platform besides the services in Services.h: the renderer, the
// audio output and the native host. All are called on the main thread.

#include "engine/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Runtime;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the current frame: the main camera's view of every active renderer.
    virtual void draw(Runtime& runtime) = 0;
    // Writes the frame just drawn to a PNG file. May finish in another thread: the file appears
    // complete (written to a temporary name and renamed) or not at all.
    virtual void captureScreen(const std::string& path) = 0;
    // Waits until every capture asked for so far is written (or has failed).
    virtual void finishCaptures() {}
    // The picture the latest captureScreen(path) took, while the backend still holds it (until
    // its next capture, or a few seconds); null when it holds none for that path. A caller that
    // edits a capture it has just asked for takes the pixels from here instead of reading its file
    // back.
    virtual std::shared_ptr<const Image> capturedFrame(const std::string& path) const {
        (void)path;
        return nullptr;
    }
    // The picture capturedFrame(path) gives, handed over to the caller to change: the backend
    // lets it go (copied when others still hold it); nullopt when it holds none for that path.
    virtual std::optional<Image> takeCapturedFrame(const std::string& path) {
        if (auto frame = capturedFrame(path))
            return *frame;
        return std::nullopt;
    }
    // The PNG file of `picture`, made from the capture latest taken for `path` by changing rows
    // `firstChangedRow` (from the top) and below only, when the backend still holds that
    // capture's written encode and can reuse it for the rows above; empty otherwise (the caller
    // encodes the picture itself). The bytes are those a fresh encode gives.
    virtual std::vector<std::uint8_t>
    encodeOverCapture(const std::string& path, const Image& picture, int firstChangedRow) const {
        (void)path;
        (void)picture;
        (void)firstChangedRow;
        return {};
    }
    // Why the latest capture to `path` failed, once its failure is known (reported by
    // reportFailedCaptures); nullopt while it is being written, once written, or when none was
    // asked for.
    virtual std::optional<std::string> captureFailure(const std::string& path) const {
        (void)path;
        return std::nullopt;
    }
    // Lets the latest capture to `path` go: its kept picture is released and its file, written
    // or still being written, is removed (once written) instead of kept.
    virtual void discardCapture(const std::string& path) { (void)path; }
    // Logs "Screen capture to <path> failed: <why>" for each capture that has failed in another
    // thread since the last call, and returns those lines. (Captures that fail at once throw
    // from captureScreen.)
    virtual std::vector<std::string> reportFailedCaptures(Runtime& runtime) {
        (void)runtime;
        return {};
    }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Once per frame after drawing: plays what the active audio sources, the listener and the
    // mixer say.
    virtual void update(Runtime& runtime) = 0;
};

using HostValue = std::variant<bool, std::int64_t, double, std::string>;

// The native host beside the game. Calls go by method name; the host answers later by sending
// named messages to named scene objects through the sink, which the runtime delivers between
// frames, on the main thread, in the order they were posted.
class HostBridge {
public:
    using Sink =
        std::function<void(std::string objectName, std::string message, std::string argument)>;
    virtual ~HostBridge() = default;
    // Returns the host's immediate answer, if the method has one. Throws ServiceError when the
    // host refuses the call.
    virtual std::optional<HostValue> call(std::string_view method,
                                          const std::vector<HostValue>& args) = 0;
    // The runtime hands over its sink when the bridge is installed. The sink may be called from
    // any thread.
    virtual void setSink(Sink sink) = 0;
};

} // namespace engine
