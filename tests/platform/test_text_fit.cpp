// Interface texts that shrink to fit, and 3D texts with a box: drawn at the largest size, never
// above their own, whose block fits inside their rectangle or box. The screen is 400 x 200 pixels,
// 100 pixels a unit, and a rectangle of the given size is centred on the world origin; the ink must
// stay inside it.

#include "engine/TextMesh.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"
#include "render_fixture.h"

#include <string>

namespace rendertest {
namespace {

struct Ink {
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
    bool any() const { return maxX >= minX; }
};

Ink inkOf(const engine::Image& f) {
    Ink ink{f.width, -1, f.height, -1};
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            if (pixel(f, x, y).r > 100) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
    }
    return ink;
}

class TextFit : public RenderTest {
protected:
    void SetUp() override { makeRuntime(400, 200, /*withText=*/true); }

    Ink drawLabel(const std::string& text, float w, float h, float fontSize, bool shrink) {
        makeRuntime(400, 200, /*withText=*/true);
        auto& o = scene().createObject("Label");
        o.addComponent<engine::UIRect>().setSize({w, h});
        auto& t = o.addComponent<engine::UIText>();
        t.text = text;
        t.fontSize = fontSize;
        t.color = {1, 1, 1, 1};
        t.alignment = engine::TextAnchor::MiddleCenter;
        t.shrinkToFit = shrink;
        return inkOf(draw());
    }
    // A 3D text centred on the origin, its line `lineHeight` units high; a box when `boxed`.
    Ink drawMesh(const std::string& text, float w, float h, float lineHeight, bool boxed) {
        makeRuntime(400, 200, /*withText=*/true);
        auto& o = scene().createObject("Mesh");
        auto& t = o.addComponent<engine::TextMesh>();
        t.text = text;
        t.characterSize = 0.1f;
        t.fontSize = static_cast<int>(lineHeight * 100);
        t.color = {1, 1, 1, 1};
        t.anchor = engine::TextAnchor::MiddleCenter;
        t.alignment = engine::TextAlignment::Center;
        if (boxed) {
            t.boxWidth = w;
            t.boxHeight = h;
        }
        return inkOf(draw());
    }
};

struct FitCase {
    const char* name;
    const char* text;
    float width, height; // the rectangle, in units
    float fontSize;
};

// Texts too long for their rectangle at their size: in one line, wrapped into too many lines,
// a single word wider than the rectangle, Thai with marks above and below, Cyrillic.
const FitCase kTooLarge[] = {
    {"long line", "Privacy policy and more games", 1.2f, 0.4f, 0.3f},
    {"too many lines", "one two three four five six seven eight", 1.5f, 0.5f, 0.3f},
    {"one long word", "Konfidencialnost", 0.8f, 0.6f, 0.3f},
    {"thai",
     "\xE0\xB8\x99\xE0\xB9\x82\xE0\xB8\xA2\xE0\xB8\x9A\xE0\xB8\xB2\xE0\xB8\xA2"
     "\xE0\xB8\x84\xE0\xB8\xA7\xE0\xB8\xB2\xE0\xB8\xA1",
     0.7f, 0.4f, 0.35f},
    {"cyrillic",
     "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x84\xD0\xB8\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x86\xD0\xB8"
     "\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD\xD0\xBE\xD1\x81\xD1\x82\xD1\x8C",
     1.0f, 0.4f, 0.3f},
};

TEST_F(TextFit, TooLargeTextComesOutInsideItsRectangle) {
    for (const FitCase& c : kTooLarge) {
        SCOPED_TRACE(c.name);
        const Ink plain = drawLabel(c.text, c.width, c.height, c.fontSize, false);
        const Ink fitted = drawLabel(c.text, c.width, c.height, c.fontSize, true);
        ASSERT_TRUE(plain.any());
        ASSERT_TRUE(fitted.any()) << "the text must still be drawn";
        const int rectW = static_cast<int>(c.width * 100), rectH = static_cast<int>(c.height * 100);
        // The case is one that does not fit at its own size.
        EXPECT_TRUE(plain.width() > rectW || plain.height() > rectH);
        EXPECT_LE(fitted.width(), rectW + 1);
        EXPECT_LE(fitted.height(), rectH + 1);
        // Inside the rectangle, which is centred on the screen's centre (200, 100).
        EXPECT_GE(fitted.minX, 200 - rectW / 2 - 1);
        EXPECT_LE(fitted.maxX, 200 + rectW / 2 + 1);
        EXPECT_GE(fitted.minY, 100 - rectH / 2 - 1);
        EXPECT_LE(fitted.maxY, 100 + rectH / 2 + 1);
        // Shrunk no more than needed: a good part of the room is used.
        EXPECT_TRUE(fitted.width() * 10 >= rectW * 6 || fitted.height() * 10 >= rectH * 5)
            << fitted.width() << " x " << fitted.height() << " in " << rectW << " x " << rectH;
    }
}

// Texts that fit at their size: drawn exactly as without the option, never larger.
const FitCase kFitting[] = {
    {"short word", "Yes", 3.0f, 1.0f, 0.4f},
    {"two words", "Web site", 2.5f, 0.8f, 0.3f},
    {"roomy rectangle", "No", 3.8f, 1.9f, 0.2f},
};

TEST_F(TextFit, FittingTextKeepsItsSize) {
    for (const FitCase& c : kFitting) {
        SCOPED_TRACE(c.name);
        const Ink plain = drawLabel(c.text, c.width, c.height, c.fontSize, false);
        const Ink fitted = drawLabel(c.text, c.width, c.height, c.fontSize, true);
        ASSERT_TRUE(plain.any());
        EXPECT_EQ(fitted.width(), plain.width());
        EXPECT_EQ(fitted.height(), plain.height());
        EXPECT_EQ(fitted.minX, plain.minX);
        EXPECT_EQ(fitted.minY, plain.minY);
    }
}

TEST_F(TextFit, A3DTextLargerThanItsBoxComesOutInsideItAndAFittingOneKeepsItsSize) {
    for (const FitCase& c : kTooLarge) {
        SCOPED_TRACE(c.name);
        const Ink plain = drawMesh(c.text, c.width, c.height, c.fontSize, false);
        const Ink fitted = drawMesh(c.text, c.width, c.height, c.fontSize, true);
        ASSERT_TRUE(fitted.any());
        const int boxW = static_cast<int>(c.width * 100), boxH = static_cast<int>(c.height * 100);
        EXPECT_GT(plain.width(), boxW); // 3D texts do not wrap: every case is too wide
        EXPECT_LE(fitted.width(), boxW + 1);
        EXPECT_LE(fitted.height(), boxH + 1);
        EXPECT_GE(fitted.minX, 200 - boxW / 2 - 1);
        EXPECT_LE(fitted.maxX, 200 + boxW / 2 + 1);
        EXPECT_GE(fitted.width() * 10, boxW * 6);
    }
    for (const FitCase& c : kFitting) {
        SCOPED_TRACE(c.name);
        const Ink plain = drawMesh(c.text, c.width, c.height, c.fontSize, false);
        const Ink fitted = drawMesh(c.text, c.width, c.height, c.fontSize, true);
        EXPECT_EQ(fitted.width(), plain.width());
        EXPECT_EQ(fitted.height(), plain.height());
        EXPECT_EQ(fitted.minX, plain.minX);
    }
}

TEST(TextFitRasterizer, LineHeightNeverAboveTheSetOne) {
    platform::TextRasterizer text(sharedFonts());
    struct Case {
        const char* text;
        int lineHeight, wrap, boxW, boxH;
        bool shrinks;
    };
    const Case cases[] = {
        {"Yes", 40, 300, 300, 100, false},
        {"Privacy policy", 40, 100, 100, 40, true},
        {"Privacy policy", 40, 0, 60, 200, true},
        {"a b c d e f g h", 30, 60, 60, 30, true},
        {"x", 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::TextStyle style;
        style.lineHeight = c.lineHeight;
        style.wrapWidth = c.wrap;
        const int fitted = text.fitLineHeight(c.text, style, c.boxW, c.boxH);
        EXPECT_LE(fitted, c.lineHeight);
        EXPECT_GE(fitted, 1);
        if (c.shrinks) {
            EXPECT_LT(fitted, c.lineHeight);
            style.lineHeight = fitted;
            const auto size = text.blockSize(c.text, style);
            EXPECT_LE(size.width, c.boxW);
            EXPECT_LE(size.height, c.boxH);
            // One pixel more would not fit.
            style.lineHeight = fitted + 1;
            const auto bigger = text.blockSize(c.text, style);
            EXPECT_TRUE(bigger.width > c.boxW || bigger.height > c.boxH);
        } else {
            EXPECT_EQ(fitted, c.lineHeight);
        }
    }
}

} // namespace
} // namespace rendertest
