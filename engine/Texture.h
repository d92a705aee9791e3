#pragma once

// A picture the game draws and edits: RGBA, 8 bits per channel.
//
// A texture is either made in code (a size, or an Image) or backed by a file that is decoded
// the first time its pixels are needed; width and height of a file-backed texture are known
// from the file's header without decoding. Textures are shared (std::shared_ptr); the pixels go
// when the last reference does.
//
// Pixel access follows the game's conventions: x from the left, y (rows) from the BOTTOM edge,
// four floats 0..1 a pixel. Values are stored as 8-bit channels, so what setPixel stores reads
// back rounded to 1/255 and clamped to 0..1. The Image itself (image()) keeps rows from the top,
// like every codec and backend.
//
// version() grows whenever the pixels change in a way the renderer must pick up: apply(),
// loadImage(), resize(), setImage(). Edits through setPixel(s) are seen by the renderer after
// apply(), as the game expects. Main thread only.

#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Services.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class BackgroundWork;
class DecodeBudget;
class Log;

class Texture {
public:
    // A texture of the given size, every pixel transparent black (0, 0, 0, 0).
    Texture(int width, int height);
    explicit Texture(Image image);

    // A texture decoded from `file` on first use. `width` and `height` are the sizes from the
    // file's header (ImageCodec::probeSize). A file that fails to decode later (or is refused
    // by `limits` or by `budget`) is logged (when `log` is given and alive), keeps the probed
    // size and shows transparent pixels; it keeps no pixels of that size. With a budget, the
    // decoded pixels count against it from just before decoding until the texture goes or
    // takes other pixels (setImage, loadImage)
    // or lets them go (releasePixels).
    static std::shared_ptr<Texture> fromFile(std::filesystem::path file, int width, int height,
                                             std::shared_ptr<const ImageCodec> codec,
                                             std::weak_ptr<Log> log = {}, DecodeLimits limits = {},
                                             std::shared_ptr<DecodeBudget> budget = {});

    // Where a picture cropped to its visible part (when the game was built) lay in the whole.
    struct Crop {
        int wholeWidth = 0, wholeHeight = 0; // the picture before cropping
        int x = 0, y = 0;                    // the kept part's top-left corner in it
    };
    // The same for a file holding only the visible part of a larger picture: the texture is the
    // whole picture (its size, pixels and pivot as before cropping; transparent outside the
    // part), but only the part is decoded and kept until pixels are read or written through
    // the texture's own operations. `width` and `height` are the file's size.
    static std::shared_ptr<Texture>
    fromCroppedFile(std::filesystem::path file, int width, int height, Crop crop,
                    std::shared_ptr<const ImageCodec> codec, std::weak_ptr<Log> log = {},
                    DecodeLimits limits = {}, std::shared_ptr<DecodeBudget> budget = {});

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    Texture(Texture&&) = delete;
    Texture& operator=(Texture&&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The file behind a file-backed texture (empty for one made in code).
    const std::filesystem::path& file() const { return file_; }

    // True once the pixels are in memory (always for textures made in code).
    bool isDecoded() const { return decoded_; }
    // Lets the pixels of a file-backed texture go while they are still what its file holds
    // (never edited through setPixel(s)), for a renderer that keeps its own scaled copies: the
    // next read decodes the file again, with the same result, and version() stays. Textures
    // made in code, edited, or whose file failed to decode keep their pixels. True when they
    // went.
    bool releasePixels() const;
    // Starts decoding a file-backed texture's pixels on `work`, ahead of their first use, so
    // that the frame that first needs them finds them decoded; their share of the budget is
    // taken now. Pixels wanted before the job is done are decoded on the spot (the same
    // pixels). Textures already decoded, made in code, failed, over the limits or the budget
    // are left as they are, and so is every texture where `work` has no threads of its own
    // (the decode would only move to now). True while such a decode is under way.
    bool decodeAhead(BackgroundWork& work) const;
    bool decodingAhead() const { return ahead_ != nullptr; }
    // The failure text of the last decode or loadImage, empty when it went well.
    const std::string& error() const { return error_; }

    // The pixels kept (decoding a file-backed texture now if needed), rows from the top: the
    // whole picture, or for a cropped file only its part, which lies at storedX(), storedY().
    const Image& image() const;
    int storedX() const { return storedX_; }
    int storedY() const { return storedY_; }
    // The size of the part kept (image()'s size), known without decoding.
    int storedWidth() const {
        return decoded_ ? image_.width : (storedWidth_ > 0 ? storedWidth_ : width_);
    }
    int storedHeight() const {
        return decoded_ ? image_.height : (storedHeight_ > 0 ? storedHeight_ : height_);
    }
    // Replaces size and pixels; the texture no longer refers to its file.
    void setImage(Image image);
    // Like setImage, but hands the old pixels back in `image` for reuse (camera frames).
    void swapImage(Image& image);

    Color getPixel(int x, int y) const;        // coordinates clamped to the edges
    void setPixel(int x, int y, Color colour); // outside the texture: ignored
    // All pixels, row by row from the bottom row, each row left to right.
    std::vector<Color> getPixels() const;
    // Same layout; throws ServiceError unless pixels.size() == width * height.
    void setPixels(std::span<const Color> pixels);
    // Bilinear sample at normalised coordinates (0,0 the lower-left corner, 1,1 the upper-right),
    // edges clamped.
    Color getPixelBilinear(float u, float v) const;

    // Makes setPixel(s) edits visible to renderers.
    void apply() { ++version_; }
    std::uint64_t version() const { return version_; }

    // Bilinear resize of the picture itself to newWidth x newHeight (both >= 1, else
    // ServiceError). Pixel centres are mapped onto each other (source x = (x + 0.5) * sw / dw -
    // 0.5, likewise y), samples outside the picture clamp to its edge.
    void resize(int newWidth, int newHeight);

    // Decodes PNG or JPEG bytes into this texture, which takes the picture's size. On failure
    // returns false, keeps the old pixels and sets error().
    bool loadImage(std::span<const std::uint8_t> bytes, const ImageCodec& codec,
                   const DecodeLimits& limits = {});
    // The pixels as PNG (through the codec).
    std::vector<std::uint8_t> encodeToPng(const ImageCodec& codec,
                                          PngEffort effort = PngEffort::Fast) const;

private:
    Texture() = default;
    struct Ahead; // a decode under way on another thread
    void decode() const;
    // The picture's share of the budget, taken when there is one; false when it does not fit.
    bool takeShare() const;
    void giveBackBudget() const; // the share of the budget, if any
    // The whole picture, the cropped part put back in place first.
    const Image& whole() const;
    Image& whole();

    int width_ = 0;
    int height_ = 0;
    std::string name_;
    std::filesystem::path file_;
    mutable std::shared_ptr<const ImageCodec> codec_; // while the file may be decoded again
    std::weak_ptr<Log> log_;
    DecodeLimits limits_;
    mutable std::shared_ptr<DecodeBudget> budget_;
    mutable std::size_t budgetBytes_ = 0; // taken from budget_
    mutable std::shared_ptr<Ahead> ahead_;
    mutable Image image_;
    mutable int storedX_ = 0, storedY_ = 0;
    int storedWidth_ = 0, storedHeight_ = 0; // a cropped file's own size
    int cropX_ = 0, cropY_ = 0;              // and where it lies in the whole picture
    bool edited_ = false;                    // pixels changed since they were decoded
    mutable bool decoded_ = true;
    mutable std::string error_;
    std::uint64_t version_ = 1;
};

} // namespace engine
