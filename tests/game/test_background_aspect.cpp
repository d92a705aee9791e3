// The background aspect rule: strict bounds compared in double precision on a float aspect.

#include "core/BackgroundAspect.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

using gametest::Game;

namespace {

TEST(BackgroundAspect, BoundsAreStrict) {
    constexpr float kScene = 1.23f; // the scale the scene gave it
    struct Case {
        float aspect;
        float home; // expected with the home scale (1.47)
        float play; // expected with the play scale (1.55)
    };
    const Case cases[] = {
        {0.5625f, 1.47f, 1.55f}, // 9:16
        {0.5f, 1.47f, 1.55f},    {0.59999f, 1.47f, 1.55f},
        {0.6f, kScene, kScene}, // 0.6f is a little above 0.6 in double precision
        {0.61f, kScene, kScene}, {0.63f, kScene, kScene}, // 0.63f is a little below 0.63
        {0.6301f, 1.75f, 1.75f}, {0.7f, 1.75f, 1.75f},    // 0.7f is a little below 0.7
        {0.7001f, 1.95f, 1.95f}, {0.75f, 1.95f, 1.95f},
        {1.6f, 1.95f, 1.95f},
    };
    Game game;
    engine::GameObject& bg = game.rt().scenes().createEmptyScene("T").createObject("bg");
    for (const Case& c : cases) {
        for (auto [narrow, expected] : {std::pair{game::kNarrowScaleHome, c.home},
                                        std::pair{game::kNarrowScalePlay, c.play}}) {
            bg.setLocalScale({kScene, kScene, 5});
            const bool set = game::applyBackgroundAspect(bg, c.aspect, narrow);
            EXPECT_EQ(set, expected != kScene) << c.aspect;
            EXPECT_FLOAT_EQ(bg.localScale().x, expected) << c.aspect;
            EXPECT_FLOAT_EQ(bg.localScale().y, expected) << c.aspect;
            EXPECT_FLOAT_EQ(bg.localScale().z, expected == kScene ? 5.0f : 1.0f) << c.aspect;
        }
    }
}

TEST(BackgroundAspect, UsesTheMainCamerasAspect) {
    Game game; // a 720x1280 screen
    engine::Scene& scene = game.rt().scenes().createEmptyScene("T");
    EXPECT_FLOAT_EQ(game::mainCameraAspect(game.rt()), 0.5625f);
    auto& camera = scene.createObject("Main Camera").addComponent<engine::Camera>();
    camera.aspectOverride = 0.75f;
    EXPECT_FLOAT_EQ(game::mainCameraAspect(game.rt()), 0.75f);
    engine::GameObject& bg = scene.createObject("bg");
    bg.setActive(false);
    bg.addComponent<game::BackgroundAspect>();
    bg.setActive(true);
    EXPECT_FLOAT_EQ(bg.localScale().x, 1.95f);
}

} // namespace
