#include "platform/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace platform {

GameSize supportedGameSize(int width, int height) {
    const int w = std::max(1, width), h = std::max(1, height);
    if (w > h) // landscape: an upright 9:16 box of its height
        return {std::clamp(h * 9 / 16, 1, w), h};
    const double aspect = static_cast<double>(w) / h;
    // Rounded down, so the box stays inside the range (and inside the screen).
    if (aspect < kNarrowestAspect)
        return {w, std::clamp(static_cast<int>(std::floor(w / kNarrowestAspect)), 1, h)};
    if (aspect > kWidestAspect)
        return {std::clamp(static_cast<int>(std::floor(h * kWidestAspect)), 1, w), h};
    return {w, h};
}

GameRect fitGame(int aspectWidth, int aspectHeight, int drawableWidth, int drawableHeight) {
    const int aw = std::max(1, aspectWidth), ah = std::max(1, aspectHeight);
    if (drawableWidth <= 0 || drawableHeight <= 0)
        return {0, 0, aw, ah};
    const long long dw = drawableWidth, dh = drawableHeight;
    int w = drawableWidth, h = drawableHeight;
    // Aspects are compared by cross-multiplying in 64 bits, with no rounding or int overflow. A
    // 720:1280 game in 1920x1080 is narrower than the area, so its width is 1080 * 720 / 1280 =
    // 607.5, rounded to 608, and it starts at x = 656.
    if (dw * ah > dh * aw) {
        // Wider than the game: bars left and right.
        w = static_cast<int>(std::llround(static_cast<double>(dh) * aw / ah));
    } else if (dw * ah < dh * aw) {
        // Taller than the game: bars above and below.
        h = static_cast<int>(std::llround(static_cast<double>(dw) * ah / aw));
    }
    // A very thin aspect can round to 0 pixels, which this raises to 1.
    w = std::clamp(w, 1, drawableWidth);
    h = std::clamp(h, 1, drawableHeight);
    return {(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
}

ScreenView ScreenView::whole(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    return {width, height, width, height, {0, 0, width, height}, width, height};
}

ScreenView ScreenView::letterboxed(int aspectWidth, int aspectHeight, int windowWidth,
                                   int windowHeight, int drawableWidth, int drawableHeight) {
    ScreenView v;
    v.drawableWidth = std::max(1, drawableWidth);
    v.drawableHeight = std::max(1, drawableHeight);
    // Without a window size, event units are taken to be drawable pixels.
    v.windowWidth = windowWidth > 0 ? windowWidth : v.drawableWidth;
    v.windowHeight = windowHeight > 0 ? windowHeight : v.drawableHeight;
    v.game = fitGame(aspectWidth, aspectHeight, v.drawableWidth, v.drawableHeight);
    v.gameWidth = v.game.width;
    v.gameHeight = v.game.height;
    return v;
}

GamePoint windowToGame(const ScreenView& view, float x, float y) {
    // Window units to drawable pixels (they differ on high-density screens).
    const float px = x * static_cast<float>(view.drawableWidth) /
                     static_cast<float>(std::max(1, view.windowWidth));
    const float py = y * static_cast<float>(view.drawableHeight) /
                     static_cast<float>(std::max(1, view.windowHeight));
    const float gw = static_cast<float>(std::max(1, view.game.width));
    const float gh = static_cast<float>(std::max(1, view.game.height));
    const float lx = px - static_cast<float>(view.game.x);
    const float ly = py - static_cast<float>(view.game.y);
    GamePoint out;
    // Tested before the clamping below, which would hide that a point was on a bar. The right and
    // bottom edges themselves are outside.
    out.inside = lx >= 0 && ly >= 0 && lx < gw && ly < gh;
    // Drawable pixels of the picture to the game's own pixels (the same unless the game has not
    // drawn at the new size yet).
    const float sx = static_cast<float>(view.gameWidth) / gw;
    const float sy = static_cast<float>(view.gameHeight) / gh;
    // Example: with the picture 608 wide at x = 656 and the game still drawing 720 wide, a pixel
    // at x = 960 is 304 into the picture and maps to 360.
    out.position = {std::clamp(lx, 0.0f, gw) * sx, std::clamp(ly, 0.0f, gh) * sy};
    return out;
}

} // namespace platform
