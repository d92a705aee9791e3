#pragma once

// What a renderer draws this frame, in the order to draw it (back to front):
//   1. sorting layer, by its place in the scene's layer list (names not in the list count as
//      "Default"; "Default" not in the list comes first);
//   2. order in layer;
//   3. depth: a larger world z is farther from the camera and drawn first;
//   4. tree order (walkLiveObjects), components in the order they were added.
// Interface elements below a Canvas take the canvas's layer, order and depth, so within one
// canvas they follow tree order. Interface elements outside any canvas count as layer "Default",
// order 0.
//
// An interface image on a Button's object is tinted by the button's pressedColor while its canvas
// holds it pressed, and by its disabledColor while it is not interactable.
//
// A drawable below an object with a ClipRect carries the clip's world rectangle; the renderer
// draws only the part of it inside.
//
// Sprites, quads, interface images and particles come as world-space quads ready to fill with
// their texture (or plain colour); texts come with their component (its text, size and anchor)
// and the world placement of their object, for the renderer's text layout.

#include "engine/Math.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class GameObject;
class ParticleSystem;
class QuadRenderer;
class Runtime;
class Scene;
class SpriteRenderer;
class Sprite;
class TextMesh;
class Texture;
class UIImage;
class UIText;

struct DrawQuad {
    std::array<Vec3, 4> corners; // world: lower-left, lower-right, upper-right, upper-left
    Rect uv{0, 0, 1, 1};         // of the texture, (0, 0) its lower-left corner
    Color color{};
};

using DrawSource = std::variant<const SpriteRenderer*, const QuadRenderer*, const TextMesh*,
                                const UIImage*, const UIText*, const ParticleSystem*>;

struct Drawable {
    DrawSource source;
    const GameObject* object = nullptr;
    int layer = 0; // index in the layer list
    int order = 0;
    float depth = 0;
    std::size_t sequence = 0; // tree order

    std::shared_ptr<Texture> texture; // for quads; nullptr: plain colour
    std::vector<DrawQuad> quads;      // empty for texts

    // Texts: the object's world placement (position, rotation about z in degrees, scale).
    Vec3 position{};
    float rotationZ = 0;
    Vec3 scale{1, 1, 1};
    // UIText only: its rectangle in the object's local space.
    Rect textRect{};
    // World rectangle the drawable shows through (ClipRect); none: not clipped.
    std::optional<Rect> clip;
};

// Index of a layer name in the list as the sort uses it.
int sortingLayerIndex(std::span<const std::string> layers, std::string_view name);

// Every drawable of one scene, or of the frame (the active scene, then the kept objects, with
// the active scene's layer list), in drawing order. Disabled components, inactive objects, fully
// transparent colours and empty pictures are left out.
std::vector<Drawable> collectDrawables(const Scene& scene, std::span<const std::string> layers);
std::vector<Drawable> collectDrawables(Runtime& runtime, std::span<const std::string> layers);
// The frame's drawables with the active scene's own layer list (Scene::sortingLayers()).
std::vector<Drawable> collectDrawables(Runtime& runtime);

} // namespace engine
