// Drawing order of the frame as a player sees it: two overlapping sprites (red "A", blue "B")
// and which one ends up on top, for every rule of the order (sorting layer, order in layer,
// depth, tree order), plus interface elements under a canvas and what is left out.

#include "engine/Canvas.h"
#include "engine/TextMesh.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

constexpr Px kRed{255, 0, 0, 255};
constexpr Px kBlue{0, 0, 255, 255};

// One rule of the order as a contest: A and B have the same size and place, so the colour of the
// middle pixel tells which was drawn last. The fields not under test are equal, or favour the
// loser.
struct OrderCase {
    const char* what;
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    bool bFirstInTree;
    char top; // 'A' or 'B'
};

class RendererOrder : public RenderTest, public ::testing::WithParamInterface<OrderCase> {};
class DrawOrder : public RenderTest {};

TEST_P(RendererOrder, TopSpriteFollowsTheDrawOrder) {
    const OrderCase& c = GetParam();
    // Listed from back to front: a sprite in "Front" covers one in "Default" whatever their
    // orders.
    scene().setSortingLayers({"Back", "Default", "Front"});
    auto make = [&](char which) {
        const bool a = which == 'A';
        auto& r = sprite(a ? "A" : "B", a ? kRed : kBlue, 20, 20, 0, 0, a ? c.zA : c.zB);
        r.sortingLayerName = a ? c.layerA : c.layerB;
        r.sortingOrder = a ? c.orderA : c.orderB;
    };
    // Objects created later come later in the tree, so the order of these calls is itself the tree
    // order under test.
    if (c.bFirstInTree) {
        make('B');
        make('A');
    } else {
        make('A');
        make('B');
    }
    draw();
    EXPECT_EQ(at(48, 64), c.top == 'A' ? kRed : kBlue) << c.what;
}

// Most rows set a stronger rule against a weaker one. In the depth row B comes later in the tree
// and would win on that alone, but its z of 5 is farther from the camera, so A ends on top. Cases
// are named by index because gtest names take no spaces, which the descriptions have.
INSTANTIATE_TEST_SUITE_P(
    Rules, RendererOrder,
    ::testing::Values(
        OrderCase{"same everything: later in the tree on top", "Default", 0, 0, "Default", 0, 0,
                  false, 'B'},
        OrderCase{"same everything, other tree order", "Default", 0, 0, "Default", 0, 0, true, 'A'},
        OrderCase{"higher order wins over tree order", "Default", 0, 0, "Default", 1, 0, true, 'B'},
        OrderCase{"negative order goes below", "Default", -1, 0, "Default", 0, 0, false, 'B'},
        OrderCase{"later layer wins over order", "Front", 0, 0, "Default", 99, 0, false, 'A'},
        OrderCase{"earlier layer loses over order", "Back", 50, 0, "Default", 0, 0, false, 'B'},
        OrderCase{"unknown layer counts as Default", "Nowhere", 1, 0, "Default", 0, 0, false, 'A'},
        OrderCase{"farther (larger z) is drawn first", "Default", 0, 0, "Default", 0, 5, false,
                  'A'},
        OrderCase{"depth does not beat order", "Default", 1, 5, "Default", 0, 0, false, 'A'}),
    [](const auto& param) { return "case" + std::to_string(param.index); });

TEST_F(DrawOrder, LeftOutAreInactiveDisabledAndTransparent) {
    // Created first, so each blue sprite after it would cover it if it were drawn.
    auto& visible = sprite("Visible", kRed, 20, 20, 0, 0);
    (void)visible;
    sprite("Inactive", kBlue, 20, 20, 0, 0).gameObject().setActive(false);
    sprite("Disabled", kBlue, 20, 20, 0, 0).setEnabled(false);
    sprite("Clear", kBlue, 20, 20, 0, 0).color = {1, 1, 1, 0};
    draw();
    EXPECT_EQ(at(48, 64), kRed);
}

TEST_F(DrawOrder, OnlyWhatLiesBetweenTheCameraPlanesIsDrawn) {
    // The camera stands at z = -10, near plane 0.3, far plane 1000.
    sprite("Behind", kBlue, 20, 20, -30, 0, -20); // moved behind the camera: hidden
    // Seen from z = -10 this is 0.2 away, short of the near plane at z = -9.7; "Near" at -9.6 is
    // 0.4 away and passes. At the other end the far plane is z = 990, so 991 is out and 989 is in.
    sprite("TooNear", kBlue, 20, 20, 0, 0, -9.8f);
    sprite("TooFar", kBlue, 20, 20, 30, 0, 991);
    sprite("Near", kRed, 20, 20, 0, 40, -9.6f);
    sprite("Far", kRed, 20, 20, 0, -40, 989);
    draw();
    // The hidden sprites are 20 pixels wide and 30 apart, so they do not overlap and each has a
    // pixel of its own to check. Black is the background.
    EXPECT_EQ(at(48 - 30, 64), (Px{0, 0, 0, 255}));
    EXPECT_EQ(at(48, 64), (Px{0, 0, 0, 255}));
    EXPECT_EQ(at(48 + 30, 64), (Px{0, 0, 0, 255}));
    EXPECT_EQ(at(48, 64 - 40), kRed);
    EXPECT_EQ(at(48, 64 + 40), kRed);
}

TEST_F(DrawOrder, ChildOfInactiveParentIsNotDrawn) {
    auto& parent = scene().createObject("Parent");
    // The child itself stays active; being under an inactive parent is enough to hide it.
    sprite("Child", kBlue, 20, 20, 0, 0, 0, &parent);
    parent.setActive(false);
    draw();
    EXPECT_EQ(at(48, 64), (Px{0, 0, 0, 255})) << "the camera's background shows";
}

TEST_F(DrawOrder, CanvasElementsTakeTheCanvasLayerAndFollowTreeOrder) {
    scene().setSortingLayers({"Default", "dugmici"});
    auto& s = sprite("Sprite", kRed, 20, 20, 0, 0);
    // A high order, to show that it counts for nothing against a later sorting layer.
    s.sortingOrder = 100;
    auto& canvasObject = scene().createObject("Canvas");
    auto& canvas = canvasObject.addComponent<engine::Canvas>();
    canvas.sortingLayerName = "dugmici";
    // The return type must be a reference: plain auto would try to return a copy of the object,
    // and "Front" needs the real "Back" as its parent.
    auto image = [&](const char* name, engine::Color colour, engine::GameObject* parent) -> auto& {
        auto& o = scene().createObject(name, parent);
        o.addComponent<engine::UIRect>().setSize({0.2f, 0.2f});
        o.addComponent<engine::UIImage>().color = colour;
        return o;
    };
    auto& back = image("Back", {0, 0, 1, 1}, &canvasObject);
    image("Front", {0, 1, 0, 1}, &back); // a child is drawn over its parent
    draw();
    // Green proves two things at once: the canvas layer beats the sprite's order of 100, and the
    // child covers its parent.
    EXPECT_EQ(at(48, 64), (Px{0, 255, 0, 255}));
    // The canvas under the sprite's layer: the sprite shows.
    canvas.sortingLayerName = "Default";
    // Now both share a layer and the orders decide: 0 for the canvas against 100 for the sprite.
    canvas.sortingOrder = 0;
    draw();
    EXPECT_EQ(at(48, 64), kRed);
}

TEST_F(DrawOrder, SpritesLandWhereTheCameraSeesThem) {
    // 10 x 10 pixels, centred 20 pixels right of and 30 above the world origin.
    sprite("A", kRed, 10, 10, 20, 30);
    draw();
    // World y points up and image rows count down, hence 64 - 30. The sprite's middle is column 68
    // and it covers columns 63 to 72, so 62 and 73 are the first ones outside.
    EXPECT_EQ(at(48 + 20, 64 - 30), kRed);
    EXPECT_EQ(at(48 + 15, 64 - 30), kRed) << "left edge";
    EXPECT_EQ(at(48 + 14, 64 - 30), (Px{0, 0, 0, 255})) << "just outside the left edge";
    EXPECT_EQ(at(48 + 24, 64 - 34), kRed) << "bottom-right corner";
    EXPECT_EQ(at(48 + 25, 64 - 30), (Px{0, 0, 0, 255})) << "just outside the right edge";
}

TEST_F(DrawOrder, CameraMovesTheView) {
    sprite("A", kRed, 10, 10, 0, 0);
    // The position is set as a whole, so z = -10 is repeated to keep the sprite between the
    // planes. As the camera goes right, the sprite moves left on screen.
    rt().find("Main Camera")->setLocalPosition({0.3f, 0, -10}); // 30 pixels to the right
    draw();
    EXPECT_EQ(at(48 - 30, 64), kRed);
    EXPECT_EQ(at(48, 64), (Px{0, 0, 0, 255}));
}

TEST_F(DrawOrder, HalfTransparentSpriteBlendsOverWhatIsBelow) {
    sprite("Below", kBlue, 20, 20, 0, 0);
    sprite("Above", kRed, 20, 20, 0, 0).color = {1, 1, 1, 0.5f};
    draw();
    // Half of 255 is 127.5 for both colours, so a difference of 1 is allowed for rounding.
    EXPECT_TRUE(near(at(48, 64), Px{128, 0, 127, 255}, 1)) << at(48, 64);
}

TEST_F(DrawOrder, TintMultipliesThePicture) {
    // On a white picture the result is the tint itself: 0.5 x 255 gives 127 or 128 for green.
    sprite("A", Px{255, 255, 255, 255}, 20, 20, 0, 0).color = {1, 0.5f, 0, 1};
    draw();
    EXPECT_TRUE(near(at(48, 64), Px{255, 128, 0, 255}, 1)) << at(48, 64);
}

TEST_F(DrawOrder, TurnedSpriteCoversItsTurnedPlace) {
    // A 40 x 4 bar turned by 90 degrees stands upright.
    sprite("Bar", kRed, 40, 4, 0, 0).gameObject().setLocalEulerAngles({0, 0, 90});
    draw();
    // Upright, the bar reaches 20 pixels up and down but only 2 to each side. Unturned it would be
    // the other way round, and all three checks would fail.
    EXPECT_EQ(at(48, 64 - 15), kRed);
    EXPECT_EQ(at(48, 64 + 15), kRed);
    EXPECT_EQ(at(48 + 15, 64), (Px{0, 0, 0, 255}));
}

TEST_F(DrawOrder, FlippedSpriteIsMirrored) {
    engine::Image img = solid(20, 10, kRed);
    for (int y = 0; y < 10; ++y) {
        for (int x = 10; x < 20; ++x) {
            std::uint8_t* p = img.at(x, y);
            p[0] = 0;
            p[2] = 255; // right half blue
        }
    }
    auto& o = scene().createObject("A");
    auto& r = o.addComponent<engine::SpriteRenderer>();
    // Built by hand because the picture has two colours. The sprite is centred on its object, so
    // its halves meet at column 48.
    r.sprite = engine::Sprite::create(std::make_shared<engine::Texture>(std::move(img)));
    draw();
    EXPECT_EQ(at(48 - 5, 64), kRed);
    EXPECT_EQ(at(48 + 5, 64), kBlue);
    // Mirrored about its middle, the sprite keeps its place and only the colours change sides.
    r.flipX = true;
    draw();
    EXPECT_EQ(at(48 - 5, 64), kBlue);
    EXPECT_EQ(at(48 + 5, 64), kRed);
}

TEST_F(DrawOrder, TextMeshIsDrawnInItsColour) {
    // Must come before anything is created: it replaces the runtime, and with it the scene, by one
    // that can draw text.
    makeRuntime(96, 128, /*withText=*/true);
    auto& o = scene().createObject("Label");
    auto& t = o.addComponent<engine::TextMesh>();
    t.text = "HH";
    t.color = {0, 1, 0, 1};
    t.characterSize = 0.3f;
    t.fontSize = 10; // 0.3 world units a line: 30 pixels
    t.anchor = engine::TextAnchor::MiddleCenter;
    draw();
    int green = 0;
    for (int y = 40; y < 90; ++y) {
        for (int x = 10; x < 86; ++x) {
            const Px p = at(x, y);
            // Counts only nearly pure green, which leaves out the blended edges of the letters, so
            // the total depends less on how the font is smoothed.
            green += p.g > 200 && p.r < 40 && p.b < 40;
        }
    }
    EXPECT_GT(green, 40) << "the letters' strokes";
    EXPECT_EQ(at(2, 2), (Px{0, 0, 0, 255}));
}

} // namespace
} // namespace rendertest
