/*
 * Draws composed frames into an in-memory picture, lays ad placeholders over a separate copy when
 * they are shown, and hands screenshots to per-folder writers. draw() runs once per frame: it
 * settles finished writes, composes the quads, rasterises either the whole frame or just the
 * damaged areas, then records what changed. shownFrame() works lazily from those records, so the
 * placeholder picture is rebuilt when somebody asks for it and not on each draw. Captures copy
 * frame_, which never contains the placeholders. The newest capture stays in memory for a while,
 * while its write job moves through pending_, failures_ or discarded_.
 */
#include "platform/SoftwareRenderBackend.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace platform {

// composer_ and raster_ are built from options_, not from the parameter, which has already been
// moved from. Members are initialised in declaration order, so options_ has to stay declared ahead
// of both.
SoftwareRenderBackend::SoftwareRenderBackend(Options options)
    : options_(std::move(options)), composer_(options_.text), raster_(options_.threads) {}

SoftwareRenderBackend::~SoftwareRenderBackend() {
    finishCaptures();
}

void SoftwareRenderBackend::resizeFrame(int width, int height) {
    // Pixels survive between frames of equal size, which is what lets drawChanges() repaint only
    // parts. A new size starts from a new image and gives the picture cache a new budget.
    if (frame_.width != width || frame_.height != height) {
        frame_ = engine::Image(width, height);
        raster_.cache().setBudget(ScaledSpriteCache::budgetFor(width, height));
    }
}

void SoftwareRenderBackend::drawComposed(const FrameComposer::Frame& composed, int width,
                                         int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    resizeFrame(width, height);
    // The whole frame as one area: the background fill is left out where the first picture
    // covers it opaquely.
    const SoftwareRasterizer::Area whole{0, 0, width, height};
    raster_.drawAreas(composed.quads, frame_, std::span(&whole, 1), composed.background);
    // This path bypasses the damage tracker, so its record of the previous frame no longer
    // describes what frame_ holds and is dropped.
    damage_.reset();
    changed_ = true;
    changedBox_ = {0, 0, frame_.width, frame_.height};
}

void SoftwareRenderBackend::drawChanges(const FrameComposer::Frame& composed, int width,
                                        int height) {
    // A zero or negative screen size still gives a frame of at least 1 x 1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    resizeFrame(width, height);
    // The order matters: preparing decides how each quad will be drawn, damage_.update() consults
    // the rasteriser about that to choose the areas, and drawPrepared() then uses the same
    // prepared list.
    raster_.prepareFrame(composed.quads, frame_);
    const std::vector<SoftwareRasterizer::Area> areas =
        damage_.update(composed.quads, raster_, width, height, composed.background);
    changed_ = !areas.empty();
    changedBox_ = {};
    // The box is one rectangle around all areas, so it can be much larger than what was drawn.
    // Areas (0,0)-(10,10) and (90,40)-(100,50) give a box of 100 x 50, yet pixelsRedrawn_ grows by
    // just 200.
    for (const auto& a : areas) {
        changedBox_ = changedBox_.united(a);
    }
    if (changed_) {
        raster_.drawPrepared(frame_, areas, composed.background);
        ++framesRedrawn_;
        for (const auto& a : areas) {
            pixelsRedrawn_ += static_cast<std::uint64_t>(a.x1 - a.x0) * (a.y1 - a.y0);
        }
    }
}

void SoftwareRenderBackend::draw(engine::Runtime& runtime) {
    reportFailedCaptures(runtime);
    now_ = runtime.time().unscaledTimeAsDouble();
    // Age is measured on the unscaled clock, unlike the placeholder countdown further down. The
    // test looks at the job and not at the pixels, because takeCapturedFrame() may have removed
    // the pixels while job and path are still kept.
    if (lastCaptureJob_ && now_ - lastCaptureAt_ > kCaptureKeptSeconds) {
        lastCapture_.reset(); // the writer holds its own reference until the file is written
        lastCaptureJob_.reset();
        lastCapturePath_.clear();
    }
    const engine::Screen& screen = runtime.screen();
    composer_.compose(runtime, composed_);
    if (options_.fullRedraw) {
        drawComposed(composed_, screen.width, screen.height);
    } else {
        drawChanges(composed_, screen.width, screen.height);
    }
    // The placeholders over the frame: the shown picture is made again only when the frame or
    // what the placeholders show (which, the countdown's whole seconds) changed.
    std::optional<AdView> ads;
    if (options_.ads) {
        // Ads with neither placeholder shown count as no ads, which lets shownFrame() hand out
        // frame_ itself without a copy.
        if (auto now = options_.ads(); now && (now->bannerShown || now->interstitialShown)) {
            ads = std::move(now);
        }
    }
    const double time = runtime.time().timeAsDouble();
    // Builds a text key of what the placeholders show, empty without ads. The remaining time is
    // rounded up as in drawAds(): with the end at 12.3, times 10.0 and 10.2 both give 3, so
    // nothing is redrawn, while 10.4 gives 2 and forces a rebuild.
    auto look = [](const std::optional<AdView>& a, double at) {
        return a ? std::to_string(a->bannerShown) + std::to_string(a->interstitialShown) +
                       a->interstitialPlacement + "/" +
                       std::to_string(
                           static_cast<int>(std::ceil(std::max(0.0, a->interstitialEndsAt - at))))
                 : std::string();
    };
    const bool adsChanged = look(ads, time) != look(ads_, adsTime_) || adsDpi_ != screen.dpi;
    if (adsChanged) {
        // A changed placeholder can uncover scene pixels that were painted over in shown_, so a
        // partial copy is not enough and the next shownFrame() starts from the whole frame.
        shownWhole_ = true;
        changed_ = true;
        changedBox_ = {0, 0, frame_.width, frame_.height};
    }
    // Boxes accumulate because several frames may be drawn before anybody asks for the picture.
    // The two unions are separate since shownFrame() empties shownDirty_ for its own use, which
    // must not lose changes from changedSinceAsked_.
    if (changed_) {
        shownStale_ = true;
        shownDirty_ = shownDirty_.united(changedBox_);
        changedSinceAsked_ = changedSinceAsked_.united(changedBox_);
    }
    // Stored after the comparison above, which needs the previous frame's values. shownFrame()
    // later draws from these, so the picture matches this frame's countdown whenever it is asked
    // for.
    ads_ = std::move(ads);
    adsTime_ = time;
    adsDpi_ = screen.dpi;
    // Ends the cache's frame after drawing, since a cached picture named by a placement is only
    // sure to exist until this call.
    raster_.endFrame();
    if (composer_.text()) {
        composer_.text()->endFrame();
    }
    ++framesDrawn_;
}

// Returns a reference to a member, whose pixels change with later draws. Without ads it is frame_
// and the stale marks are left standing; placeholders that appear later set shownWhole_, so an
// outdated shown_ is not reused.
const engine::Image& SoftwareRenderBackend::shownFrame() {
    if (!ads_) {
        return frame_;
    }
    if (shownStale_) {
        // Where only the scene changed, away from the placeholders, just that part is copied.
        const SoftwareRasterizer::Area& d = shownDirty_;
        // First row free of placeholders. An interstitial covers the full height, which rules out
        // a partial copy of any non-empty change. A banner 50 pixels high gives 51: the height
        // rounded up plus one spare row.
        const int adsBottom =
            ads_->interstitialShown
                ? frame_.height
                : static_cast<int>(
                      std::ceil(std::max(8.0f, bannerHeightPixels(frame_.height, adsDpi_)))) +
                      1;
        const bool partly = !shownWhole_ && shown_.width == frame_.width &&
                            shown_.height == frame_.height && d.y0 >= adsBottom;
        if (partly) {
            // Four bytes per RGBA pixel. With the limit at 51, a change in columns 100 to 300 and
            // rows 200 to 260 copies 60 rows of 800 bytes and leaves the banner untouched.
            const auto n = static_cast<std::size_t>(d.x1 - d.x0) * 4;
            for (int y = d.y0; y < d.y1; ++y) {
                std::memcpy(shown_.at(d.x0, y), frame_.at(d.x0, y), n);
            }
        } else {
            shown_ = frame_;
            drawAds(*ads_, frame_.width, frame_.height, adsDpi_, adsTime_);
        }
        shownStale_ = false;
        shownWhole_ = false;
        shownDirty_ = {};
    }
    return shown_;
}

// Blends over whatever shown_ holds, so the caller first copies the plain frame into it; drawing
// twice would darken the translucent interstitial background again. Quads are collected in
// painting order and drawn in one call.
void SoftwareRenderBackend::drawAds(const AdView& ads, int width, int height, float dpi,
                                    double now) {
    std::vector<ScreenQuad> quads;
    // A plain rectangle is the composer's white picture stretched to the size and multiplied by
    // the tint.
    auto box = [&](float x, float y, float w, float h, Rgba8 colour) {
        ScreenQuad q;
        q.image = composer_.white();
        q.srcW = q.image->width;
        q.srcH = q.image->height;
        q.origin = {x, y};
        q.right = {w, 0};
        q.down = {0, h};
        q.tint = colour;
        q.solid = true;
        quads.push_back(std::move(q));
    };
    auto label = [&](const std::string& text, float centreX, float centreY, int lineHeight,
                     Rgba8 colour) {
        // Without a text renderer, or with a line height that came out as zero, the boxes are
        // drawn without words.
        if (!composer_.text() || lineHeight < 1) {
            return;
        }
        TextStyle style;
        style.lineHeight = lineHeight;
        style.alignment = engine::TextAlignment::Center;
        auto img = composer_.text()->render(text, style);
        if (!img) {
            return;
        }
        ScreenQuad q;
        q.image = img;
        q.srcW = img->width;
        q.srcH = img->height;
        // Whole-pixel corners, together with a size equal to the picture's own, map text pixels
        // one to one onto the screen. A picture 101 wide centred on 640 starts at 589.5, rounded
        // to 590.
        q.origin = {std::round(centreX - img->width / 2.0f),
                    std::round(centreY - img->height / 2.0f)};
        q.right = {static_cast<float>(img->width), 0};
        q.down = {0, static_cast<float>(img->height)};
        q.tint = colour;
        quads.push_back(std::move(q));
    };
    if (ads.bannerShown) {
        const float h = std::max(8.0f, bannerHeightPixels(height, dpi));
        const float w = static_cast<float>(width);
        box(0, 0, w, h, {250, 220, 60, 255});
        // Inset by 2 pixels on each side, so the yellow box beneath remains visible as a border.
        box(2, 2, w - 4, h - 4, {40, 40, 40, 255});
        label("AD PLACEHOLDER (banner)", w / 2, h / 2, static_cast<int>(h * 0.5f),
              {250, 220, 60, 255});
    }
    if (ads.interstitialShown) {
        const auto w = static_cast<float>(width), h = static_cast<float>(height);
        box(0, 0, w, h, {30, 30, 36, 235});
        // Text scales with the frame but not below 12 pixels: a height of 1080 gives 36, and 300
        // would give 10 and is raised to 12.
        const int line = std::max(12, height / 30);
        label("AD PLACEHOLDER", w / 2, h * 0.42f, line * 2, {250, 220, 60, 255});
        label("interstitial \"" + ads.interstitialPlacement + "\"", w / 2, h * 0.5f, line,
              {255, 255, 255, 255});
        const double left = std::max(0.0, ads.interstitialEndsAt - now);
        label("closes in " + std::to_string(static_cast<int>(std::ceil(left))) + " s", w / 2,
              h * 0.56f, line, {200, 200, 200, 255});
    }
    raster_.draw(quads, shown_);
}

// Makes the folder's writer on first use and keeps it, so later captures into that folder share it
// and finishCaptures() can wait for it.
CaptureWriter& SoftwareRenderBackend::writerFor(const std::filesystem::path& folder) {
    auto& slot = writers_[folder];
    if (!slot) {
        slot = std::make_unique<CaptureWriter>(folder);
    }
    return *slot;
}

// Queues a copy of the last drawn frame for writing. Bad requests throw here, whereas a failed
// write surfaces later through reportFailedCaptures() and captureFailure(). The path checks come
// before keepCapture(), so a refused path leaves the previously held capture in place.
void SoftwareRenderBackend::captureScreen(const std::string& path) {
    if (frame_.empty()) {
        throw engine::ServiceError("Capture: no frame has been drawn yet");
    }
    const std::filesystem::path p(path);
    if (p.empty()) {
        throw engine::ServiceError("Capture: empty path");
    }
    // An earlier failure under the same path must not be taken for the result of this attempt.
    std::erase_if(failures_, [&](const auto& f) { return f.first == path; });
    if (p.is_absolute()) {
        // Written where it says, into a folder that must already exist: a path meant for the
        // data folder but written with a leading "/" must not make folders at the root.
        std::error_code ec;
        // With an error code the check does not throw; a folder that cannot be examined is treated
        // as missing.
        if (!std::filesystem::is_directory(p.parent_path(), ec)) {
            throw engine::ServiceError("Capture: the folder " + p.parent_path().string() +
                                       " does not exist");
        }
        keepCapture(p.lexically_normal());
        lastCaptureJob_ = writerFor(p.parent_path()).write(lastCapture_, p);
        // Filed under the caller's spelling of the path, which is what captureFailure() and
        // discardCapture() compare with.
        pending_.emplace_back(path, lastCaptureJob_);
        return;
    }
    if (options_.dataFolder.empty()) {
        throw engine::ServiceError("Capture: no data folder for the relative path " + path);
    }
    CaptureWriter& writer = writerFor(options_.dataFolder);
    const std::filesystem::path target = writer.resolve(p); // refuses paths that leave it
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    keepCapture(target);
    lastCaptureJob_ = writer.write(lastCapture_, p);
    pending_.emplace_back(path, lastCaptureJob_);
}

void SoftwareRenderBackend::keepCapture(const std::filesystem::path& target) {
    lastCapture_.reset(); // the previous capture's pixels go before the copy is made
    lastCaptureJob_.reset();
    // A copy, because frame_ is drawn over by later frames while the writer may still be reading.
    // Writer and lastCapture_ share this one copy.
    lastCapture_ = std::make_shared<engine::Image>(frame_);
    lastCapturePath_ = target;
    lastCaptureAt_ = now_;
}

// Compares resolved locations, not spellings: "/a/b/../c.png" matches a capture kept as
// "/a/c.png". It stays true after takeCapturedFrame() has removed the pixels, so a true result
// does not promise that lastCapture_ is set.
bool SoftwareRenderBackend::holdsCaptureFor(const std::string& path) const {
    if (lastCapturePath_.empty() || path.empty()) {
        return false;
    }
    const std::filesystem::path p(path);
    if (p.is_absolute()) {
        return p.lexically_normal() == lastCapturePath_;
    }
    if (options_.dataFolder.empty()) {
        return false;
    }
    try {
        // Looks the writer up without creating one; if none exists, no relative path has been
        // captured. A path that resolve() refuses counts as not held.
        auto it = writers_.find(options_.dataFolder);
        return it != writers_.end() && it->second->resolve(p) == lastCapturePath_;
    } catch (const engine::ServiceError&) {
        return false;
    }
}

std::shared_ptr<const engine::Image>
SoftwareRenderBackend::capturedFrame(const std::string& path) const {
    return holdsCaptureFor(path) ? lastCapture_ : nullptr;
}

std::optional<engine::Image> SoftwareRenderBackend::takeCapturedFrame(const std::string& path) {
    if (!lastCapture_ || !holdsCaptureFor(path)) {
        return std::nullopt;
    }
    std::optional<engine::Image> frame;
    // A count of one means neither the writer nor a caller of capturedFrame() shares the pixels,
    // so they can be moved out without a copy.
    if (lastCapture_.use_count() == 1) {
        frame = std::move(*lastCapture_);
    } else {
        frame = *lastCapture_; // still being written
    }
    // Only the pixels go. Path and job remain, so encodeOverCapture() still works for this capture
    // until it expires or is replaced.
    lastCapture_.reset();
    return frame;
}

std::vector<std::uint8_t> SoftwareRenderBackend::encodeOverCapture(const std::string& path,
                                                                   const engine::Image& picture,
                                                                   int firstChangedRow) const {
    // An empty result means there is nothing to build on: another path, a write still running, or
    // a job that kept no bands. The caller then has to encode the picture some other way.
    if (!holdsCaptureFor(path) || !lastCaptureJob_ || !lastCaptureJob_->isDone()) {
        return {};
    }
    const auto bands = lastCaptureJob_->bands();
    if (!bands) {
        return {};
    }
    return PngFastEncoder{}.encodeAfter(picture, *bands, firstChangedRow);
}

std::vector<std::string> SoftwareRenderBackend::reportFailedCaptures(engine::Runtime& runtime) {
    std::vector<std::string> lines;
    // The predicate also does the reporting: each finished job is handled once and leaves the
    // list, successes silently. Unfinished ones stay for the next call.
    std::erase_if(pending_, [&](const auto& entry) {
        if (!entry.second->isDone())
            return false;
        if (const std::string error = entry.second->error(); !error.empty()) {
            lines.push_back("Screen capture to " + entry.first + " failed: " + error);
            runtime.log().error(lines.back());
            failures_.emplace_back(entry.first, error);
            // Drops the oldest failure, so the list stays bounded even if nobody asks about the
            // failures.
            if (failures_.size() > kFailuresKept) {
                failures_.erase(failures_.begin());
            }
        }
        return true;
    });
    // Captures discarded during their write are deleted here once the file is complete. A failed
    // job's path is left alone.
    std::erase_if(discarded_, [](const auto& job) {
        if (!job->isDone())
            return false;
        if (job->error().empty()) {
            std::error_code ec;
            std::filesystem::remove(job->path(), ec);
        }
        return true;
    });
    return lines;
}

std::optional<std::string> SoftwareRenderBackend::captureFailure(const std::string& path) const {
    // A pending write outranks older failures. No value therefore means pending, successful or
    // unknown, not proof that the file exists.
    for (const auto& entry : pending_) {
        if (entry.first == path) {
            return std::nullopt; // still being written
        }
    }
    // Searched from the newest, as two queued captures of one path can both have failed.
    for (auto it = failures_.rbegin(); it != failures_.rend(); ++it) {
        if (it->first == path) {
            return it->second;
        }
    }
    return std::nullopt;
}

void SoftwareRenderBackend::discardCapture(const std::string& path) {
    if (holdsCaptureFor(path)) {
        lastCapture_.reset();
        lastCaptureJob_.reset();
        lastCapturePath_.clear();
    }
    std::erase_if(failures_, [&](const auto& f) { return f.first == path; });
    std::erase_if(pending_, [&](const auto& entry) {
        if (entry.first != path) {
            return false;
        }
        if (entry.second->isDone()) {
            if (entry.second->error().empty()) {
                std::error_code ec;
                std::filesystem::remove(entry.second->path(), ec);
            }
        } else {
            // The writer may still be producing this file, so its removal waits until
            // reportFailedCaptures() sees the job done. Taking it off pending_ also means that its
            // failure is no longer reported.
            discarded_.push_back(entry.second);
        }
        return true;
    });
}

// Blocks until the writers are idle. Results are not collected here; the jobs stay in pending_
// until reportFailedCaptures() runs.
void SoftwareRenderBackend::finishCaptures() {
    for (auto& [folder, writer] : writers_) {
        writer->waitUntilDone();
    }
}

} // namespace platform
