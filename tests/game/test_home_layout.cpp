// Where the home scene's dialogs, panel and effects come out on the real scene, at the screen
// sizes the game is played on: the more-games panel beside the right-hand buttons, dialog
// buttons inside their frames, settings captions inside their rows, the attention sparkles under
// every dialog, and interface texts that shrink to fit their rectangles.

#include "engine/Animator.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"
#include "home_fixture.h"
#include "moregames/MGSlider.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using hometest::HomeGame;

struct Box {
    float xMin = std::numeric_limits<float>::max(), xMax = std::numeric_limits<float>::lowest();
    float yMin = std::numeric_limits<float>::max(), yMax = std::numeric_limits<float>::lowest();
    void add(engine::Vec3 p) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    bool empty() const { return xMin > xMax; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.xMin << ", " << b.xMax << "] x [" << b.yMin << ", " << b.yMax << "]";
}

struct Size {
    int width, height;
};

const Size kSizes[] = {{720, 1280}, {1080, 2340}, {1080, 1920}, {768, 1024}, {600, 1300}};

const char* const kRightHand[] = {"Canvas/Buttons/btnSettings", "Canvas/Buttons/btnSoundSettings",
                                  "Canvas/Buttons/btnShare", "Canvas/Buttons/btnRateMain",
                                  "Canvas/Buttons/btnMoreGames"};

class HomeLayout : public ::testing::Test {
protected:
    void SetUp() override { HOME_SCENE_OR_SKIP(); }

    HomeGame& open(Size size) {
        auto options = hometest::homeOptions();
        options.width = size.width;
        options.height = size.height;
        game_ = std::make_unique<HomeGame>(options);
        game_->load("ScenaMain");
        game_->frames(3);
        return *game_;
    }
    HomeGame& g() { return *game_; }

    Box rectOf(const std::string& path) {
        Box b;
        for (const engine::Vec3& p : g().component<engine::UIRect>(path).worldCorners())
            b.add(p);
        return b;
    }
    // Where the object's drawables (sprites, images, particles) lie this frame, in the world.
    Box drawnBoxOf(const std::string& path) {
        const engine::GameObject* object = &g().object(path);
        Box b;
        for (const engine::Drawable& d : engine::collectDrawables(g().rt()))
            if (d.object == object)
                for (const engine::DrawQuad& q : d.quads)
                    for (const engine::Vec3& p : q.corners)
                        b.add(p);
        return b;
    }
    // The half width and half height of the view in world units.
    engine::Vec2 halfView(Size size) const {
        return {14.0f * static_cast<float>(size.width) / static_cast<float>(size.height), 14.0f};
    }

private:
    std::unique_ptr<HomeGame> game_;
};

TEST_F(HomeLayout, TheMoreGamesPanelClearsTheRightHandButtonsAndStaysInView) {
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        open(size);
        g().object("MoreGames").setActive(true);
        g().frame();
        const Box panel = drawnBoxOf("MoreGames/Prozor");
        ASSERT_FALSE(panel.empty());
        // The panel sets the camera's size by the aspect while it is open.
        const float cameraSize = engine::Camera::main(g().rt())->orthographicSize;
        const engine::Vec2 half{cameraSize * static_cast<float>(size.width) /
                                    static_cast<float>(size.height),
                                cameraSize};
        EXPECT_GT(panel.xMin, -half.x + 0.05f) << panel;
        EXPECT_LT(panel.xMax, half.x - 0.05f) << panel;
        EXPECT_GT(panel.yMin, -half.y + 0.4f) << panel;
        EXPECT_LT(panel.yMax, half.y - 0.4f) << panel;
        // The panel with its close button, which sits on the title bar.
        Box all = panel;
        const Box close = drawnBoxOf("MoreGames/btnCloseMoreGames");
        ASSERT_FALSE(close.empty());
        all.add({close.xMin, close.yMin, 0});
        all.add({close.xMax, close.yMax, 0});
        EXPECT_LT(all.yMax, half.y - 0.4f) << all;
        // The right-hand buttons lie under the panel's dark layer and take no tap.
        for (const char* button : kRightHand) {
            SCOPED_TRACE(button);
            const Box b = rectOf(button);
            const engine::Vec2 centre =
                g().screenPointOfWorld({(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 0});
            const std::string name(button);
            EXPECT_NE(engine::Physics::raycastName(g().rt(), centre, 30),
                      name.substr(name.rfind('/') + 1));
        }
        // Its banners lie on the panel.
        for (const char* part : {"MoreGames/test1", "MoreGames/test2", "MoreGames/test3"}) {
            SCOPED_TRACE(part);
            const Box b = drawnBoxOf(part);
            ASSERT_FALSE(b.empty());
            EXPECT_GE(b.xMin, panel.xMin);
            EXPECT_LE(b.xMax, panel.xMax);
            EXPECT_GE(b.yMin, panel.yMin);
            EXPECT_LE(b.yMax, panel.yMax);
        }
        // The dark layer covers the whole view.
        const Box dark = drawnBoxOf("MoreGames/Zatamni");
        EXPECT_LE(dark.xMin, -half.x);
        EXPECT_GE(dark.xMax, half.x);
        EXPECT_LE(dark.yMin, -half.y);
        EXPECT_GE(dark.yMax, half.y);
    }
}

TEST_F(HomeLayout, DialogButtonsStayInsideTheDialogsBorder) {
    struct Case {
        const char* dialog;
        std::vector<const char*> buttons;
    };
    const Case cases[] = {
        {"Canvas/QuitDialog", {"btnDa", "btnNe"}},
        {"Canvas/RateDialog", {"btnOceni", "btnKasnije"}},
        {"Canvas/AboutDialog", {"btnSajt", "btnPrivatnost", "btnDrugeIgre"}},
    };
    open(kSizes[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        g().object(c.dialog).setActive(true);
        g().frame();
        // The dashed inner border lies 0.3 to 0.4 units inside the frame.
        const Box frame = rectOf(std::string(c.dialog) + "/Prozor");
        Box previous;
        for (const char* name : c.buttons) {
            SCOPED_TRACE(name);
            const std::string button = std::string(c.dialog) + "/" + name;
            const Box b = rectOf(button);
            EXPECT_GE(b.xMin, frame.xMin + 0.4f) << b << " in " << frame;
            EXPECT_LE(b.xMax, frame.xMax - 0.4f) << b << " in " << frame;
            EXPECT_GE(b.yMin, frame.yMin + 0.4f) << b << " in " << frame;
            // Side by side or one above the other, never overlapping.
            if (!previous.empty()) {
                EXPECT_TRUE(b.xMin >= previous.xMax || b.yMax <= previous.yMin)
                    << b << " and " << previous;
            }
            previous = b;
            // The label starts after the glyph (the left 1.2 units of the button's own size,
            // scaled with it) and ends inside the button.
            const Box label = rectOf(button + "/Label");
            const float scale = g().object(button).localScale().x;
            EXPECT_GE(label.xMin, b.xMin + 1.15f * scale) << label << " on " << b;
            EXPECT_LE(label.xMax, b.xMax - 0.3f * scale) << label << " on " << b;
        }
        g().object(c.dialog).setActive(false);
    }
}

TEST_F(HomeLayout, SettingsCaptionsKeepAMarginInsideTheirRows) {
    open(kSizes[0]);
    g().object("Canvas/SettingsDialog").setActive(true);
    g().frame();
    // The rows of the dialog's picture run from x -3.7 to 3.7; the switches and the track begin
    // at x 1.5 and 1.8.
    for (const char* caption : {"Muzika", "Zvuk", "Jacina"}) {
        SCOPED_TRACE(caption);
        const Box b = rectOf(std::string("Canvas/SettingsDialog/") + caption);
        EXPECT_GE(b.xMin, -3.7f + 0.3f) << b;
        EXPECT_LE(b.xMax, 1.5f - 0.1f) << b;
    }
    // The volume control takes a finger over the whole row height and past both ends of the
    // track, which runs from x 1.8 to 2.8.
    const Box control = rectOf("Canvas/SettingsDialog/Staza");
    EXPECT_LE(control.xMin, 1.8f - 0.3f) << control;
    EXPECT_GE(control.xMax, 2.8f + 0.3f) << control;
    EXPECT_GE(control.yMax - control.yMin, 1.0f) << control;
}

TEST_F(HomeLayout, TheAttentionSparklesDrawUnderEveryDialog) {
    open(kSizes[0]);
    auto& particles = g().component<engine::ParticleSystem>("Canvas/Buttons/btnMoreGames");
    particles.play();
    g().frames(30);
    for (const char* dialog : {"Canvas/QuitDialog", "Canvas/AboutDialog", "Canvas/RateDialog",
                               "Canvas/SettingsDialog", "MoreGames"}) {
        SCOPED_TRACE(dialog);
        g().object(dialog).setActive(true);
        g().frame();
        const auto drawables = engine::collectDrawables(g().rt());
        const engine::GameObject* sparkles = &g().object("Canvas/Buttons/btnMoreGames");
        const engine::GameObject* dark = &g().object(std::string(dialog) + "/Zatamni");
        auto indexOf = [&](const engine::GameObject* o) {
            const auto it = std::find_if(drawables.begin(), drawables.end(),
                                         [&](const engine::Drawable& d) { return d.object == o; });
            return it == drawables.end() ? -1 : static_cast<int>(it - drawables.begin());
        };
        const int s = indexOf(sparkles), d = indexOf(dark);
        ASSERT_GE(s, 0) << "the sparkles are drawn";
        ASSERT_GE(d, 0) << "the dark layer is drawn";
        EXPECT_LT(s, d);
        g().object(dialog).setActive(false);
    }
}

TEST_F(HomeLayout, EveryCaptionAndDialogTextShrinksToFit) {
    open(kSizes[0]);
    for (const char* root : {"Canvas", "Characters"}) {
        for (auto* text :
             g().object(root).getComponentsInChildren<engine::UIText>(/*includeInactive=*/true)) {
            SCOPED_TRACE(text->gameObject().name());
            EXPECT_TRUE(text->shrinkToFit);
        }
    }
}

TEST_F(HomeLayout, SettingsCaptionsStartOnTheReadingSideOfTheirRows) {
    struct Case {
        const char* language;
        engine::TextAnchor rows;
    };
    const Case cases[] = {{"local_en", engine::TextAnchor::MiddleLeft},
                          {"local_de", engine::TextAnchor::MiddleLeft},
                          {"local_ar", engine::TextAnchor::MiddleRight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        HomeGame home(hometest::homeOptions({{"jezik", std::string(c.language)}}));
        home.load("ScenaMain");
        home.frame();
        for (const char* caption : {"Muzika", "Zvuk", "Jacina"})
            EXPECT_EQ(
                home.component<engine::UIText>(std::string("Canvas/SettingsDialog/") + caption)
                    .alignment,
                c.rows)
                << caption;
        // Centred texts stay centred.
        EXPECT_EQ(home.component<engine::UIText>("Canvas/SettingsDialog/Naslov").alignment,
                  engine::TextAnchor::MiddleCenter);
        EXPECT_EQ(home.component<engine::UIText>("Canvas/QuitDialog/btnDa/Label").alignment,
                  engine::TextAnchor::MiddleCenter);
    }
}

} // namespace

namespace {

// Touch targets: 48 dp (density-independent pixels, 160 a inch) on the phones and the tablet the
// game is played on, from the screen's pixels and its density.
struct Device {
    int width, height;
    float dpi;
};
const Device kDevices[] = {
    {720, 1280, 320}, {1080, 1920, 480}, {1080, 2340, 420}, {1536, 2048, 320}};

// Each object's hit area 48 dp or more both ways, and none over another; dp from the camera's
// size, the screen's height and its density.
void expectFingerSized(HomeGame& g, const Device d, const std::vector<std::string>& paths) {
    const float dpPerUnit =
        (static_cast<float>(d.height) / (2 * engine::Camera::main(g.rt())->orthographicSize)) *
        160.0f / d.dpi;
    std::vector<std::pair<std::string, Box>> targets;
    for (const std::string& path : paths) {
        engine::GameObject& o = g.object(path);
        auto* c = o.getComponent<engine::BoxCollider>();
        ASSERT_NE(c, nullptr) << path;
        const engine::Vec3 s = o.lossyScale(), w = c->worldCenter();
        const float hx = c->size.x * std::abs(s.x) / 2, hy = c->size.y * std::abs(s.y) / 2;
        Box b;
        b.add({w.x - hx, w.y - hy, 0});
        b.add({w.x + hx, w.y + hy, 0});
        EXPECT_GE((b.xMax - b.xMin) * dpPerUnit, 48.0f) << path;
        EXPECT_GE((b.yMax - b.yMin) * dpPerUnit, 48.0f) << path;
        targets.emplace_back(path, b);
    }
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = i + 1; j < targets.size(); ++j) {
            const Box& a = targets[i].second;
            const Box& b = targets[j].second;
            const bool overlap = a.xMin < b.xMax - 1e-3f && b.xMin < a.xMax - 1e-3f &&
                                 a.yMin < b.yMax - 1e-3f && b.yMin < a.yMax - 1e-3f;
            EXPECT_FALSE(overlap) << targets[i].first << " / " << targets[j].first;
        }
}

HomeGame started(const Device d) {
    auto options = hometest::homeOptions();
    options.width = d.width;
    options.height = d.height;
    options.dpi = d.dpi;
    return HomeGame(options);
}

TEST(HomeTouchTargets, TheRightHandButtonsAndTheirSlideOutsAreFingerSizedAndApart) {
    HOME_SCENE_OR_SKIP();
    for (const Device d : kDevices) {
        SCOPED_TRACE(std::to_string(d.width) + "x" + std::to_string(d.height));
        HomeGame g = started(d);
        g.load("ScenaMain");
        g.frames(3);
        // the slide-out buttons out
        for (const char* b : {"btnMusic", "btnSound", "btnAbout"})
            g.component<engine::Animator>("Canvas/Buttons/DugmiciDesno/" + std::string(b))
                .setTrigger("trigger");
        g.seconds(0.5);
        expectFingerSized(g, d,
                          {"Canvas/Buttons/btnSettings", "Canvas/Buttons/btnSoundSettings",
                           "Canvas/Buttons/btnShare", "Canvas/Buttons/btnRateMain",
                           "Canvas/Buttons/btnMoreGames",
                           "Canvas/Buttons/DugmiciDesno/btnMusic/btnMusicON",
                           "Canvas/Buttons/DugmiciDesno/btnSound/btnSoundON",
                           "Canvas/Buttons/DugmiciDesno/btnAbout"});
    }
}

// The dialogs' buttons (interface buttons: their rectangles take the taps), each dialog open on
// its own: the quit and rating dialogs' two buttons, the about dialog's links, its social button
// and its close button, the settings dialog's switches, volume control and close button; and the
// volume track's length.
TEST(HomeTouchTargets, TheDialogsButtonsAreFingerSizedAndApart) {
    HOME_SCENE_OR_SKIP();
    const std::vector<std::pair<std::string, std::vector<std::string>>> dialogs = {
        {"Canvas/QuitDialog", {"btnDa", "btnNe"}},
        {"Canvas/RateDialog", {"btnOceni", "btnKasnije"}},
        {"Canvas/AboutDialog",
         {"btnSajt", "btnPrivatnost", "btnDrugeIgre", "btnDrustvo", "btnZatvori"}},
        {"Canvas/SettingsDialog", {"MuzikaPrekidac", "ZvukPrekidac", "Staza", "btnZatvori"}}};
    for (const Device d : kDevices) {
        SCOPED_TRACE(std::to_string(d.width) + "x" + std::to_string(d.height));
        HomeGame g = started(d);
        g.load("ScenaMain");
        g.frames(3);
        const float dpPerUnit = (static_cast<float>(d.height) / 28.0f) * 160.0f / d.dpi;
        for (const auto& [dialog, buttons] : dialogs) {
            g.object(dialog).setActive(true);
            g.frame();
            std::vector<std::pair<std::string, Box>> targets;
            for (const std::string& b : buttons) {
                const std::string path = dialog + "/" + b;
                Box box;
                for (const engine::Vec3& c : g.component<engine::UIRect>(path).worldCorners())
                    box.add(c);
                EXPECT_GE((box.xMax - box.xMin) * dpPerUnit, 48.0f) << path;
                EXPECT_GE((box.yMax - box.yMin) * dpPerUnit, 48.0f) << path;
                targets.emplace_back(path, box);
            }
            for (std::size_t i = 0; i < targets.size(); ++i)
                for (std::size_t j = i + 1; j < targets.size(); ++j) {
                    const Box& a = targets[i].second;
                    const Box& b = targets[j].second;
                    EXPECT_FALSE(a.xMin < b.xMax - 1e-3f && b.xMin < a.xMax - 1e-3f &&
                                 a.yMin < b.yMax - 1e-3f && b.yMin < a.yMax - 1e-3f)
                        << targets[i].first << " / " << targets[j].first;
                }
            g.object(dialog).setActive(false);
        }
        // The volume track the finger sweeps: well over a finger's width on every device.
        Box track;
        for (const engine::Vec3& c :
             g.component<engine::UIRect>("Canvas/SettingsDialog/StazaSlika").worldCorners())
            track.add(c);
        EXPECT_GE((track.xMax - track.xMin) * dpPerUnit, 64.0f) << "the volume track";
    }
}

// The more-games panel, with the camera's size it sets by the aspect: its two buttons, the slider
// handle at both ends of its track and the three fixed entries.
TEST(HomeTouchTargets, TheMoreGamesPanelsButtonsAreFingerSizedAndApart) {
    HOME_SCENE_OR_SKIP();
    for (const Device d : kDevices) {
        SCOPED_TRACE(std::to_string(d.width) + "x" + std::to_string(d.height));
        HomeGame g = started(d);
        g.load("ScenaMain");
        g.frames(3);
        g.object("MoreGames").setActive(true);
        g.frame();
        const auto* slider = g.object("MoreGames/1").getComponent<game::MGSlider>();
        ASSERT_NE(slider, nullptr);
        for (const float y : {slider->MaxPosY, slider->MinPosY}) {
            SCOPED_TRACE(y);
            engine::GameObject& handle = g.object("MoreGames/1");
            handle.setLocalPosition({handle.localPosition().x, y, handle.localPosition().z});
            expectFingerSized(g, d,
                              {"MoreGames/DugmeBack", "MoreGames/btnCloseMoreGames", "MoreGames/1",
                               "MoreGames/test1", "MoreGames/test2", "MoreGames/test3"});
        }
    }
}

} // namespace
