#pragma once

// A sprite: a rectangle of a (shared) texture with a pivot and a scale.
//  - rect: in texture pixels, x/y the lower-left corner (rows counted from the bottom edge);
//  - pivot: normalised within the rect, (0.5, 0.5) the centre, (0, 0) the lower-left corner;
//  - pixelsPerUnit: texture pixels per world unit (default 100).
// In world units the sprite is rect size / pixelsPerUnit, drawn with its pivot at the object's
// position. Making a sprite never decodes its texture.

#include "engine/Math.h"

#include <memory>
#include <string>

namespace engine {

class Texture;

class Sprite {
public:
    // The whole texture (a null texture makes an empty sprite).
    explicit Sprite(std::shared_ptr<Texture> texture, Vec2 pivot = {0.5f, 0.5f},
                    float pixelsPerUnit = 100.0f, std::string name = {});
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100.0f, std::string name = {});

    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture,
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          std::string name = {}) {
        return std::make_shared<Sprite>(std::move(texture), pivot, pixelsPerUnit, std::move(name));
    }
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          std::string name = {}) {
        return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit,
                                        std::move(name));
    }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Size in world units: rect size / pixelsPerUnit.
    Vec2 worldSize() const;
    // The sprite's extent in the object's local space, the pivot at the origin (world units).
    Rect localBounds() const;
    // The rect in texture coordinates 0..1 (for drawing); an empty texture gives an empty rect.
    Rect uvRect() const;

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_;
    std::string name_;
};

} // namespace engine
