// What the renderer is handed: every drawable of the frame in drawing order (layer list, order
// in layer, depth, tree order; interface trees under their canvas), and the world quads of
// sprites, interface images and particles.

#include "engine/Canvas.h"
#include "engine/ClipRect.h"
#include "engine/Drawables.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextMesh.h"
#include "engine/Texture.h"
#include "engine/UIImage.h"
#include "engine/UIRect.h"
#include "engine/UIText.h"
#include "widgets_fixture.h"

using namespace engine;
using namespace widgetstest;

namespace {

// Builds its scene in code instead of loading one, with a single sprite shared by the tests. They
// arrange objects, call collectDrawables and look at the order, quads and clips that come back.
class Drawing : public WidgetTest {
protected:
    void SetUp() override {
        scene_ = &run().scenes().createEmptyScene("Draw");
        // The list runs from back to front: a name further along is drawn later and so lies on
        // top, whatever the order numbers say.
        scene_->setSortingLayers({"Default", "Pozadina", "Likovi", "dugmici", "text"});
        texture_ = std::make_shared<Texture>(200, 100);
        // 200 x 100 pixels at 100 to the unit make a sprite of 2 x 1 units, with its pivot in the
        // middle of the bottom edge.
        sprite_ = Sprite::create(texture_, Vec2{0.5f, 0}, 100, "body");
    }
    GameObject& make(const std::string& name, GameObject* parent = nullptr) {
        return scene_->createObject(name, parent);
    }
    // Adds an object with a renderer at depth z, where a larger z is farther away and is drawn
    // earlier among equals. The renderer is returned so that a test can change it further.
    SpriteRenderer& sprite(const std::string& name, const std::string& layer, int order,
                           float z = 0) {
        GameObject& o = make(name);
        o.setPosition({0, 0, z});
        auto& r = o.addComponent<SpriteRenderer>();
        r.sprite = sprite_;
        r.sortingLayerName = layer;
        r.sortingOrder = order;
        return r;
    }
    // Puts just the direct parent in front, so an icon inside Canvas/Panel reads "Panel/Icon".
    static std::string nameOf(const Drawable& d) {
        const GameObject* o = d.object;
        return o->parent() ? o->parent()->name() + "/" + o->name() : o->name();
    }
    std::vector<std::string> order() {
        std::vector<std::string> out;
        for (const auto& d : collectDrawables(run()))
            out.push_back(nameOf(d));
        return out;
    }

    // Not owned: it points to the scene that SetUp created in the run.
    Scene* scene_ = nullptr;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Sprite> sprite_;
};

TEST_F(Drawing, DrawablesComeInLayerOrderDepthAndTreeOrder) {
    sprite("BackSprite", "Pozadina", 0);
    sprite("Char", "Likovi", 1);
    sprite("CharBehind", "Likovi", 0);
    sprite("FarSame", "Likovi", 1, 5);
    sprite("TwinA", "Likovi", 1);
    sprite("TwinB", "Likovi", 1);
    // A layer missing from the list counts as Default, the rearmost one here, so order 7 does not
    // lift this sprite above the others.
    sprite("Unknown", "Nope", 7);
    // This sprite and the next two must not appear: one has its renderer switched off, one an
    // inactive object and one no sprite.
    sprite("Switched", "Likovi", 1).setEnabled(false);
    sprite("Hidden", "Likovi", 1).gameObject().setActive(false);
    sprite("Empty", "Likovi", 1).sprite = nullptr;
    auto& label = make("Label").addComponent<TextMesh>();
    label.text = "Hello";
    label.sortingLayerName = "text";
    GameObject& canvas = make("Canvas");
    canvas.addComponent<Canvas>().sortingLayerName = "dugmici";
    canvas.setPosition({0, 0, 50}); // a canvas draws at its own depth, whatever its children's
    GameObject& panel = make("Panel", &canvas);
    panel.addComponent<UIRect>();
    panel.addComponent<UIImage>();
    GameObject& icon = make("Icon", &panel);
    // By depth alone the icon would be nearest of all. Inside a canvas the tree order decides, so
    // it still comes after its panel and before the caption.
    icon.setPosition({0, 0, -40});
    icon.addComponent<UIRect>();
    icon.addComponent<UIImage>().sprite = sprite_;
    GameObject& caption = make("Caption", &canvas);
    caption.addComponent<UIRect>();
    caption.addComponent<UIText>().text = "Hi";
    GameObject& clear = make("Clear", &canvas);
    clear.addComponent<UIRect>();
    // A fully transparent image is left out of the list.
    clear.addComponent<UIImage>().color = Color::clear();

    EXPECT_EQ(order(), (std::vector<std::string>{"Unknown", "BackSprite", "CharBehind", "FarSame",
                                                 "Char", "TwinA", "TwinB", "Canvas/Panel",
                                                 "Panel/Icon", "Canvas/Caption", "Label"}));
    // Without a layer list every name counts as "Default": order in layer and depth decide.
    scene_->setSortingLayers({});
    // With one common layer, objects of order 0 are sorted by depth first, and the canvas at z 50
    // lies behind the rest, so its first child leads.
    EXPECT_EQ(order().front(), "Canvas/Panel"); // the canvas is the farthest
}

TEST_F(Drawing, SpritesAreQuadsAroundTheirPivotInWorldSpace) {
    SpriteRenderer& r = sprite("Body", "Likovi", 0);
    r.gameObject().setPosition({1, 2, 0});
    r.gameObject().setLocalScale({2, 2, 1});
    r.color = {1, 0.5f, 0.5f, 1};
    auto d = collectDrawables(run());
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].quads.size(), 1u);
    EXPECT_EQ(d[0].texture, texture_);
    const auto& q = d[0].quads[0];
    // 2 x 1 units with the pivot at the bottom centre, doubled.
    EXPECT_EQ(q.corners[0], (Vec3{-1, 2, 0}));
    EXPECT_EQ(q.corners[2], (Vec3{3, 4, 0}));
    EXPECT_EQ(q.uv, (Rect{0, 0, 1, 1}));
    EXPECT_EQ(q.color, r.color);

    r.flipX = true;
    r.gameObject().setLocalEulerAngles({0, 0, 90});
    // Kept in a variable because f below refers into it.
    const auto flipped = collectDrawables(run());
    const DrawQuad& f = flipped.at(0).quads.at(0);
    // Flipping mirrors the texture and leaves the corners alone: u starts at 1 and runs back by a
    // width of -1.
    EXPECT_EQ(f.uv, (Rect{1, 0, -1, 1}));
    EXPECT_NEAR(f.corners[0].x, 1, 1e-5f); // lower-left of the turned quad: (0, -2) from the pivot
    EXPECT_NEAR(f.corners[0].y, 0, 1e-5f);
}

TEST_F(Drawing, DrawablesBelowAClipCarryItsWorldRectangleAndNestedClipsOverlap) {
    GameObject& window = make("Window");
    window.setPosition({10, 0, 0});
    GameObject& column = make("Column");
    auto& outer = column.addComponent<ClipRect>();
    outer.frame = &window; // stays with the window while the column moves
    outer.rect = {-2, -3, 4, 6};
    GameObject& banner = make("Banner", &column);
    banner.addComponent<SpriteRenderer>().sprite = sprite_;
    GameObject& inner = make("Inner", &banner);
    inner.setLocalScale({2, 2, 1});
    inner.addComponent<ClipRect>().rect = {0, 0, 2, 5}; // world x 0..4, y 7..17
    inner.addComponent<SpriteRenderer>().sprite = sprite_;
    sprite("Outside", "Default", 0);

    // Moved after everything is built: Banner and Inner go up by 7 with the column, while the
    // outer clip stays at x 8..12, y -3..3 because it is framed by the window.
    column.setPosition({0, 7, 0});
    const auto d = collectDrawables(run());
    // Inner is still listed although its clip has no area; an empty clip does not remove a
    // drawable.
    ASSERT_EQ(d.size(), 3u);
    for (const Drawable& x : d) {
        if (x.object->name() == "Outside") {
            EXPECT_FALSE(x.clip);
        } else if (x.object->name() == "Banner") {
            ASSERT_TRUE(x.clip);
            EXPECT_EQ(*x.clip, (Rect{8, -3, 4, 6}));
        } else {
            ASSERT_TRUE(x.clip);
            // The overlap starts at the larger of the two lower bounds, x 8 and y 7, and its
            // negative sizes become 0.
            EXPECT_EQ(*x.clip, (Rect{8, 7, 0, 0})); // apart from the window: nothing shows
        }
    }
    EXPECT_EQ(ClipRect::clipOf(inner), (Rect{8, 7, 0, 0}));
    EXPECT_FALSE(ClipRect::shows(inner, {8, 1}));
    // The point lies exactly on the clip's left edge, x 8, which counts as inside.
    EXPECT_TRUE(ClipRect::shows(banner, {8, 1}));
    // The window lends the clip its frame but is not below it in the tree, so nothing limits it.
    EXPECT_TRUE(ClipRect::shows(window, {100, 100}));
}

TEST_F(Drawing, InterfaceImagesShowTheirFillAndKeepTheirSpritesProportions) {
    GameObject& bar = make("Bar");
    bar.addComponent<UIRect>().size = {400, 100};
    auto& img = bar.addComponent<UIImage>();
    img.sprite = sprite_; // 2:1
    // The bar is centred on its object, x -200..200. A quarter fill is 100 wide, from the left for
    // origin 0 and from the right for origin 1, and the uv shrinks alike so that the picture is
    // cut and not squeezed. Amounts above 1 count as 1, and without a fill method the amount is
    // ignored. Keeping the proportions, the 2:1 sprite is limited by the height of 100 and becomes
    // 200 wide.
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        bool keep;
        Rect local, uv;
    } cases[] = {
        {FillMethod::None, 0, 0.25f, false, {-200, -50, 400, 100}, {0, 0, 1, 1}},
        {FillMethod::Horizontal, 0, 0.25f, false, {-200, -50, 100, 100}, {0, 0, 0.25f, 1}},
        {FillMethod::Horizontal, 1, 0.25f, false, {100, -50, 100, 100}, {0.75f, 0, 0.25f, 1}},
        {FillMethod::Vertical, 0, 1.5f, false, {-200, -50, 400, 100}, {0, 0, 1, 1}},
        {FillMethod::None, 0, 1, true, {-100, -50, 200, 100}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        // One image serves the whole table, so each case sets all four fields and nothing carries
        // over from the one before.
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.amount;
        img.preserveAspect = c.keep;
        const UIImage::Shape s = img.shape();
        EXPECT_EQ(s.local, c.local) << static_cast<int>(c.method) << " " << c.amount;
        EXPECT_EQ(s.uv, c.uv) << static_cast<int>(c.method) << " " << c.amount;
    }
    img.fillMethod = FillMethod::Horizontal;
    img.fillAmount = 0;
    EXPECT_TRUE(collectDrawables(run()).empty()); // nothing left to draw
}

TEST_F(Drawing, ParticlesAreQuadsOnTheirLayer) {
    GameObject& fx = make("Sparkles");
    fx.setPosition({2, 0, 0});
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.sortingLayerName = "text";
    ps.burst = 5;
    // With no steady emission the burst is the sole source, which makes exactly 5 quads.
    ps.emissionRate = 0;
    // Its order of 100 counts within its own layer; the particles' layer comes later in the list,
    // so they are drawn after it.
    sprite("Char", "Likovi", 100);
    ps.play();
    frames(1);
    auto d = collectDrawables(run());
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(nameOf(d[1]), "Sparkles");
    EXPECT_EQ(d[1].quads.size(), 5u);
    for (const auto& q : d[1].quads) {
        // Corners 0 and 2 are opposite, so their midpoint is the particle's position whatever its
        // size.
        const Vec2 centre = (q.corners[0].xy() + q.corners[2].xy()) / 2;
        // A particle starts within the shape's radius and has had one frame to move, at most
        // startSpeed / 60; the last term allows for rounding.
        EXPECT_LT(Vec2::distance(centre, {2, 0}), ps.shapeRadius + ps.startSpeed / 60 + 1e-3f);
    }
}

} // namespace
