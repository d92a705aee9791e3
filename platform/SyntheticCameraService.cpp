/*
 * Draws the numbered test pictures of the synthetic camera and reads the number back out of them.
 * open() checks the device name and settles size and rate, and the feed it returns calls
 * renderFrame() with a rising frame number. The picture depends on size and number alone; no state
 * is kept between frames. Drawing and readFrameCounter() both take their positions from layout(),
 * so a change there moves both together.
 */
#include "platform/SyntheticCameraService.h"

#include "platform/SyntheticCameraFeed.h"

#include <algorithm>

namespace platform {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kBars[] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                         {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

void put(std::uint8_t* p, Rgb c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
}

// Layout shared by drawing and reading: the block row sits just above the stripe band.
struct Layout {
    int barsBottom, blocksTop, blocksBottom, blockWidth, blocksLeft, flagCell;
};

// The flags stand in square cells over the bars: a pole down the cell's left part, its flag at
// the top flying to the right.
bool flagAt(int x, int y, int cell) {
    // With a 48 pixel cell the pole (u from 5 to 7) covers the pixels 12 to 19 of the cell.
    const int u = x % cell * 20 / cell, v = y % cell * 20 / cell; // in twentieths of the cell
    const bool pole = u >= 5 && u < 8 && v >= 3 && v < 17;
    const bool flag = u >= 8 && u < 15 && v >= 3 && v < 9;
    return pole || flag;
}

Layout layout(int width, int height) {
    // For 640 x 480: bars down to row 360, blocks from 360 to 390, each 640 / 18 = 35 wide and
    // starting at x = 40, flag cells of 48. The two extra block widths leave a margin at both
    // sides.
    Layout l{};
    l.barsBottom = height * 3 / 4;
    l.blocksTop = l.barsBottom;
    l.blocksBottom = l.barsBottom + std::max(1, height / 16);
    l.blockWidth = std::max(1, width / (SyntheticCameraService::kCounterBits + 2));
    l.blocksLeft = (width - l.blockWidth * SyntheticCameraService::kCounterBits) / 2;
    l.flagCell = std::max(8, height / 10);
    return l;
}

} // namespace

std::vector<engine::CameraDevice> SyntheticCameraService::devices() {
    return {engine::CameraDevice{kDeviceName, false}, engine::CameraDevice{kFrontDeviceName, true}};
}

std::unique_ptr<engine::CameraFeed> SyntheticCameraService::open(const std::string& deviceName,
                                                                 int requestedWidth,
                                                                 int requestedHeight,
                                                                 int requestedFps) {
    if (deviceName != kDeviceName && deviceName != kFrontDeviceName) {
        throw engine::ServiceError("Camera '" + deviceName + "' does not exist");
    }
    // Width and height count only together: a request of 1280 x 0 gets the default size, not 1280
    // x 480.
    const bool sized = requestedWidth > 0 && requestedHeight > 0;
    const int w = sized ? std::clamp(requestedWidth, 16, 1920) : kDefaultWidth;
    const int h = sized ? std::clamp(requestedHeight, 16, 1920) : kDefaultHeight;
    return std::make_unique<SyntheticCameraFeed>(w, h,
                                                 requestedFps > 0 ? requestedFps : kDefaultFps);
}

engine::Image SyntheticCameraService::renderFrame(int width, int height,
                                                  std::uint64_t frameNumber) {
    engine::Image out;
    renderFrame(out, width, height, frameNumber);
    return out;
}

void SyntheticCameraService::renderFrame(engine::Image& out, int width, int height,
                                         std::uint64_t frameNumber) {
    // A picture of the right size is reused without clearing, as the loops below write all four
    // bytes of each pixel.
    if (out.width != width || out.height != height) {
        out = engine::Image(width, height);
    }
    const Layout l = layout(width, height);
    // The circle travels to and fro across the bars, 4 pixels a frame.
    const int radius = std::max(2, height / 8);
    const int travel = std::max(1, width - 2 * radius);
    const int step = static_cast<int>((frameNumber * 4) % static_cast<std::uint64_t>(2 * travel));
    // At 640 x 480 the radius is 60 and travel 520: frame 130 has step 520 and stands at the right
    // end, cx = 580; frame 200 has step 800 and is on its way back at 300. After 260 frames the
    // path starts again.
    const int cx = radius + (step < travel ? step : 2 * travel - step);
    const int cy = l.barsBottom / 2;
    const int stripeShift = static_cast<int>(frameNumber % 32);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = out.row(y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            if (y < l.barsBottom) {
                put(p, flagAt(x, y, l.flagCell) ? Rgb{16, 16, 16} : kBars[x * 8 / width]);
                const int dx = x - cx, dy = y - cy;
                const int d2 = dx * dx + dy * dy;
                if (d2 <= radius * radius) {
                    put(p, d2 >= (radius - 3) * (radius - 3) ? Rgb{0, 0, 0} : Rgb{255, 128, 0});
                }
            } else if (y < l.blocksBottom) {
                const int bit = (x - l.blocksLeft) / l.blockWidth;
                // The test on x is needed besides the one on bit: division rounds toward zero, so
                // pixels just left of the row would also get bit 0. It also keeps the shift below
                // from going negative.
                const bool inside = x >= l.blocksLeft && bit < kCounterBits;
                const bool on = inside && ((frameNumber >> (kCounterBits - 1 - bit)) & 1u) != 0;
                put(p, on ? Rgb{255, 255, 255} : Rgb{16, 16, 235});
            } else {
                const bool yellow = ((x + y + stripeShift) / 16) % 2 == 0;
                put(p, yellow ? Rgb{250, 210, 0} : Rgb{20, 20, 20});
            }
        }
    }
}

std::uint64_t SyntheticCameraService::readFrameCounter(const engine::Image& frame) {
    if (frame.empty()) {
        return 0;
    }
    const Layout l = layout(frame.width, frame.height);
    const int y = (l.blocksTop + l.blocksBottom) / 2;
    std::uint64_t value = 0;
    for (int bit = 0; bit < kCounterBits; ++bit) {
        // Samples the middle of each block, highest bit first. Red is 255 in a white block and 16
        // in a blue one, so 128 tells them apart. Frame 65537 reads back as 1, as 16 bits are
        // kept.
        const int x = l.blocksLeft + bit * l.blockWidth + l.blockWidth / 2;
        value = (value << 1) | (frame.at(x, y)[0] > 128 ? 1u : 0u);
    }
    return value;
}

} // namespace platform
