// The buttons that slide out (the home scene's music, sound and about buttons; the play scene's
// music, sound and about buttons and its side panel) never come to lie over another button, on
// every screen shape the game plays at: window and headless sizes go through the platform's rule
// that letterboxes other shapes to an upright one. A tap on a slid-out button must reach it and
// nothing beside it, so no two touch rectangles of the buttons then in view overlap.

#include "engine/BoxCollider.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/SceneWalk.h"
#include "engine/UIRect.h"
#include "home_fixture.h"
#include "platform/Letterbox.h"
#include "play_fixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Target {
    std::string path;
    float x0, y0, x1, y1; // screen pixels, origin at the bottom left
    bool overlaps(const Target& o) const {
        return x0 < o.x1 - 0.5f && o.x0 < x1 - 0.5f && y0 < o.y1 - 0.5f && o.y0 < y1 - 0.5f;
    }
};

// Every touch rectangle in view: the box colliders of active objects (what a tap on the scenes'
// buttons is tested against) and the rectangles of interface buttons, seen through the main
// camera, that reach into the screen. Objects whose path holds one of `leftOut` are not counted.
std::vector<Target> touchTargets(engine::Runtime& rt, const std::vector<std::string>& leftOut) {
    std::vector<Target> out;
    engine::Camera* camera = engine::Camera::main(rt);
    if (!camera)
        return out;
    const float w = static_cast<float>(rt.screen().width);
    const float h = static_cast<float>(rt.screen().height);
    engine::walkLiveObjects(rt, [&](engine::GameObject& o) {
        const std::string path = o.path();
        if (std::any_of(leftOut.begin(), leftOut.end(),
                        [&](const std::string& n) { return path.find(n) != std::string::npos; }))
            return true;
        for (const engine::BoxCollider* c : o.getComponents<engine::BoxCollider>()) {
            if (!c->enabled())
                continue;
            const engine::Vec3 s = o.lossyScale(), wc = c->worldCenter();
            const float hx = c->size.x * std::abs(s.x) / 2, hy = c->size.y * std::abs(s.y) / 2;
            const auto p = camera->worldToScreenPoint({wc.x - hx, wc.y - hy, wc.z});
            const auto q = camera->worldToScreenPoint({wc.x + hx, wc.y + hy, wc.z});
            Target t{path, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                     std::max(p.y, q.y)};
            if (t.x1 > 0 && t.x0 < w && t.y1 > 0 && t.y0 < h)
                out.push_back(t);
        }
        if (o.getComponent<engine::Button>() && o.getComponent<engine::UIRect>()) {
            const auto corners = o.getComponent<engine::UIRect>()->worldCorners();
            const auto p = camera->worldToScreenPoint(corners[0]);
            const auto q = camera->worldToScreenPoint(corners[2]);
            Target t{path, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                     std::max(p.y, q.y)};
            if (t.x1 > 0 && t.x0 < w && t.y1 > 0 && t.y0 < h)
                out.push_back(t);
        }
        return true;
    });
    return out;
}

void expectApart(const std::vector<Target>& targets) {
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = i + 1; j < targets.size(); ++j)
            EXPECT_FALSE(targets[i].overlaps(targets[j]))
                << targets[i].path << " / " << targets[j].path;
}

// Window (or headless) sizes: the shapes of phones and tablets, the ends of the range and
// the shapes the scenes' aspect rules change at, and shapes the game letterboxes.
const platform::GameSize kScreens[] = {
    {400, 1200}, {460, 1000},  {1080, 2340}, {500, 1000}, {720, 1280},
    {600, 1000}, {630, 1000},  {660, 1000},  {700, 1000}, {720, 1000},
    {750, 1000}, {1536, 2048}, {1000, 1000}, {1280, 720}, {1920, 1080},
};

std::string nameOf(platform::GameSize s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// The home scene's carousel (its pages and the swipe area under them) lies behind the buttons
// as their backdrop: a tap on a button never reaches it.
const std::vector<std::string> kHomeBackdrop = {"Characters/"};

TEST(SlideOuts, OnTheHomeSceneTheyClearEveryButtonAtEveryShape) {
    HOME_SCENE_OR_SKIP();
    for (const platform::GameSize window : kScreens) {
        const platform::GameSize played = platform::supportedGameSize(window.width, window.height);
        SCOPED_TRACE(nameOf(window) + " plays at " + nameOf(played));
        auto options = hometest::homeOptions();
        options.width = played.width;
        options.height = played.height;
        hometest::HomeGame g(options);
        g.load("ScenaMain");
        g.seconds(1.5);
        g.tap(g.screenPointOf("Canvas/Buttons/btnSettings"));
        g.seconds(0.8);
        const auto targets = touchTargets(g.rt(), kHomeBackdrop);
        EXPECT_EQ(targets.size(), 8u) << "five buttons and three slid out";
        expectApart(targets);
        // and the slid-out about button takes its tap
        g.tap(g.screenPointOf("Canvas/Buttons/DugmiciDesno/btnAbout"));
        g.frames(2);
        EXPECT_TRUE(g.object("Canvas/AboutDialog").activeInHierarchy());
    }
}

// The play scene's characters take drags and pinches over their whole figure, under the buttons;
// a closed group of slide-outs waits under the settings button (drawn behind it, which takes the
// tap) or off screen.
const std::string kLeftGroup = "MainScena/Buttons/DugmiciDesno/";
const std::string kSidePanel = "MainScena/Buttons/btnDesno/ostliHolder/";

TEST(SlideOuts, OnThePlaySceneTheyClearEveryButtonAtEveryShape) {
    REQUIRE_BUILT_CONTENT();
    struct Opening {
        bool left, right;
    };
    for (const platform::GameSize window : kScreens) {
        const platform::GameSize played = platform::supportedGameSize(window.width, window.height);
        for (const Opening opened :
             {Opening{true, false}, Opening{false, true}, Opening{true, true}}) {
            SCOPED_TRACE(nameOf(window) + " plays at " + nameOf(played) +
                         (opened.left ? ", the settings slide-outs" : "") +
                         (opened.right ? ", the side panel" : ""));
            playtest::PlayOptions o;
            o.width = played.width;
            o.height = played.height;
            playtest::PlayGame g(o);
            g.load("ScenaPlay");
            g.seconds(1.5);
            std::vector<std::string> leftOut = {"Scena1", "Scena2", "Scena3", "Scena4"};
            if (opened.left) {
                g.tapObject(kLeftGroup + "btnSettings");
                g.seconds(0.8);
            } else {
                for (const char* b : {"btnMusic/", "btnSound/", "btnAbout"})
                    leftOut.push_back(kLeftGroup + b);
            }
            if (opened.right) {
                g.tapObject("MainScena/Buttons/btnDesno/btnMenu");
                g.seconds(0.8);
            } else {
                leftOut.push_back(kSidePanel);
            }
            const auto targets = touchTargets(g.rt(), leftOut);
            // the eight buttons, those slid out, and the category row's buttons in view
            const auto buttons = std::count_if(targets.begin(), targets.end(), [](const Target& t) {
                return t.path.rfind("MainScena/Buttons/", 0) == 0;
            });
            EXPECT_EQ(buttons, 8 + (opened.left ? 3 : 0) + (opened.right ? 9 : 0));
            EXPECT_GE(targets.size() - static_cast<std::size_t>(buttons), 5u);
            // and the slid-out about button takes its tap
            if (opened.left) {
                g.tapObject(kLeftGroup + "btnAbout");
                g.frames(2);
                EXPECT_TRUE(g.object("AboutDialog").activeInHierarchy());
            }
            expectApart(targets);
        }
    }
}

} // namespace
