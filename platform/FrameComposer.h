#pragma once

// Turns what the engine says a frame shows (collectDrawables: sprites, textured quads, 3D texts,
// interface images and texts, particles, in drawing order) into screen quads through the main
// camera; what lies nearer than the camera's near plane or beyond its far plane is not drawn (the
// game hides a panel by moving it behind the camera). Texts are laid out by the TextRasterizer at
// their size on screen (an interface text that shrinks to fit, at the largest size that fits its
// rectangle); particles without a sprite are soft sparkles; pictureless quads and images
// are plain colour.

#include "engine/Drawables.h"
#include "engine/Image.h"
#include "platform/ScreenQuad.h"
#include "platform/TextRasterizer.h"

#include <memory>
#include <vector>

namespace engine {
class Camera;
class Runtime;
} // namespace engine

namespace platform {

class FrameComposer {
public:
    // `text` may be null: texts are then left out.
    explicit FrameComposer(std::shared_ptr<TextRasterizer> text);

    struct Frame {
        Rgba8 background{0, 0, 0, 255};
        std::vector<ScreenQuad> quads;
    };

    // The main camera's view of the running game, for a screen of the runtime's size.
    void compose(engine::Runtime& runtime, Frame& out);
    // The same for drawables already collected, seen through `camera` on a screen of
    // width x height pixels.
    void compose(const std::vector<engine::Drawable>& drawables, const engine::Camera& camera,
                 int width, int height, Frame& out);

    TextRasterizer* text() const { return text_.get(); }
    // The pictures used for plain colour and for sparkles (shared by every quad using them).
    const std::shared_ptr<const engine::Image>& white() const { return white_; }
    const std::shared_ptr<const engine::Image>& sparkle() const { return sparkle_; }

private:
    struct View {
        const engine::Camera* camera = nullptr;
        int width = 0, height = 0;
        float pixelsPerUnit = 1;
        float nearZ = 0, farZ = 0; // world depths the camera sees, nearest and farthest
        engine::Vec2 toScreen(engine::Vec3 world) const;
        bool sees(float z) const { return z >= nearZ && z <= farZ; }
    };

    void addQuads(const engine::Drawable& d, const View& view, std::vector<ScreenQuad>& out);
    void addText(const engine::Drawable& d, const View& view, std::vector<ScreenQuad>& out);
    // Carries a drawable's clip rectangle onto its quads out[first...], in screen pixels.
    static void clipQuads(const engine::Drawable& d, const View& view, std::vector<ScreenQuad>& out,
                          std::size_t first);

    std::shared_ptr<TextRasterizer> text_;
    std::shared_ptr<const engine::Image> white_;
    std::shared_ptr<const engine::Image> sparkle_;
};

} // namespace platform
