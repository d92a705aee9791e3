// The loading text's colour cycle (LoadingScript and LoadingPhoto share it).

#include "core/LoadingPhoto.h"
#include "engine/Scene.h"
#include "engine/TextMesh.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

using gametest::Game;

namespace {

TEST(LoadingText, BlendsFromAToBAndBackOverTwoHalves) {
    Game game;
    engine::Scene& scene = game.rt().scenes().createEmptyScene("T");
    auto& text = scene.createObject("Text").addComponent<engine::TextMesh>();
    auto& photo = scene.createObject("Loading").addComponent<game::LoadingPhoto>();
    photo.textLoading = &text.gameObject();
    photo.colorA = engine::Color(0, 0, 0, 1);
    photo.colorB = engine::Color(1, 1, 1, 1);

    struct Step {
        double seconds; // game time run before the check
        float t, reverseT;
        float red; // of the text's colour after that frame
    };
    // Each half lasts 1.2 s; the colour of a frame is taken before that frame's step.
    const Step steps[] = {
        {0.6, 0.5f, 0.0f, 0.5f - 1.0f / 72},
        {0.6, 1.0f, 1.0f / 72, 1.0f}, // t reached 1: the second half starts at B
        {0.6, 1.0f, 0.5f + 1.0f / 72, 0.5f},
        {1.2, 1.0f, 1.0f, 0.0f}, // both halves done: back at A, and it stays there
    };
    for (const Step& s : steps) {
        game.seconds(s.seconds);
        EXPECT_NEAR(photo.t, s.t, 1e-3f);
        EXPECT_NEAR(photo.reverseT, s.reverseT, 1e-3f);
        EXPECT_NEAR(text.color.r, s.red, 0.02f);
        EXPECT_FLOAT_EQ(text.color.a, 1.0f);
    }
}

TEST(LoadingText, AMissingTextOnlyCounts) {
    Game game;
    auto& photo = game.rt()
                      .scenes()
                      .createEmptyScene("T")
                      .createObject("L")
                      .addComponent<game::LoadingPhoto>();
    game.seconds(1.5);
    EXPECT_GE(photo.t, 1.0f);
    EXPECT_GT(photo.reverseT, 0.0f);
}

} // namespace
