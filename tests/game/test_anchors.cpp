// Screen-edge anchors and draw order: the banner allowance table, where each anchor puts its
// object on a 720 x 1280 screen seen by a camera of orthographic size 14, and the sorting
// layers the draw-order components set.

#include "engine/Canvas.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "home_fixture.h"
#include "ui/ZalepiDesnoGoreMain.h"
#include "ui/ZalepiGore.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using hometest::HomeGame;
using hometest::HomeOptions;

// One row of the allowance table: height and dpi go in, offset and banner are expected back. Rows
// sit on both sides of a limit, such as 400 and 401, so a strict comparison in place of an
// inclusive one shows.
struct AllowanceCase {
    int height;
    float dpi;
    int offset;
    // The offset times dpi / 160, cut to a whole number, then multiplied by 0.6 in the rows of 300
    // dpi and more.
    float banner;
};

class BannerAllowance : public ::testing::TestWithParam<AllowanceCase> {};

TEST_P(BannerAllowance, FollowsTheScreenHeightAndDensity) {
    const auto a = game::ZalepiGore::allowanceFor(GetParam().height, GetParam().dpi);
    EXPECT_EQ(a.offset, GetParam().offset);
    EXPECT_FLOAT_EQ(a.bannerHeight, GetParam().banner);
}

// 1280 at 320 dpi gives 90 x 2 = 180, then 180 x 0.6 = 108. 720 at 300 dpi gives 93.75, which is
// cut to 93 before the 0.6; cutting last would give 56 instead of 55.8. A density of 0 gives no
// banner but leaves the offset at 90.
INSTANTIATE_TEST_SUITE_P(
    Table, BannerAllowance,
    ::testing::Values(AllowanceCase{400, 160, 32, 32}, AllowanceCase{401, 160, 50, 50},
                      AllowanceCase{720, 160, 50, 50}, AllowanceCase{721, 160, 90, 90},
                      AllowanceCase{720, 240, 50, 75},
                      AllowanceCase{720, 250, 50, 78}, // 78.125 cut
                      AllowanceCase{1280, 320, 90, 108},
                      AllowanceCase{1280, 299, 90, 168}, // 168.19 cut
                      AllowanceCase{720, 300, 50, 93 * 0.6f}, AllowanceCase{1280, 0, 90, 0},
                      AllowanceCase{2340, 480, 90, 270 * 0.6f}));

// orthographicSize is half the view height, so 14 makes the 28 units the expected positions are
// built from.
constexpr const char* kCamera = "  - name: Main Camera\n    position: [0, 0, -10]\n"
                                "    components:\n      - type: Camera\n"
                                "        orthographicSize: 14\n";

// The component type doubles as the object name, which is how the tests find the object again. The
// default position differs on each axis, so an axis that was left alone can be told from one that
// was set.
std::string anchored(const std::string& type, const std::string& position = "[1, 2, 3]") {
    return "  - name: " + type + "\n    position: " + position +
           "\n    components:\n      - type: " + type + "\n";
}

// The default height and dpi give the 108 px banner of the allowance table. objects must hold list
// items indented by two spaces, since it is appended straight under the objects key.
HomeGame anchorScene(const std::string& objects, bool withCamera = true, int height = 1280,
                     float dpi = 320) {
    HomeOptions o;
    o.withHost = false;
    o.height = height;
    o.dpi = dpi;
    o.scenes = {{"S", std::string("objects:\n") + (withCamera ? kCamera : "") + objects}};
    o.resources = {{"x.txt", ""}};
    return HomeGame(o);
}

// type serves as component, object name and test name suffix, so it must be unique in the list and
// hold only letters, digits and underscores.
struct PlacementCase {
    const char* type;
    engine::Vec3 expected;
};

class Anchors : public ::testing::TestWithParam<PlacementCase> {};

// The view is 28 units high and 28 x 0.5625 = 15.75 wide, centred on (0, 0); objects start at
// (1, 2, 3).
TEST_P(Anchors, PutTheirObjectAgainstTheEdge) {
    auto g = anchorScene(anchored(GetParam().type));
    g.load("S");
    g.frame();
    const auto p = g.object(GetParam().type).position();
    EXPECT_NEAR(p.x, GetParam().expected.x, 1e-4);
    EXPECT_NEAR(p.y, GetParam().expected.y, 1e-4);
    EXPECT_NEAR(p.z, GetParam().expected.z, 1e-4);
}

// The Zalepi rows change one axis and keep the other two; the Poravnaj rows place x and y by
// fractions of the view and set z to 0. For PoravnajDesnoDole, x = -7.875 + 11.8125 = 3.9375 and y
// = -14 + 5.6 = -8.4.
INSTANTIATE_TEST_SUITE_P(
    Members, Anchors,
    ::testing::Values(
        // banner 108 px of 1280: y = (1172 / 1280) x 28 - 14 - 1.5
        PlacementCase{"ZalepiGore", {1, 1172.0f / 1280.0f * 28.0f - 15.5f, 3}},
        PlacementCase{"ZalepiDesnoGoreMain", {1, 1172.0f / 1280.0f * 28.0f - 15.5f, 3}},
        PlacementCase{"ZalepiDole", {1, -14, 3}}, PlacementCase{"ZalepiLevo", {-7.875f, 2, 3}},
        PlacementCase{"ZalepiDesno", {7.875f, 2, 3}},
        PlacementCase{"PoravnajDesnoDole", {-7.875f + 0.75f * 15.75f, -14 + 0.2f * 28, 0}},
        PlacementCase{"PoravnajLevoDole", {-7.875f + 0.25f * 15.75f, -14 + 0.2f * 28, 0}},
        PlacementCase{"PoravnajLevoGore", {-7.875f + 0.25f * 15.75f, -14 + 0.8f * 28, 0}}),
    [](const auto& c) { return std::string(c.param.type); });

TEST(Anchors, TheTopAnchorKeepsItsAllowanceInItsFields) {
    auto g = anchorScene(anchored("ZalepiGore"), true, 720, 240);
    g.load("S");
    g.frame();
    const auto& z = g.component<game::ZalepiGore>("ZalepiGore");
    EXPECT_EQ(z.offset, 50);
    EXPECT_FLOAT_EQ(z.bannerHeight, 75);
}

// offset is static and so outlives a game. Height 720 expects 50, which differs from the 90 that
// goes with the 1280 of the placement cases, so a value left over from those would not pass.
TEST(Anchors, TheRightTopAnchorKeepsItsOffsetClassWide) {
    auto g = anchorScene(anchored("ZalepiDesnoGoreMain"), true, 720, 160);
    g.load("S");
    g.frame();
    EXPECT_EQ(game::ZalepiDesnoGoreMain::offset, 50);
    EXPECT_FLOAT_EQ(g.component<game::ZalepiDesnoGoreMain>("ZalepiDesnoGoreMain").bannerHeight, 50);
}

TEST(Anchors, TheRightAnchorRepinsAtEveryShowing) {
    auto g = anchorScene(anchored("ZalepiDesno"));
    g.load("S");
    g.frame();
    auto& o = g.object("ZalepiDesno");
    // No frame runs between setActive(true) and the check, so the pinning has to happen inside the
    // activation itself.
    for (int i = 0; i < 3; ++i) {
        o.setPosition({-3, 2, 3});
        o.setActive(false);
        o.setActive(true);
        EXPECT_NEAR(o.position().x, 7.875f, 1e-4);
    }
}

TEST(Anchors, OnceOnlyMembersKeepTheirPlaceWhenShownAgain) {
    auto g = anchorScene(anchored("ZalepiLevo"));
    g.load("S");
    g.frame();
    auto& o = g.object("ZalepiLevo");
    o.setPosition({-3, 2, 3});
    o.setActive(false);
    o.setActive(true);
    // This frame gives any work put off until the next update its chance to move the object before
    // the check.
    g.frame();
    EXPECT_FLOAT_EQ(o.position().x, -3);
}

TEST(Anchors, WithoutACameraTheObjectStaysAndTheLogSaysWhy) {
    auto g = anchorScene(anchored("ZalepiGore"), false);
    g.load("S");
    g.frame();
    EXPECT_EQ(g.object("ZalepiGore").position(), (engine::Vec3{1, 2, 3}));
    EXPECT_TRUE(g.logHas("no main camera"));
}

// With the parent at y 5 and scale 2, world y -14 means a local y of (-14 - 5) / 2 = -9.5. An
// anchor that wrote -14 as the local position would land at 5 - 28 = -23.
TEST(Anchors, AChildIsPinnedInWorldSpace) {
    auto g = anchorScene("  - name: Parent\n    position: [0, 5, 0]\n    scale: 2\n"
                         "    children:\n"
                         "      - name: Child\n        components:\n"
                         "          - type: ZalepiDole\n");
    g.load("S");
    g.frame();
    EXPECT_NEAR(g.object("Parent/Child").position().y, -14, 1e-4);
}

// ---- Draw order ---------------------------------------------------------------------------------

constexpr const char* kDrawables = "  - name: Sprite\n    components:\n"
                                   "      - type: SpriteRenderer\n"
                                   "  - name: Label\n    components:\n      - type: TextMesh\n"
                                   "  - name: Panel\n    components:\n      - type: Canvas\n";

TEST(DrawOrder, ForcingInFrontSetsTheTextAndButtonLayers) {
    auto g = anchorScene(std::string(kDrawables) +
                         "  - name: A\n    components:\n      - type: ForsirajIspred\n"
                         "        obj: Label\n"
                         "  - name: B\n    components:\n      - type: ForsirajIspred_2\n"
                         "        obj: Sprite\n"
                         "  - name: C\n    components:\n      - type: ForsirajIspred_2\n"
                         "        obj: Panel\n");
    g.load("S");
    g.frame();
    EXPECT_EQ(g.component<engine::TextMesh>("Label").sortingLayerName, "text");
    EXPECT_EQ(g.component<engine::SpriteRenderer>("Sprite").sortingLayerName, "dugmici");
    EXPECT_EQ(g.component<engine::Canvas>("Panel").sortingLayerName, "dugmici");
}

// The layer and order are already expected straight after the load, with no frame run. They are
// then reset by hand, so that the second pair of checks can pass only if showing D applies them
// again.
TEST(DrawOrder, InFrontOfTextActsOnItsTargetAtEveryShowing) {
    auto g = anchorScene(std::string(kDrawables) +
                         "  - name: D\n    components:\n      - type: ispredText\n"
                         "        gameObject: Sprite\n        sortingLayerName: text\n"
                         "        sortingOrder: 7\n");
    g.load("S");
    auto& sprite = g.component<engine::SpriteRenderer>("Sprite");
    EXPECT_EQ(sprite.sortingLayerName, "text");
    EXPECT_EQ(sprite.sortingOrder, 7);
    sprite.sortingLayerName = "Default";
    sprite.sortingOrder = 0;
    g.object("D").setActive(false);
    g.object("D").setActive(true);
    EXPECT_EQ(sprite.sortingLayerName, "text");
    EXPECT_EQ(sprite.sortingOrder, 7);
}

// The component is given no obj. The two frames must pass without an exception, and the label must
// keep its layer.
TEST(DrawOrder, AMissingTargetChangesNothing) {
    auto g = anchorScene(std::string(kDrawables) +
                         "  - name: A\n    components:\n      - type: ForsirajIspred\n");
    g.load("S");
    g.frames(2);
    EXPECT_EQ(g.component<engine::TextMesh>("Label").sortingLayerName, "Default");
}

} // namespace
