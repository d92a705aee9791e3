// Every text of every language fits its box at a readable size: the home scene's dialog texts and
// button labels, and the loading screen's title, laid out by the platform's text renderer with
// the real fonts at the screen sizes the game is played on (aspect 0.46 to 0.75). A text that
// shrinks to fit must keep at least 80 % of its own size, so no label turns into fine print.

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"
#include "home_fixture.h"
#include "platform/FontChain.h"
#include "platform/TextRasterizer.h"
#include "ui/LanguageFile.h"
#include "ui/Lokalizacija.h"
#include "ui/LokalizacijaHome.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using hometest::HomeGame;

struct Size {
    int width, height;
};
const Size kSizes[] = {{1080, 2340}, {720, 1280}, {1080, 1920}, {768, 1024}};
constexpr float kViewHeight = 28; // the cameras' orthographic size is 14
constexpr double kReadable = 0.8;

std::vector<std::string> languageCodes() {
    std::vector<std::string> out;
    const auto folder = hometest::builtResources() / "Lokalizacija";
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".xml")
            out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A label: its text object and the file position it shows.
struct Label {
    const engine::UIText* text;
    int position;
};

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hometest::haveBuiltResources())
            GTEST_SKIP() << "the content has not been built";
        fonts_ = std::make_shared<platform::FontChain>(platform::FontChain::discover());
        text_ = std::make_unique<platform::TextRasterizer>(fonts_);
    }

    // Checks every label of `labels` in every language and at every size.
    void check(HomeGame& g, const std::vector<Label>& labels) {
        for (const std::string& code : languageCodes()) {
            const auto file = g.rt().resources().loadText("Lokalizacija/" + code);
            ASSERT_TRUE(file) << code;
            const auto texts = game::jezik::textsByPosition(file->text(), code);
            for (const Label& l : labels) {
                ASSERT_LT(static_cast<std::size_t>(l.position), texts.size()) << code;
                const engine::UIRect* rect = l.text->gameObject().getComponent<engine::UIRect>();
                ASSERT_TRUE(rect);
                const auto c = rect->worldCorners();
                const float w = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
                const float h = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
                const float scale = h / rect->localRect().height;
                for (const Size s : kSizes) {
                    const float ppu = s.height / kViewHeight;
                    platform::TextStyle style;
                    style.lineHeight =
                        static_cast<int>(std::lround(l.text->fontSize * scale * ppu));
                    style.lineSpacing = l.text->lineSpacing;
                    style.wrapWidth = std::max(1, static_cast<int>(std::lround(w * ppu)));
                    const int boxH = std::max(1, static_cast<int>(std::lround(h * ppu)));
                    const std::string& t = texts[static_cast<std::size_t>(l.position)];
                    const int fitted = l.text->shrinkToFit
                                           ? text_->fitLineHeight(t, style, style.wrapWidth, boxH)
                                           : style.lineHeight;
                    const auto block = text_->blockSize(t, [&] {
                        auto fs = style;
                        fs.lineHeight = fitted;
                        return fs;
                    }());
                    SCOPED_TRACE(code + " \"" + t + "\" in " + l.text->gameObject().name() +
                                 " at " + std::to_string(s.width) + "x" + std::to_string(s.height));
                    EXPECT_LE(block.width, style.wrapWidth + 1) << "fits across";
                    EXPECT_LE(block.height, boxH + 1) << "fits down";
                    EXPECT_GE(fitted, kReadable * style.lineHeight) << "readable";
                }
            }
        }
    }

    std::shared_ptr<platform::FontChain> fonts_;
    std::unique_ptr<platform::TextRasterizer> text_;
};

TEST_F(TextFit, TheHomeDialogsFitInEveryLanguage) {
    HomeGame g(hometest::homeOptions());
    g.load("ScenaMain");
    g.frame();
    const auto& l = g.component<game::LokalizacijaHome>("Lokalizacija");
    std::vector<Label> labels = {{l.quitText, 17}, {l.rateText, 28}};
    for (const auto& n : l.Natpisi)
        if (n.text)
            labels.push_back({n.text, n.pozicija});
    ASSERT_GT(labels.size(), 10u);
    check(g, labels);
}

TEST_F(TextFit, TheLoadingTitleFitsInEveryLanguage) {
    HomeGame g(hometest::homeOptions());
    g.load("Loading");
    g.frame();
    std::vector<Label> labels;
    for (const auto& n : g.component<game::Lokalizacija>("Lokalizacija").Natpisi)
        if (n.text)
            labels.push_back({n.text, n.pozicija});
    ASSERT_FALSE(labels.empty());
    check(g, labels);
}

} // namespace
