/*
 * Holds a texture rectangle with its pivot and scale, and derives world size, local extent and
 * texture coordinates from them on each call.
 */
#include "engine/Sprite.h"

#include "engine/Texture.h"

namespace engine {

namespace {

Rect wholeTexture(const std::shared_ptr<Texture>& texture) {
    if (!texture) {
        return {};
    }
    return {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
}

} // namespace

// The texture is copied, not moved, into the delegated call because wholeTexture reads it in the
// same argument list.
Sprite::Sprite(std::shared_ptr<Texture> texture, Vec2 pivot, float pixelsPerUnit, std::string name)
    : Sprite(texture, wholeTexture(texture), pivot, pixelsPerUnit, std::move(name)) {}

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
               std::string name)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f), name_(std::move(name)) {
    // Reads the member, since the parameter has already been moved from.
    if (name_.empty() && texture_) {
        name_ = texture_->name();
    }
}

Vec2 Sprite::worldSize() const {
    return rect_.size() / pixelsPerUnit_;
}

Rect Sprite::localBounds() const {
    const Vec2 size = worldSize();
    // A 200 x 100 rect at 100 pixels per unit with a centred pivot gives {-1, -0.5, 2, 1}.
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect Sprite::uvRect() const {
    if (!texture_ || texture_->width() <= 0 || texture_->height() <= 0) {
        return {};
    }
    const auto w = static_cast<float>(texture_->width());
    const auto h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

} // namespace engine
