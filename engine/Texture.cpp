/*
 * Holds a picture's pixels, either given directly or read from a file on first use, and offers
 * per-pixel, bulk, sampling, resizing and PNG operations on them. A file-backed texture starts
 * with its size only; image() triggers decode(), and decodeAhead() can do the same work earlier in
 * a background job whose result decode() picks up. Decoded pixels are paid for from a shared
 * DecodeBudget, taken before decoding and given back on release, failure, replacement or
 * destruction. A cropped file keeps just its part in memory until whole() pastes it into a
 * full-size picture, which the pixel methods work on. Const methods decode and expand lazily, so
 * they change shared state without taking a lock.
 */
#include "engine/Texture.h"

#include "engine/BackgroundWork.h"
#include "engine/DecodeBudget.h"
#include "engine/FileRead.h"
#include "engine/Log.h"

#include <cmath>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

float toFloat(std::uint8_t v) {
    return static_cast<float>(v) / 255.0f;
}

// The negated comparison catches NaN, for which every ordering test is false, before it can reach
// lround. Values are rounded, not truncated: 0.5 gives 127.5 and so 128.
std::uint8_t toByte(float v) {
    if (!(v > 0.0f)) { // also NaN
        return 0;
    }
    if (v >= 1.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

Color readPixel(const Image& image, int x, int yFromTop) {
    const std::uint8_t* p = image.at(x, yFromTop);
    return {toFloat(p[0]), toFloat(p[1]), toFloat(p[2]), toFloat(p[3])};
}

void writePixel(Image& image, int x, int yFromTop, Color c) {
    std::uint8_t* p = image.at(x, yFromTop);
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

// Failure is signalled through `error`, not through the empty vector: an empty file also returns
// no bytes but leaves `error` as it was, so callers test the string.
std::vector<std::uint8_t> readFile(const std::filesystem::path& file, std::size_t maxBytes,
                                   std::string& error) {
    try {
        const std::string data = readRegularFile(file, maxBytes);
        return {data.begin(), data.end()};
    } catch (const FileReadError& e) {
        error = e.what();
        return {};
    }
}

// One channel-wise bilinear sample of `image` at continuous pixel coordinates (pixel centres at
// integer + 0.5 are at integers here), edges clamped. Rows from the top.
void sample(const Image& image, float sx, float sy, float out[4]) {
    // The image must have at least one pixel, otherwise the upper clamp bounds are negative;
    // callers check for empty pictures first.
    const int maxX = image.width - 1;
    const int maxY = image.height - 1;
    sx = std::clamp(sx, 0.0f, static_cast<float>(maxX));
    sy = std::clamp(sy, 0.0f, static_cast<float>(maxY));
    const int x0 = static_cast<int>(sx);
    const int y0 = static_cast<int>(sy);
    // On the last column or row the second neighbour is the pixel itself, so the blend stays
    // inside the image. With width 4, sx = 3 gives x0 = x1 = 3 and fx = 0.
    const int x1 = std::min(x0 + 1, maxX);
    const int y1 = std::min(y0 + 1, maxY);
    const float fx = sx - static_cast<float>(x0);
    const float fy = sy - static_cast<float>(y0);
    const std::uint8_t* a = image.at(x0, y0);
    const std::uint8_t* b = image.at(x1, y0);
    const std::uint8_t* c = image.at(x0, y1);
    const std::uint8_t* d = image.at(x1, y1);
    // Results stay in the byte range 0..255, not 0..1; getPixelBilinear divides them and resize
    // only rounds them. Channels are blended independently, so colour is not weighted by alpha.
    for (int i = 0; i < 4; ++i) {
        const float top = static_cast<float>(a[i]) + (static_cast<float>(b[i]) - a[i]) * fx;
        const float bottom = static_cast<float>(c[i]) + (static_cast<float>(d[i]) - c[i]) * fx;
        out[i] = top + (bottom - top) * fy;
    }
}

// A file's pixels, or why there are none. Any thread.
struct Decoded {
    Image image;
    std::string failure;
};

// Turns read and decoder exceptions into `failure` text, so nothing derived from std::exception
// escapes from the decoding step into a background job. It works on its arguments alone and
// touches no Texture.
Decoded decodeFile(const std::filesystem::path& file, const ImageCodec& codec,
                   const DecodeLimits& limits) {
    Decoded out;
    const auto encoded = readFile(file, limits.maxInputBytes, out.failure);
    if (out.failure.empty()) {
        try {
            out.image = codec.decode(encoded, file.string(), limits);
        } catch (const std::exception& e) {
            out.failure = e.what();
        }
    }
    return out;
}

} // namespace

// Shared between a texture and its job: the texture owns it and the job holds a weak reference.
// Dropping `ahead_` therefore abandons the work, and a job finishing later discards its pixels.
struct Texture::Ahead {
    Decoded result;                                 // written by the job before it reads as done
    std::shared_ptr<const BackgroundWork::Job> job; // main thread only
};

Texture::Texture(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), image_(width_, height_) {}

Texture::Texture(Image image)
    : width_(image.width), height_(image.height), image_(std::move(image)) {}

// Nothing is read here. The given size is what the texture reports and what the budget share is
// computed from, and decode() rejects a file whose pixels turn out to have another size.
std::shared_ptr<Texture> Texture::fromFile(std::filesystem::path file, int width, int height,
                                           std::shared_ptr<const ImageCodec> codec,
                                           std::weak_ptr<Log> log, DecodeLimits limits,
                                           std::shared_ptr<DecodeBudget> budget) {
    std::shared_ptr<Texture> texture(new Texture());
    texture->width_ = std::max(width, 0);
    texture->height_ = std::max(height, 0);
    // The name is taken before `file` is moved from on the next line.
    texture->name_ = file.stem().string();
    texture->file_ = std::move(file);
    texture->codec_ = std::move(codec);
    texture->log_ = std::move(log);
    texture->limits_ = limits;
    texture->budget_ = std::move(budget);
    texture->decoded_ = false;
    return texture;
}

std::shared_ptr<Texture> Texture::fromCroppedFile(std::filesystem::path file, int width, int height,
                                                  Crop crop,
                                                  std::shared_ptr<const ImageCodec> codec,
                                                  std::weak_ptr<Log> log, DecodeLimits limits,
                                                  std::shared_ptr<DecodeBudget> budget) {
    // The texture takes the size of the whole picture, while width and height describe the file.
    // For a 100x80 file placed at (200, 300) in a 512x512 picture, the texture reports 512x512 but
    // decodes and pays for 100x80.
    auto texture = fromFile(std::move(file), crop.wholeWidth, crop.wholeHeight, std::move(codec),
                            std::move(log), limits, std::move(budget));
    // The crop offset is kept twice: the stored one describes where the pixels now in memory lie
    // and becomes zero once they are expanded, while the crop one stays, to restore it at the next
    // decode.
    texture->storedX_ = texture->cropX_ = crop.x;
    texture->storedY_ = texture->cropY_ = crop.y;
    texture->storedWidth_ = std::max(width, 0);
    texture->storedHeight_ = std::max(height, 0);
    return texture;
}

const Image& Texture::whole() const {
    image();
    if (image_.width != width_ || image_.height != height_) {
        Image all(width_, height_);
        for (int y = 0; y < image_.height; ++y) {
            const int to = y + storedY_;
            if (to < 0 || to >= height_) {
                continue;
            }
            // Clips the part to the picture on both sides. With width_ 100 and storedX_ 90, a 20
            // pixel wide part copies 10 pixels; with storedX_ -5 copying starts at its column 5.
            const int x0 = std::max(0, -storedX_);
            const int x1 = std::min(image_.width, width_ - storedX_);
            if (x1 > x0) {
                std::copy_n(image_.at(x0, y), static_cast<std::size_t>(x1 - x0) * 4,
                            all.at(x0 + storedX_, to));
            }
        }
        image_ = std::move(all);
        storedX_ = storedY_ = 0;
    }
    return image_;
}

Image& Texture::whole() {
    static_cast<const Texture*>(this)->whole();
    edited_ = true; // the caller writes
    return image_;
}

Texture::~Texture() {
    giveBackBudget();
}

// Final, unlike the give in releasePixels(): the budget pointer goes too, so this texture takes no
// further share. Zeroing budgetBytes_ makes a second call harmless, as when the destructor follows
// setImage().
void Texture::giveBackBudget() const {
    ahead_.reset(); // its pixels were the share's
    if (budget_ && budgetBytes_ > 0) {
        budget_->give(budgetBytes_);
    }
    budgetBytes_ = 0;
    budget_.reset();
}

// Returns true when decoding may go on, which includes having no budget and already holding a
// share, so calling it twice never charges twice. A picture over the limits also passes,
// uncharged, so that the decoder gives the reason.
bool Texture::takeShare() const {
    const int w = storedWidth_ > 0 ? storedWidth_ : width_;
    const int h = storedHeight_ > 0 ? storedHeight_ : height_;
    // The product is formed in 64 bits because two large int sides could overflow.
    const bool withinLimits =
        w <= limits_.maxSide && h <= limits_.maxSide && std::int64_t{w} * h <= limits_.maxPixels;
    if (!budget_ || !withinLimits || budgetBytes_ > 0) {
        return true;
    }
    // Four bytes per pixel: 1024x1024 takes 4 MiB.
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (!budget_->take(bytes)) {
        return false;
    }
    budgetBytes_ = bytes;
    return true;
}

// Returns true when a job is pending or finished but unused. False leaves the texture to decode on
// first use, with no share kept by this call.
bool Texture::decodeAhead(BackgroundWork& work) const {
    if (ahead_) {
        return true;
    }
    const int w = storedWidth_ > 0 ? storedWidth_ : width_;
    const int h = storedHeight_ > 0 ? storedHeight_ : height_;
    const bool withinLimits =
        w <= limits_.maxSide && h <= limits_.maxSide && std::int64_t{w} * h <= limits_.maxPixels;
    // takeShare() must stay last, because it charges the budget and the earlier conditions return
    // without giving anything back.
    if (decoded_ || !codec_ || file_.empty() || !withinLimits || !takeShare()) {
        return false; // a refusal is reported by the decode on first use
    }
    auto ahead = std::make_shared<Ahead>();
    // The job gets its own copies of path, codec and limits and no pointer to the texture, so the
    // texture may be destroyed or given another image while the job runs.
    ahead->job = work.postAhead(
        [ahead = std::weak_ptr<Ahead>(ahead), file = file_, codec = codec_, limits = limits_] {
            Decoded result = decodeFile(file, *codec, limits);
            if (const auto target = ahead.lock()) {
                target->result = std::move(result);
            }
        });
    if (!ahead->job) {
        if (budget_ && budgetBytes_ > 0) {
            budget_->give(budgetBytes_); // taken again on first use
            budgetBytes_ = 0;
        }
        return false;
    }
    ahead_ = std::move(ahead);
    return true;
}

void Texture::decode() const {
    // Set before the outcome is known, so a failed picture counts as decoded and later calls to
    // image() don't try again.
    decoded_ = true;
    std::string failure;
    const int w = storedWidth_ > 0 ? storedWidth_ : width_;
    const int h = storedHeight_ > 0 ? storedHeight_ : height_;
    // Rounds up, so small amounts never read as zero: 1500 bytes print as 2 KiB, and 1500000 as 2
    // MiB.
    const auto amount = [](std::size_t n) {
        return n < (std::size_t{1} << 20) ? std::to_string((n + 1023) >> 10) + " KiB"
                                          : std::to_string((n + (1u << 20) - 1) >> 20) + " MiB";
    };
    // The share is taken before decoding (or before decoding ahead), so that pictures decoded
    // together cannot all fit on their own and overrun the budget as a whole. A picture over
    // the limits is refused by the decoder, with its own reason.
    const std::shared_ptr<Ahead> ahead = std::move(ahead_);
    // A pending job means decodeAhead() already took the share, so asking is skipped. takeShare()
    // can refuse only when there is a budget, which is why the message may read budget_ freely.
    if (!ahead && !takeShare()) {
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        failure = file_.string() + " (" + std::to_string(w) + "x" + std::to_string(h) + ", " +
                  amount(bytes) + " decoded) is left out: the pictures decoded already take " +
                  amount(budget_->used()) + " of the " + amount(budget_->limit()) + " they may";
        budget_.reset();
    } else if (!codec_) {
        failure = "no image decoder for " + file_.string();
    } else {
        // Decoded ahead when that is done, else now (the job's pixels then go unused).
        Decoded result = ahead && ahead->job->done() ? std::move(ahead->result)
                                                     : decodeFile(file_, *codec_, limits_);
        if (!result.failure.empty()) {
            // The share was computed from the expected size, so pixels of any other size are
            // dropped, even if the file decoded well.
            failure = std::move(result.failure);
        } else if (result.image.width != w || result.image.height != h) {
            failure = file_.string() + " decoded as " + std::to_string(result.image.width) + "x" +
                      std::to_string(result.image.height) + ", its header said " +
                      std::to_string(w) + "x" + std::to_string(h);
        } else {
            // The offset is set again from the crop, since an earlier whole() may have zeroed it
            // before the pixels were released.
            image_ = std::move(result.image);
            storedX_ = cropX_;
            storedY_ = cropY_;
        }
    }
    if (!failure.empty()) {
        error_ = failure;
        giveBackBudget();
        // Transparent: one pixel stands for the whole picture (the part a cropped file keeps
        // may lie anywhere in it), so a refused picture takes no memory of its size.
        image_ = Image(1, 1);
        storedX_ = storedY_ = 0;
        if (auto log = log_.lock()) {
            log->error("Texture: " + failure);
        }
        codec_.reset(); // it will not be decoded again
    }
}

// Lets go only of pixels that the file can supply again: edited, in-memory and failed pictures are
// kept and give false. Size, file and budget pointer stay, so the next image() decodes and charges
// anew.
bool Texture::releasePixels() const {
    if (!decoded_ || edited_ || file_.empty() || !codec_ || !error_.empty()) {
        return false;
    }
    image_ = Image();
    storedX_ = cropX_;
    storedY_ = cropY_;
    decoded_ = false;
    if (budget_ && budgetBytes_ > 0) {
        budget_->give(budgetBytes_); // taken again when it is decoded again
        budgetBytes_ = 0;
    }
    return true;
}

// For a cropped file this may be smaller than the texture's size; callers that address pixels by
// texture position need whole().
const Image& Texture::image() const {
    if (!decoded_) {
        decode();
    }
    return image_;
}

// Cuts the tie to the file: path, codec, crop size and any pending job go, so the new pixels can't
// be released and reloaded. The version grows, so a holder of an earlier number can tell that the
// picture changed.
void Texture::setImage(Image image) {
    giveBackBudget(); // the pixels are no longer the file's
    image_ = std::move(image);
    storedX_ = storedY_ = 0;
    storedWidth_ = storedHeight_ = 0;
    width_ = image_.width;
    height_ = image_.height;
    decoded_ = true;
    edited_ = false;
    codec_.reset();
    file_.clear();
    error_.clear();
    ++version_;
}

void Texture::swapImage(Image& image) {
    // Decodes and expands first, so the caller gets the complete old picture back through `image`,
    // not an empty or cropped one.
    whole();
    std::swap(image_, image);
    giveBackBudget(); // the pixels are no longer the file's
    storedX_ = storedY_ = 0;
    storedWidth_ = storedHeight_ = 0;
    width_ = image_.width;
    height_ = image_.height;
    decoded_ = true;
    edited_ = false;
    codec_.reset();
    file_.clear();
    error_.clear();
    ++version_;
}

Color Texture::getPixel(int x, int y) const {
    const Image& img = whole();
    if (img.empty()) {
        return Color::clear();
    }
    // Coordinates outside the picture read the nearest edge pixel, whereas setPixel() ignores
    // them.
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    // Callers count rows from the bottom, the image from the top: in a picture 4 high, y = 0 is
    // row 3.
    return readPixel(img, x, img.height - 1 - y);
}

void Texture::setPixel(int x, int y, Color colour) {
    // Runs before the range check, so even an ignored write decodes the file and marks the texture
    // as edited.
    whole();
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) {
        return;
    }
    writePixel(image_, x, image_.height - 1 - y, colour);
}

// The bottom row comes first, each row left to right. In a 2x2 picture index 0 is the lower left
// pixel and index 2 the upper left. setPixels() expects the same order.
std::vector<Color> Texture::getPixels() const {
    const Image& img = whole();
    std::vector<Color> pixels;
    pixels.reserve(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
    for (int y = 0; y < img.height; ++y) {
        const int row = img.height - 1 - y;
        for (int x = 0; x < img.width; ++x) {
            pixels.push_back(readPixel(img, x, row));
        }
    }
    return pixels;
}

void Texture::setPixels(std::span<const Color> pixels) {
    whole();
    const auto count =
        static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height);
    // Checked before the first write, so a wrong count throws with the pixels unchanged.
    if (pixels.size() != count) {
        throw ServiceError("Texture::setPixels: " + std::to_string(pixels.size()) +
                           " pixels given for a " + std::to_string(image_.width) + "x" +
                           std::to_string(image_.height) + " texture");
    }
    std::size_t i = 0;
    for (int y = 0; y < image_.height; ++y) {
        const int row = image_.height - 1 - y;
        for (int x = 0; x < image_.width; ++x) {
            writePixel(image_, x, row, pixels[i++]);
        }
    }
}

Color Texture::getPixelBilinear(float u, float v) const {
    const Image& img = whole();
    if (img.empty()) {
        return Color::clear();
    }
    float c[4];
    // The half pixel shift puts pixel centres at whole numbers: at width 4, u = 0.125 gives 0,
    // exactly the first pixel.
    const float sx = u * static_cast<float>(img.width) - 0.5f;
    const float syFromBottom = v * static_cast<float>(img.height) - 0.5f;
    // Flips v to rows from the top. At height 4, v = 1 gives 3 - 3.5 = -0.5, which sample() clamps
    // to the top row.
    sample(img, sx, static_cast<float>(img.height - 1) - syFromBottom, c);
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

void Texture::resize(int newWidth, int newHeight) {
    // Refused before whole(), so a bad size neither decodes nor changes anything.
    if (newWidth < 1 || newHeight < 1) {
        throw ServiceError("Texture::resize: bad size " + std::to_string(newWidth) + "x" +
                           std::to_string(newHeight));
    }
    const Image& src = whole();
    Image dst(newWidth, newHeight);
    if (!src.empty()) {
        const float scaleX = static_cast<float>(src.width) / static_cast<float>(newWidth);
        const float scaleY = static_cast<float>(src.height) / static_cast<float>(newHeight);
        float c[4];
        for (int y = 0; y < newHeight; ++y) {
            const float sy = (static_cast<float>(y) + 0.5f) * scaleY - 0.5f;
            std::uint8_t* out = dst.row(y);
            for (int x = 0; x < newWidth; ++x) {
                // Maps the centre of a target pixel to the source. Going from 4 to 2 pixels, x = 0
                // gives 0.5, an even mix of source pixels 0 and 1, and x = 1 gives 2.5.
                const float sx = (static_cast<float>(x) + 0.5f) * scaleX - 0.5f;
                sample(src, sx, sy, c);
                for (int i = 0; i < 4; ++i) {
                    *out++ = static_cast<std::uint8_t>(std::lround(c[i]));
                }
            }
        }
    }
    // `src` refers to this texture's own pixels, so they are replaced only after all sampling is
    // done.
    setImage(std::move(dst));
}

bool Texture::loadImage(std::span<const std::uint8_t> bytes, const ImageCodec& codec,
                        const DecodeLimits& limits) {
    try {
        // Decoded into a local first, so when the codec throws, the present pixels and size stay
        // and only error_ changes.
        Image decodedImage = codec.decode(bytes, name_.empty() ? "texture" : name_, limits);
        const std::string keepName = name_;
        setImage(std::move(decodedImage));
        name_ = keepName;
        return true;
    } catch (const std::exception& e) {
        error_ = e.what();
        return false;
    }
}

std::vector<std::uint8_t> Texture::encodeToPng(const ImageCodec& codec, PngEffort effort) const {
    // Encodes the expanded picture, so a cropped file comes out at full size with its surroundings
    // included; this may decode the file first.
    return codec.encodePng(whole(), effort);
}

} // namespace engine
