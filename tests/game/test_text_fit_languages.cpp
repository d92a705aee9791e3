// Every text of every language fits its box at a readable size: the home scene's dialog texts and
// button labels, the loading screen's title, and every text of the play scene (its 3D texts,
// button labels and dialog texts, the final screen's and the photo shoots' labels, the
// more-games title), laid out by the platform's text renderer with the real fonts at the screen
// sizes the game is played on (aspect 0.46 to 0.75). A text that shrinks to fit must keep at
// least 80 % of its own size, so no label turns into fine print; a 3D text's box lies in the view.

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/TextAsset.h"
#include "engine/TextMesh.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"
#include "engine/Utf8.h"
#include "home_fixture.h"
#include "moregames/PodesiMoreGamesWWW.h"
#include "platform/FontChain.h"
#include "platform/TextRasterizer.h"
#include "play_fixture.h"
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
// The aspects are about 0.46, 0.56, 0.56 and 0.75. The two equal ones differ in pixels, and so in
// how line heights and boxes round.
const Size kSizes[] = {{1080, 2340}, {720, 1280}, {1080, 1920}, {768, 1024}};
constexpr float kViewHeight = 28; // the cameras' orthographic size is 14
// The smallest share of a text's own line height it may shrink to: at 46 pixels the limit is 36.8,
// so 37 passes and 36 fails.
constexpr double kReadable = 0.8;

std::vector<std::string> languageCodes() {
    std::vector<std::string> out;
    const auto folder = hometest::builtResources() / "Lokalizacija";
    // Lists the folder itself, not its subfolders. It throws if the folder is missing, so call it
    // only after SetUp has found the built content.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".xml")
            out.push_back(e.path().stem().string());
    // The order of a directory listing is not specified; sorting keeps the order of the checks and
    // of their failures the same everywhere.
    std::sort(out.begin(), out.end());
    return out;
}

// Words of a line: its runs between blanks.
int wordsIn(const std::string& line) {
    int words = 0;
    bool inWord = false;
    for (char c : line) {
        const bool blank = c == ' ';
        words += !blank && !inWord;
        inWord = !blank;
    }
    return words;
}

// A wrapped text's lines are balanced: none is wider than the rectangle, and the last one is
// not left with a lone word while the line above holds several ("...share / it!").
void expectBalanced(platform::TextRasterizer& text, const std::string& t,
                    const platform::TextStyle& style) {
    const std::vector<std::string> lines = text.lines(t, style);
    for (const std::string& line : lines)
        EXPECT_LE(text.measure(engine::decodeUtf8(line), style.lineHeight), style.wrapWidth + 1)
            << "\"" << line << "\" fits across";
    if (lines.size() < 2)
        return;
    const std::string& last = lines.back();
    const std::string& above = lines[lines.size() - 2];
    EXPECT_FALSE(wordsIn(last) == 1 && wordsIn(above) > 2)
        << "a lone last word \"" << last << "\" under \"" << above << "\"";
}

// A label: its text object and the file position it shows.
struct Label {
    // Not owned: it points into the loaded scene, so the Game has to outlive the label and keep
    // that scene loaded.
    const engine::UIText* text;
    int position;
};

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test gets to use the font
        // and text members while they are null.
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
                    expectBalanced(*text_, t, [&] {
                        auto fs = style;
                        fs.lineHeight = fitted;
                        return fs;
                    }());
                }
            }
        }
    }

    // A 3D text in its box at a readable size, its box in the view (the camera's size is 14, or
    // the more-games panel's size for the aspect when `inPanel`).
    void checkMesh(const engine::TextMesh& m, const std::string& code, bool inPanel) {
        const engine::GameObject& o = m.gameObject();
        SCOPED_TRACE(code + " \"" + m.text + "\" in " + o.name());
        ASSERT_GT(m.boxWidth, 0) << "a 3D text has a box";
        ASSERT_GT(m.boxHeight, 0) << "a 3D text has a box";
        const engine::Vec3 scale = o.lossyScale(), at = o.position();
        for (const Size s : kSizes) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
            const float aspect = static_cast<float>(s.width) / s.height;
            const float half =
                inPanel ? game::PodesiMoreGamesWWW::cameraSizeFor(aspect) : kViewHeight / 2;
            const float ppu = s.height / (2 * half);
            platform::TextStyle style;
            style.lineHeight =
                static_cast<int>(std::lround(m.lineHeight() * std::abs(scale.y) * ppu));
            style.lineSpacing = m.lineSpacing;
            style.readingOrder = false;
            const int boxW =
                std::max(1, static_cast<int>(std::lround(m.boxWidth * std::abs(scale.x) * ppu)));
            const int boxH =
                std::max(1, static_cast<int>(std::lround(m.boxHeight * std::abs(scale.y) * ppu)));
            const int fitted = text_->fitLineHeight(m.text, style, boxW, boxH);
            auto fs = style;
            fs.lineHeight = fitted;
            const auto block = text_->blockSize(m.text, fs);
            EXPECT_LE(block.width, boxW + 1) << "fits across";
            EXPECT_LE(block.height, boxH + 1) << "fits down";
            EXPECT_GE(fitted, kReadable * style.lineHeight) << "readable";
            // The box in the view.
            const float w = m.boxWidth * std::abs(scale.x), h = m.boxHeight * std::abs(scale.y);
            const float x0 = at.x - engine::anchorX(m.anchor) * w,
                        y1 = at.y + (1 - engine::anchorY(m.anchor)) * h;
            EXPECT_GE(x0, -half * aspect) << "in the view";
            EXPECT_LE(x0 + w, half * aspect) << "in the view";
            EXPECT_GE(y1 - h, -half) << "in the view";
            EXPECT_LE(y1, half) << "in the view";
        }
    }

    // Every text of the scene `g` has loaded, in every language as its localisation components
    // write them: interface texts in their rectangles, 3D texts in their boxes, each box in the
    // view (the camera's size is 14, or the more-games panel's size for the aspect below it).
    template <class Game> void checkScene(Game& g) {
        std::vector<engine::GameObject*> roots = g.rt().scenes().activeScene()->roots();
        std::vector<engine::TextMesh*> meshes;
        std::vector<engine::UIText*> texts;
        std::vector<game::Lokalizacija*> play;
        std::vector<game::LokalizacijaHome*> home;
        for (engine::GameObject* r : roots) {
            for (auto* m : r->getComponentsInChildren<engine::TextMesh>(true))
                meshes.push_back(m);
            for (auto* t : r->getComponentsInChildren<engine::UIText>(true))
                texts.push_back(t);
            for (auto* l : r->getComponentsInChildren<game::Lokalizacija>(true))
                play.push_back(l);
            for (auto* l : r->getComponentsInChildren<game::LokalizacijaHome>(true))
                home.push_back(l);
        }
        ASSERT_FALSE(meshes.empty());
        const auto inPanel = [](const engine::GameObject& o) {
            for (const engine::GameObject* p = &o; p; p = p->parent())
                if (p->name() == "MoreGames")
                    return true;
            return false;
        };
        for (const std::string& code : languageCodes()) {
            g.prefs().setString("jezik", code);
            for (auto* l : play)
                l->Lokalizuj();
            for (auto* l : home)
                l->Lokalizuj();
            for (const engine::TextMesh* m : meshes) {
                if (m->text.empty())
                    continue; // a diagnostic line, shown only while testing the catalogue
                checkMesh(*m, code, inPanel(m->gameObject()));
            }
            for (const engine::UIText* t : texts) {
                if (t->text.empty())
                    continue;
                const engine::UIRect* rect = t->gameObject().getComponent<engine::UIRect>();
                ASSERT_TRUE(rect);
                const auto c = rect->worldCorners();
                const float w = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
                const float h = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
                const float scale = h / rect->localRect().height;
                for (const Size s : kSizes) {
                    const float ppu = s.height / kViewHeight;
                    platform::TextStyle style;
                    style.lineHeight = static_cast<int>(std::lround(t->fontSize * scale * ppu));
                    style.lineSpacing = t->lineSpacing;
                    style.wrapWidth = std::max(1, static_cast<int>(std::lround(w * ppu)));
                    const int boxH = std::max(1, static_cast<int>(std::lround(h * ppu)));
                    const int fitted =
                        t->shrinkToFit ? text_->fitLineHeight(t->text, style, style.wrapWidth, boxH)
                                       : style.lineHeight;
                    auto fs = style;
                    fs.lineHeight = fitted;
                    const auto block = text_->blockSize(t->text, fs);
                    SCOPED_TRACE(code + " \"" + t->text + "\" in " + t->gameObject().name() +
                                 " at " + std::to_string(s.width) + "x" + std::to_string(s.height));
                    EXPECT_LE(block.width, style.wrapWidth + 1) << "fits across";
                    EXPECT_LE(block.height, boxH + 1) << "fits down";
                    EXPECT_GE(fitted, kReadable * style.lineHeight) << "readable";
                    expectBalanced(*text_, t->text, fs);
                }
            }
        }
    }

    // Shared with the rasterizer, which is built on it, and created anew for each test.
    std::shared_ptr<platform::FontChain> fonts_;
    std::unique_ptr<platform::TextRasterizer> text_;
};

TEST_F(TextFit, TheHomeDialogsFitInEveryLanguage) {
    HomeGame g(hometest::homeOptions());
    g.load("ScenaMain");
    g.frame();
    const auto& l = g.component<game::LokalizacijaHome>("Lokalizacija");
    // These two texts are fields of their own and not entries of Natpisi, so their positions are
    // written here and must follow the language files if those are reordered.
    std::vector<Label> labels = {{l.quitText, 17}, {l.rateText, 28}};
    for (const auto& n : l.Natpisi)
        if (n.text)
            labels.push_back({n.text, n.pozicija});
    // Two labels are there from the start, so this asks for at least nine more from Natpisi and
    // catches a scene whose list came out nearly empty.
    ASSERT_GT(labels.size(), 10u);
    check(g, labels);
}

// The title with its outline copies, and the loading text (a 3D text in its box, in the view).
TEST_F(TextFit, TheLoadingScreensTitleAndTextFitInEveryLanguage) {
    HomeGame g(hometest::homeOptions());
    g.load("Loading");
    g.frame();
    std::vector<Label> labels;
    // An entry without a text object is skipped, because check reads through the pointer without
    // testing it.
    for (const auto& n : g.component<game::Lokalizacija>("Lokalizacija").Natpisi)
        if (n.text)
            labels.push_back({n.text, n.pozicija});
    ASSERT_FALSE(labels.empty());
    // check takes the texts from the files by position; checkScene then goes through the
    // components and adds the 3D loading text and its place in the view.
    check(g, labels);
    checkScene(g);
}

TEST_F(TextFit, EveryTextOfThePlaySceneFitsInEveryLanguage) {
    playtest::PlayGame g;
    g.load("ScenaPlay");
    // Runs one frame after the load, so the scene's scripts have had their start before the texts
    // are collected.
    g.frame();
    checkScene(g);
}

// The play scene's notices, in their boxes in every language, as the notices show them: the
// final screen's (a save, a wallpaper, a share and how each ended) and the one that a photo
// could not be saved.
TEST_F(TextFit, ThePlayScenesNoticesFitInEveryLanguage) {
    playtest::PlayGame g;
    g.load("ScenaPlay");
    g.frame();
    struct Notice {
        const char* mesh;
        int first, last; // the positions it shows
    };
    for (const Notice& n : {Notice{"ZadnjiEkran/Obavestenje/Panel/Tekst", 34, 42},
                            Notice{"NemaMesta/Panel/Tekst", 45, 45}}) {
        SCOPED_TRACE(n.mesh);
        auto& mesh = g.component<engine::TextMesh>(n.mesh);
        for (const std::string& code : languageCodes()) {
            const auto texts = game::jezik::textsByPosition(
                g.rt().resources().loadText("Lokalizacija/" + code)->text(), code);
            for (int position = n.first; position <= n.last; ++position) {
                ASSERT_LT(static_cast<std::size_t>(position), texts.size()) << code;
                const std::string& t = texts[static_cast<std::size_t>(position)];
                mesh.text = code == "local_ar" ? game::jezik::visualOrder(t) : t;
                checkMesh(mesh, code, false);
            }
        }
    }
}

// The home scene's 3D texts: the more-games title.
TEST_F(TextFit, TheHomeScenes3DTextsFitInEveryLanguage) {
    HomeGame g(hometest::homeOptions());
    g.load("ScenaMain");
    g.frame();
    checkScene(g);
}

} // namespace
