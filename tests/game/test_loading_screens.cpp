// The loading screens' texts stand on the dark night sky of the loading picture: on the real
// loading scene and the home loader, at every screen shape the game plays at, no firefly of the
// picture (as the scene scales and places it) lies behind the loading text, the ring or the
// percentage, and the texts are drawn over the picture.

#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "engine/Texture.h"
#include "engine/UIRect.h"
#include "play_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Area {
    float x0, y0, x1, y1; // world units
};

// A firefly's bright core: yellow-green, far greener than blue (the moon, the stars and the
// twinkles are whiter).
bool firefly(const engine::Image& p, int x, int y) {
    const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
    return px[1] > 160 && px[1] - px[2] > 90 && px[0] > 140;
}

// Firefly pixels of the picture drawn by `renderer` that lie behind the world area `a`.
int firefliesBehind(const engine::SpriteRenderer& renderer, const Area& a) {
    const engine::Sprite& sprite = *renderer.sprite;
    const engine::Image& picture = sprite.texture()->image();
    const engine::GameObject& o = renderer.gameObject();
    const engine::Vec3 at = o.position(), scale = o.lossyScale();
    const float perUnit = sprite.pixelsPerUnit();
    // World to picture pixels (the pivot in the middle, rows from the top).
    const auto column = [&](float x) {
        return static_cast<int>((x - at.x) / scale.x * perUnit + picture.width / 2.0f);
    };
    const auto row = [&](float y) {
        return static_cast<int>(picture.height / 2.0f - (y - at.y) / scale.y * perUnit);
    };
    int found = 0;
    for (int y = std::max(0, row(a.y1)); y <= std::min(picture.height - 1, row(a.y0)); ++y)
        for (int x = std::max(0, column(a.x0)); x <= std::min(picture.width - 1, column(a.x1)); ++x)
            found += firefly(picture, x, y);
    return found;
}

Area textBox(playtest::PlayGame& g, const std::string& path) {
    const engine::GameObject& o = g.object(path);
    const auto& text = g.component<engine::TextMesh>(path);
    const engine::Vec3 at = o.position(), s = o.lossyScale();
    const float hw = text.boxWidth * s.x / 2, hh = text.boxHeight * s.y / 2;
    return {at.x - hw, at.y - hh, at.x + hw, at.y + hh};
}

Area rectOf(playtest::PlayGame& g, const std::string& path) {
    const auto corners = g.component<engine::UIRect>(path).worldCorners();
    return {std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y),
            std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y)};
}

// Screens across the aspect rule's steps of the picture's scale (1.47, 1.55, 1.75, 1.95).
const std::pair<int, int> kScreens[] = {
    {1080, 2340}, {720, 1280}, {610, 1000}, {660, 1000}, {768, 1024}};

TEST(LoadingScreens, NoFireflyLiesBehindTheirTextsAtAnyShape) {
    REQUIRE_BUILT_CONTENT();
    struct Scene {
        const char* name;
        std::vector<std::string> texts, rects;
    };
    const Scene scenes[] = {
        {"Loading", {"LoadingText"}, {}},
        {"HomeWork", {}, {"Canvas/LoadingGO/Indicator", "Canvas/LoadingGO/Percent"}},
    };
    std::vector<float> scales;
    for (const auto& [w, h] : kScreens)
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(std::string(scene.name) + " at " + std::to_string(w) + "x" +
                         std::to_string(h));
            playtest::PlayOptions o;
            o.width = w;
            o.height = h;
            playtest::PlayGame g(o);
            g.load(scene.name);
            g.frames(3);
            const auto& picture = g.component<engine::SpriteRenderer>("Background/LOADING");
            ASSERT_TRUE(picture.sprite && picture.sprite->texture());
            scales.push_back(g.object("Background/LOADING").lossyScale().x);
            // The fireflies are there, where no text is (the whole picture seen as a world area).
            EXPECT_GT(firefliesBehind(picture, {-1e4f, -1e4f, 1e4f, 1e4f}), 14 * 60);
            const auto drawn = engine::collectDrawables(g.rt());
            const auto order = [&](const std::string& path) {
                const engine::GameObject* object = &g.object(path);
                return std::find_if(drawn.begin(), drawn.end(),
                                    [&](const engine::Drawable& d) { return d.object == object; }) -
                       drawn.begin();
            };
            std::vector<std::pair<std::string, Area>> areas;
            for (const std::string& t : scene.texts)
                areas.emplace_back(t, textBox(g, t));
            for (const std::string& r : scene.rects)
                areas.emplace_back(r, rectOf(g, r));
            for (const auto& [path, area] : areas) {
                EXPECT_EQ(firefliesBehind(picture, area), 0) << "firefly pixels behind " << path;
                EXPECT_LT(order("Background/LOADING"), order(path)) << path << " drawn over it";
                EXPECT_LT(order(path), static_cast<std::ptrdiff_t>(drawn.size())) << path;
            }
        }
    // Every scale the aspect rule gives the picture was seen.
    for (const float s : {1.47f, 1.55f, 1.75f, 1.95f})
        EXPECT_NE(std::find(scales.begin(), scales.end(), s), scales.end()) << s;
}

} // namespace
