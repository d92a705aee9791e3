#pragma once

// The game's renderer: each frame the main camera's view is composed (FrameComposer) and drawn
// into a picture in memory (SoftwareRasterizer). Headless runs stop there; the window shows the
// same picture (SdlWindow::present), so scripts, tests and captures see what a player sees.
// Captures hand a copy of the drawn frame to a CaptureWriter (PNG written off the main thread,
// appearing atomically). Ad placeholders of the desktop host are drawn over the scene in the
// picture shown, not in the one captured: on the phone the ads are the host's own views, which
// the game's screen captures never contain.

#include "engine/Backends.h"
#include "engine/Image.h"
#include "platform/CaptureWriter.h"
#include "platform/DesktopHost.h"
#include "platform/FrameComposer.h"
#include "platform/SoftwareRasterizer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class SoftwareRenderBackend : public engine::RenderBackend {
public:
    struct Options {
        unsigned threads = 0;                 // drawing threads (0: one per hardware thread)
        std::shared_ptr<TextRasterizer> text; // null: texts are not drawn
        std::filesystem::path dataFolder;     // where relative capture paths point
        // The ad placeholders to draw, asked once a frame (empty: none).
        std::function<std::optional<AdView>()> ads;
    };

    explicit SoftwareRenderBackend(Options options);
    ~SoftwareRenderBackend() override;

    void draw(engine::Runtime& runtime) override;
    // A relative path is taken below the data folder (and may not leave it; missing folders are
    // made); an absolute path stands as it is, in a folder that must exist. The file appears
    // complete some frames later.
    void captureScreen(const std::string& path) override;

    // The frame last drawn (rows from the top, RGBA, opaque): what captures write.
    const engine::Image& frame() const { return frame_; }
    // What the screen shows: the frame with the ad placeholders over it (made when first asked
    // for after a frame is drawn; headless runs never pay for it).
    const engine::Image& shownFrame();
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // Waits for every capture queued so far.
    void finishCaptures();

    SoftwareRasterizer& rasterizer() { return raster_; }
    FrameComposer& composer() { return composer_; }

    // Draws an already composed frame (tests, tools).
    void drawComposed(const FrameComposer::Frame& composed, int width, int height);

private:
    void drawAds(const AdView& ads, int width, int height, float dpi, double now);
    CaptureWriter& writerFor(const std::filesystem::path& folder);

    Options options_;
    FrameComposer composer_;
    SoftwareRasterizer raster_;
    FrameComposer::Frame composed_;
    engine::Image frame_;
    engine::Image shown_;
    std::optional<AdView> ads_; // the placeholders of the frame last drawn
    double adsTime_ = 0;
    float adsDpi_ = 0;
    bool shownStale_ = false;
    std::uint64_t framesDrawn_ = 0;
    std::map<std::filesystem::path, std::unique_ptr<CaptureWriter>> writers_;
};

} // namespace platform
