#pragma once

// The game's renderer: each frame the main camera's view is composed (FrameComposer) and drawn
// into a picture in memory (SoftwareRasterizer); only the parts that changed since the frame
// before are drawn again (DamageTracker), a still frame not at all. Headless runs stop there; the
// window shows the same picture (SdlWindow::present), so scripts, tests and captures see what a
// player sees. Captures hand a copy of the drawn frame to a CaptureWriter (PNG written off the main
// thread, appearing atomically). Ad placeholders of the desktop host are drawn over the scene in
// the picture shown, not in the one captured: on the phone the ads are the host's own views, which
// the game's screen captures never contain.

#include "engine/Backends.h"
#include "engine/Image.h"
#include "platform/CaptureWriter.h"
#include "platform/DamageTracker.h"
#include "platform/DesktopHost.h"
#include "platform/FrameComposer.h"
#include "platform/SoftwareRasterizer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class SoftwareRenderBackend : public engine::RenderBackend {
public:
    struct Options {
        unsigned threads = 0;                 // drawing threads (0: one per hardware thread)
        std::shared_ptr<TextRasterizer> text; // null: texts are not drawn
        std::filesystem::path dataFolder;     // where relative capture paths point
        // The ad placeholders to draw, asked once a frame (empty: none).
        std::function<std::optional<AdView>()> ads;
        // Draw every frame whole instead of only what changed (the pixels are the same).
        bool fullRedraw = false;
    };

    explicit SoftwareRenderBackend(Options options);
    ~SoftwareRenderBackend() override;

    void draw(engine::Runtime& runtime) override;
    // A relative path is taken below the data folder (and may not leave it; missing folders are
    // made); an absolute path stands as it is, in a folder that must exist. The file appears
    // complete some frames later.
    void captureScreen(const std::string& path) override;
    // The frame the latest capture took, when it was taken for `path` (as given, or the file it
    // names), for kCaptureKeptSeconds after it was taken; then it is let go (a whole frame that
    // nothing shows), and the file is what remains.
    std::shared_ptr<const engine::Image> capturedFrame(const std::string& path) const override;
    static constexpr double kCaptureKeptSeconds = 5.0;
    // Without a copy once the capture's file is written (the writer has let it go).
    std::optional<engine::Image> takeCapturedFrame(const std::string& path) override;
    // Reuses the bands of the capture's file that lie above `firstChangedRow` once it is
    // written (PngFastEncoder::encodeAfter).
    std::vector<std::uint8_t> encodeOverCapture(const std::string& path,
                                                const engine::Image& picture,
                                                int firstChangedRow) const override;
    std::vector<std::string> reportFailedCaptures(engine::Runtime& runtime) override;
    std::optional<std::string> captureFailure(const std::string& path) const override;
    void discardCapture(const std::string& path) override;

    // The frame last drawn (rows from the top, RGBA, opaque): what captures write.
    const engine::Image& frame() const { return frame_; }
    // What the screen shows: the frame with the ad placeholders over it (made when first asked
    // for after a frame is drawn; headless runs never pay for it).
    const engine::Image& shownFrame();
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // False when the last frame looked exactly like the one before it (nothing was drawn): a
    // window need not show it again.
    bool frameChanged() const { return changed_; }
    // The rectangle around what changed in it (the whole frame after a full redraw).
    SoftwareRasterizer::Area changedBox() const { return changedBox_; }
    // The rectangle around what changed in the shown picture in every frame drawn since the
    // last call (empty when nothing did): what a screen shown less often than frames are drawn
    // must show again.
    SoftwareRasterizer::Area takeChangedSinceAsked() {
        return std::exchange(changedSinceAsked_, SoftwareRasterizer::Area{});
    }
    // Frames in which something was drawn again, and the pixels drawn again in them.
    std::uint64_t framesRedrawn() const { return framesRedrawn_; }
    std::uint64_t pixelsRedrawn() const { return pixelsRedrawn_; }
    // Waits for every capture queued so far.
    void finishCaptures() override;

    SoftwareRasterizer& rasterizer() { return raster_; }
    FrameComposer& composer() { return composer_; }

    // Draws an already composed frame whole (tests, tools).
    void drawComposed(const FrameComposer::Frame& composed, int width, int height);
    // Draws again only what changed since the frame drawn last: the areas where quads appeared,
    // went, moved or changed (DamageTracker). The frame is then exactly what drawComposed()
    // would have made.
    void drawChanges(const FrameComposer::Frame& composed, int width, int height);

private:
    // Makes the frame width x height when it has another size, and the scaled pictures' budget
    // the one for that screen.
    void resizeFrame(int width, int height);
    void drawAds(const AdView& ads, int width, int height, float dpi, double now);
    CaptureWriter& writerFor(const std::filesystem::path& folder);
    void keepCapture(const std::filesystem::path& target);
    bool holdsCaptureFor(const std::string& path) const;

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
    bool shownWhole_ = true;                // the shown picture must be made whole again
    SoftwareRasterizer::Area shownDirty_{}; // what changed since it was last made
    std::uint64_t framesDrawn_ = 0;
    std::uint64_t framesRedrawn_ = 0, pixelsRedrawn_ = 0;
    bool changed_ = true;
    SoftwareRasterizer::Area changedBox_{};
    SoftwareRasterizer::Area changedSinceAsked_{};
    DamageTracker damage_;
    std::map<std::filesystem::path, std::unique_ptr<CaptureWriter>> writers_;
    std::filesystem::path lastCapturePath_;                    // the file the latest capture writes
    std::shared_ptr<engine::Image> lastCapture_;               // null once handed over or let go
    std::shared_ptr<const CaptureWriter::Job> lastCaptureJob_; // its write, kept as long
    double now_ = 0;                                           // real time of the frame last drawn
    double lastCaptureAt_ = 0;                                 // when lastCapture_ was taken
    // Captures being written, by the path they were asked for, until their outcome is known.
    std::vector<std::pair<std::string, std::shared_ptr<const CaptureWriter::Job>>> pending_;
    // The latest failed captures, by the path they were asked for, with the reason.
    static constexpr std::size_t kFailuresKept = 8;
    std::vector<std::pair<std::string, std::string>> failures_;
    // Captures given up while still being written: their files are removed once written.
    std::vector<std::shared_ptr<const CaptureWriter::Job>> discarded_;
};

} // namespace platform
