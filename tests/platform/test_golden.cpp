// Golden pictures: small scenes built in code, drawn headless at 64 x 96, compared with the PNGs
// in tests/platform/golden/.
//
// Tolerance: every channel of every pixel within 3 of the stored picture. Scenes with text may
// in addition have up to 1 % of their pixels differ by more (glyph edges move a little between
// FreeType and HarfBuzz releases); the rest of such a picture is held to the same 3.
//
// To write the pictures again after an intended change of the drawing, run the tests with
// DRESSUP_UPDATE_GOLDEN=1 in the environment, look at the new PNGs, and commit them:
//   DRESSUP_UPDATE_GOLDEN=1 ./build/tests/platform_tests --gtest_filter='Golden*'

#include "engine/Canvas.h"
#include "engine/ParticleSystem.h"
#include "engine/TextMesh.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"
#include "platform/ImageCodecs.h"
#include "render_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace rendertest {
namespace {

namespace fs = std::filesystem;

constexpr int kChannelTolerance = 3;
// Of the 64 x 96 = 6144 pixels this allows 61, as the product 61.44 is cut to a whole number.
constexpr double kTextOutlierShare = 0.01;

fs::path goldenPath(const std::string& name) {
    return fs::path(DRESSUP_SOURCE_DIR) / "tests" / "platform" / "golden" / (name + ".png");
}

// A horizontal gradient from one colour to another, with an alpha channel.
engine::Image gradient(int w, int h, Px from, Px to) {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column exactly the second colour; a picture one
            // pixel wide would divide by zero, so it takes the first colour.
            const float t = w > 1 ? static_cast<float>(x) / (w - 1) : 0;
            std::uint8_t* p = img.at(x, y);
            // The cast drops the fraction. In the 40-wide ramp below, column 10 has t = 10/39, so
            // green falling from 255 to 0 is 189.6 and is stored as 189.
            p[0] = static_cast<std::uint8_t>(from.r + (to.r - from.r) * t);
            p[1] = static_cast<std::uint8_t>(from.g + (to.g - from.g) * t);
            p[2] = static_cast<std::uint8_t>(from.b + (to.b - from.b) * t);
            p[3] = static_cast<std::uint8_t>(from.a + (to.a - from.a) * t);
        }
    }
    return img;
}

// Each test calls makeRuntime first, builds its scene, and calls compare once at the end.
class Golden : public RenderTest {
protected:
    // Draws the scene as it stands, then either stores the frame or checks it against the stored
    // one. The ASSERT and GTEST_SKIP macros return from this function only, not from the test that
    // called it, so nothing that relies on the result should follow the call.
    void compare(const std::string& name, bool hasText) {
        const engine::Image& frame = draw();
        platform::ImageCodecs codecs;
        const fs::path file = goldenPath(name);
        // Only the presence of the variable counts; setting it to 0 also rewrites the pictures.
        if (std::getenv("DRESSUP_UPDATE_GOLDEN")) {
            fs::create_directories(file.parent_path());
            const auto png = codecs.encodePng(frame, engine::PngEffort::Default);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the skip below returns.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()),
                       static_cast<std::streamsize>(png.size()));
            // Skipped rather than passed, so a run that wrote pictures cannot be mistaken for one
            // that compared them.
            GTEST_SKIP() << "wrote " << file;
        }
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << "no golden picture " << file
                        << " (run with DRESSUP_UPDATE_GOLDEN=1 to write it)";
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        const engine::Image golden = codecs.decode(bytes, file.string());
        // Both sizes must match before the loop, which indexes the stored picture by the size of
        // the new frame.
        ASSERT_EQ(golden.width, frame.width);
        ASSERT_EQ(golden.height, frame.height);
        int outliers = 0, worst = 0;
        for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
            int d = 0;
            for (int c = 0; c < 4; ++c) {
                // A pixel is judged by its worst channel and counted once. Differences of 2, 4, 0
                // and 1 give d = 4, one outlier; a difference of exactly 3 is still accepted.
                d = std::max(d, std::abs(frame.rgba[i + c] - golden.rgba[i + c]));
            }
            worst = std::max(worst, d);
            outliers += d > kChannelTolerance;
        }
        const int pixels = frame.width * frame.height;
        // Without text not a single pixel may be over the tolerance. The worst difference is kept
        // only for the failure message.
        const int allowed = hasText ? static_cast<int>(pixels * kTextOutlierShare) : 0;
        EXPECT_LE(outliers, allowed) << name << ": " << outliers << " pixels differ by more than "
                                     << kChannelTolerance << " (worst " << worst << ")";
    }
};

TEST_F(Golden, SpritesByLayerOrderAndDepth) {
    makeRuntime(64, 96);
    // Layers are listed from back to front. The layer decides first, then the sorting order within
    // it, then the depth.
    scene().setSortingLayers({"Pozadina", "Default", "Likovi"});
    // Background on the first layer although it comes last in the tree.
    auto& a = sprite("Red", {230, 40, 40, 255}, 30, 30, -8, 10);
    // The last layer puts red above the others, although it is created first and is given no
    // sorting order.
    a.sortingLayerName = "Likovi";
    // An alpha of 160 lets blue show through where the two overlap, so the picture reveals which
    // one is on top.
    auto& b = sprite("Green", {40, 200, 60, 160}, 30, 30, 4, 2);
    b.sortingOrder = 2;
    auto& c = sprite("Blue", {40, 60, 230, 255}, 30, 30, 10, 14, 1.0f);
    c.sortingOrder = 2; // same order as green but farther: under it
    auto& o = scene().createObject("Ramp");
    o.setLocalPosition({0, -0.25f, 0});
    o.setLocalEulerAngles({0, 0, 30});
    auto& ramp = o.addComponent<engine::SpriteRenderer>();
    ramp.sprite = engine::Sprite::create(
        std::make_shared<engine::Texture>(gradient(40, 12, {255, 255, 0, 255}, {255, 0, 255, 64})));
    // A gradient makes the mirroring visible: the opaque yellow end, first in the texture, moves
    // to the other side. The ramp also covers rotation and alpha that varies within one sprite.
    ramp.flipX = true;
    ramp.sortingOrder = 5;
    auto& bg = sprite("Background", {250, 240, 220, 255}, 64, 96, 0, 0);
    bg.sortingLayerName = "Pozadina";
    compare("sprites_layers", false);
}

TEST_F(Golden, InterfaceImageHalfFilled) {
    makeRuntime(64, 96);
    auto& canvasObject = scene().createObject("Canvas");
    canvasObject.addComponent<engine::Canvas>();
    // Makes one bar under the canvas. All bars share the gradient and the fill amount of 0.5, so
    // they differ only in position, method and origin.
    auto bar = [&](const char* name, float y, engine::FillMethod method, int origin) {
        auto& o = scene().createObject(name, &canvasObject);
        o.setLocalPosition({0, y, 0});
        o.addComponent<engine::UIRect>().setSize({0.5f, 0.16f});
        auto& img = o.addComponent<engine::UIImage>();
        // A gradient rather than a flat colour shows which half of the sprite remains, and whether
        // it was cut off or squeezed.
        img.sprite = engine::Sprite::create(std::make_shared<engine::Texture>(
            gradient(50, 16, {255, 80, 0, 255}, {0, 80, 255, 255})));
        img.fillMethod = method;
        img.fillOrigin = origin;
        img.fillAmount = 0.5f;
    };
    bar("FromLeft", 0.3f, engine::FillMethod::Horizontal, 0);
    bar("FromRight", 0.1f, engine::FillMethod::Horizontal, 1);
    // Keeps the fill amount of 0.5 but has no fill method, so the picture records what the amount
    // does in that case.
    bar("Full", -0.1f, engine::FillMethod::None, 0);
    auto& tall = scene().createObject("Up", &canvasObject);
    tall.setLocalPosition({0, -0.32f, 0});
    tall.addComponent<engine::UIRect>().setSize({0.16f, 0.2f});
    // No sprite is set here, so this covers a plain coloured box as well as the vertical fill.
    auto& up = tall.addComponent<engine::UIImage>();
    up.color = {0.2f, 0.8f, 0.3f, 1};
    up.fillMethod = engine::FillMethod::Vertical;
    up.fillAmount = 0.5f;
    compare("ui_fill", false);
}

TEST_F(Golden, TextMeshAndInterfaceText) {
    makeRuntime(64, 96, /*withText=*/true);
    auto& o = scene().createObject("Title");
    o.setLocalPosition({0, 0.25f, 0});
    // This text stands in the scene by itself, while the label below needs a canvas and a
    // rectangle; one picture covers both ways of drawing text.
    auto& t = o.addComponent<engine::TextMesh>();
    t.text = "Ab";
    t.characterSize = 0.2f;
    t.fontSize = 10;
    t.anchor = engine::TextAnchor::MiddleCenter;
    t.color = {1, 0.9f, 0.2f, 1};
    auto& canvasObject = scene().createObject("Canvas");
    canvasObject.addComponent<engine::Canvas>();
    auto& label = scene().createObject("Label", &canvasObject);
    label.setLocalPosition({0, -0.2f, 0});
    label.addComponent<engine::UIRect>().setSize({0.6f, 0.3f});
    auto& ut = label.addComponent<engine::UIText>();
    ut.text = "OK";
    ut.fontSize = 0.14f;
    ut.color = {1, 1, 1, 1};
    ut.alignment = engine::TextAnchor::MiddleCenter;
    // Passing true grants the 61-pixel allowance for glyph edges.
    compare("texts", true);
}

// No outliers are allowed here, so the particles must land in the same places on every run. Any
// change to how their positions or directions are chosen calls for a new picture.
TEST_F(Golden, ParticleSparkles) {
    makeRuntime(64, 96);
    auto& o = scene().createObject("Sparkles");
    auto& p = o.addComponent<engine::ParticleSystem>();
    p.startSize = 0.2f;
    p.endSize = 0.2f;
    p.startSpeed = 0.3f;
    // Ten times the simulated half second, so no particle reaches the end of its life before the
    // picture is taken.
    p.startLifetime = 5;
    p.burst = 6;
    // With no steady emission, the particles come from the burst of 6 alone.
    p.emissionRate = 0;
    p.shapeRadius = 0.2f;
    p.startColor = {1, 0.9f, 0.5f, 1};
    p.endColor = {1, 1, 1, 1};
    p.play();
    // Moves the particles ahead by a fixed step, so the result does not depend on the clock.
    p.simulate(0.5f);
    // Stops before compare, so an update run cannot store a picture without particles.
    ASSERT_GT(p.particleCount(), 0u);
    compare("sparkles", false);
}

} // namespace
} // namespace rendertest
