// Thumbnails of wardrobe pieces: cropped to the piece, centred, scaled to the icon size.

#include "dressup/WardrobeThumbnails.h"
#include "engine/Image.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

namespace {

using game::WardrobeThumbnails;

// A clear body-canvas picture with one opaque rectangle (rows from the top).
std::shared_ptr<engine::Sprite> canvasWith(int x, int y, int w, int h) {
    // The rectangle must lie within 600 by 1200, since the loops do not clip it. A width or height
    // of 0 paints nothing, which is how the empty picture is made.
    engine::Image image(600, 1200);
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            std::uint8_t* p = image.at(i, j);
            p[0] = 200;
            p[1] = 40;
            p[2] = 90;
            p[3] = 255;
        }
    return engine::Sprite::create(std::make_shared<engine::Texture>(std::move(image)));
}

// The opaque box of a thumbnail (alpha above half), rows from the top.
struct Box {
    // The low corner starts above any coordinate used here and the high corner below, so the first
    // opaque pixel sets all four. With no such pixel x1 stays -1, which the empty-picture test
    // relies on.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Box opaque(const engine::Image& image) {
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y)[3] > 127) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                // The far edges are exclusive, so x1 - x0 is the width: one pixel at column 5
                // gives 5 and 6, hence 1.
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

TEST(WardrobeThumbnails, APieceIsCroppedCentredAndScaledToTheIcon) {
    const int size = WardrobeThumbnails::kSize, inner = size - 2 * WardrobeThumbnails::kMargin;
    struct Case {
        const char* what;
        int x, y, w, h;
        int expectW, expectH; // opaque size in the thumbnail (+-2)
    };
    // The longer side is scaled to the inner size and the other keeps the proportion: 300 by 600
    // becomes inner / 2 by inner, 400 by 100 becomes inner by inner / 4. The 40 by 20 piece stops
    // at kMaxZoom before it fills the icon.
    const Case cases[] = {
        {"tall dress far down the canvas", 150, 500, 300, 600, inner / 2, inner},
        {"wide hair band at the top", 100, 40, 400, 100, inner, inner / 4},
        {"tiny lips grow no more than the limit", 280, 295, 40, 20,
         static_cast<int>(40 * WardrobeThumbnails::kMaxZoom),
         static_cast<int>(20 * WardrobeThumbnails::kMaxZoom)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto thumb = WardrobeThumbnails::make(*canvasWith(c.x, c.y, c.w, c.h));
        ASSERT_TRUE(thumb && thumb->texture());
        EXPECT_EQ(thumb->texture()->width(), size);
        EXPECT_EQ(thumb->texture()->height(), size);
        const Box b = opaque(thumb->texture()->image());
        EXPECT_NEAR(b.x1 - b.x0, c.expectW, 2);
        EXPECT_NEAR(b.y1 - b.y0, c.expectH, 2);
        EXPECT_NEAR((b.x0 + b.x1) / 2.0, size / 2.0, 1.5) << "centred across";
        EXPECT_NEAR((b.y0 + b.y1) / 2.0, size / 2.0, 1.5) << "centred down";
        // The piece is one solid colour and covers the centre, so scaling must bring its red and
        // alpha through unchanged.
        const std::uint8_t* mid = thumb->texture()->image().at(size / 2, size / 2);
        EXPECT_EQ(mid[0], 200);
        EXPECT_EQ(mid[3], 255);
    }
}

// Covers two kinds of nothing: a texture without an opaque pixel and a sprite without a texture.
// Both must still yield a thumbnail with a texture.
TEST(WardrobeThumbnails, AnEmptyPictureGivesAClearThumbnail) {
    const auto thumb = WardrobeThumbnails::make(*canvasWith(0, 0, 0, 0));
    ASSERT_TRUE(thumb && thumb->texture());
    EXPECT_EQ(opaque(thumb->texture()->image()).x1, -1);
    const auto none = WardrobeThumbnails::make(engine::Sprite(nullptr));
    ASSERT_TRUE(none && none->texture());
    EXPECT_EQ(none->texture()->width(), WardrobeThumbnails::kSize);
}

} // namespace
