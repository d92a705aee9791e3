// Which way Arabic runs on screen. Interface texts are drawn in reading order (right to left);
// 3D texts are drawn left to right in the order stored, because the game stores their Arabic
// reversed for exactly that. The word is alef (tall) then seen (low and wide): the tallest ink
// shows where the first stored character went. Either way the letters join as Arabic joins them.

#include "engine/TextMesh.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"
#include "engine/Utf8.h"
#include "platform/TextRasterizer.h"
#include "render_fixture.h"

#include <memory>

namespace rendertest {
namespace {

constexpr const char* kAlefSeen = "\xD8\xA7\xD8\xB3"; // U+0627 U+0633

class TextDirection : public RenderTest {
protected:
    void SetUp() override { makeRuntime(200, 100, /*withText=*/true); }

    // The x of the highest inked pixel, as a fraction of the inked width (0 left, 1 right).
    double tallestInkAt() {
        const engine::Image& f = renderer().frame();
        int minX = f.width, maxX = -1, topY = f.height, topX = -1;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                if (pixel(f, x, y).r > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    if (y < topY) {
                        topY = y;
                        topX = x;
                    }
                }
            }
        }
        EXPECT_GT(maxX, minX) << "no text drawn";
        return maxX > minX ? static_cast<double>(topX - minX) / (maxX - minX) : 0.5;
    }
};

TEST_F(TextDirection, TextMeshDrawsArabicLeftToRightAsStored) {
    auto& o = scene().createObject("Label");
    auto& t = o.addComponent<engine::TextMesh>();
    t.text = kAlefSeen;
    t.characterSize = 0.5f;
    t.fontSize = 10; // 50 pixels a line
    t.anchor = engine::TextAnchor::MiddleCenter;
    draw();
    EXPECT_LT(tallestInkAt(), 0.35) << "alef, stored first, stands on the left";
}

TEST_F(TextDirection, InterfaceTextDrawsArabicInReadingOrder) {
    auto& o = scene().createObject("Label");
    o.addComponent<engine::UIRect>().setSize({1.8f, 0.8f});
    auto& t = o.addComponent<engine::UIText>();
    t.text = kAlefSeen;
    t.fontSize = 0.5f;
    t.color = {1, 1, 1, 1};
    t.alignment = engine::TextAnchor::MiddleCenter;
    draw();
    EXPECT_GT(tallestInkAt(), 0.65) << "alef, read first, stands on the right";
}

TEST_F(TextDirection, LatinReadsLeftToRightEitherWay) {
    // "lo": the tall l first.
    auto& o = scene().createObject("Label");
    auto& t = o.addComponent<engine::TextMesh>();
    t.text = "lo";
    t.characterSize = 0.5f;
    t.fontSize = 10;
    t.anchor = engine::TextAnchor::MiddleCenter;
    draw();
    EXPECT_LT(tallestInkAt(), 0.35);
}

// Stored reversed and drawn left to right, an Arabic text is the very picture of the same text
// in reading order: its letters joined, not one by one ("loading", two words).
TEST(TextDirectionShaping, ArabicStoredReversedIsDrawnJoinedLikeTheTextInReadingOrder) {
    auto fonts = std::make_shared<platform::FontChain>(platform::FontChain::discover());
    const std::string logical = "\xD8\xAC\xD8\xA7\xD8\xB1 \xD8\xA7\xD9\x84\xD8\xAA\xD8\xAD"
                                "\xD9\x85\xD9\x8A\xD9\x84";
    const std::u32string letters = engine::decodeUtf8(logical);
    for (const char32_t c : letters)
        if (!fonts->covers(c))
            GTEST_SKIP() << "no Arabic font installed";
    const std::string stored = engine::encodeUtf8(std::u32string(letters.rbegin(), letters.rend()));
    platform::TextRasterizer text(fonts);
    for (const int lineHeight : {24, 60}) {
        SCOPED_TRACE(lineHeight);
        platform::TextStyle reading;
        reading.lineHeight = lineHeight;
        platform::TextStyle asStored = reading;
        asStored.readingOrder = false;
        const auto a = text.render(logical, reading), b = text.render(stored, asStored);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->width, b->width);
        ASSERT_EQ(a->height, b->height);
        EXPECT_EQ(a->rgba, b->rgba);
    }
}

} // namespace
} // namespace rendertest
