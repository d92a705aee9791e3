#pragma once

// Thumbnails of wardrobe pieces, for the element buttons of a category that has no icons of its
// own: each piece's picture is cropped to its visible pixels, centred in a square with a small
// margin and scaled to the icon size (down by averaging, up by at most kMaxZoom). The square
// thumbnails are made once per folder and kept for the life of the owner, so the full pictures
// they come from can be released.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Resources;
class Sprite;
} // namespace engine

namespace game {

class WardrobeThumbnails {
public:
    static constexpr int kSize = 160;      // the icons' size in pixels
    static constexpr int kMargin = 10;     // clear border around the piece
    static constexpr float kMaxZoom = 2.5; // small pieces (lips) grow at most this much

    // The thumbnails of every picture under `folder` ("Odeca/Character1/Oci"), in the store's
    // order; empty when the folder holds none.
    const std::vector<std::shared_ptr<engine::Sprite>>& of(engine::Resources& store,
                                                           const std::string& folder);

    // One picture's thumbnail (a sprite of its own kSize x kSize texture, pivot centre, 100
    // pixels per unit); a picture without a visible pixel gives a clear thumbnail.
    static std::shared_ptr<engine::Sprite> make(const engine::Sprite& picture);

private:
    std::map<std::string, std::vector<std::shared_ptr<engine::Sprite>>> made_;
};

} // namespace game
