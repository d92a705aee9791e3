/*
 * Supplies a picture codec simple enough to check by hand and a folder that cleans up after
 * itself. A test builds encoded bytes with picture(), stores them with writeBytes() in a TempDir,
 * and passes a CountingCodec to the code it examines. The codec's counters then show how often
 * that code decoded, measured or encoded, for instance whether a cache did its work. Encoding and
 * decoding share one 12-byte header, so a change of layout must be made on both sides.
 */
#pragma once

// Helpers for the tests of the engine's services: a tiny picture codec that counts its calls,
// and a temporary folder removed at the end of a test.

#include "engine/Services.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace services_test {

// A picture format of its own: "TIMG", width and height (little-endian uint32), then the RGBA
// rows from the top. Decodes by content, whatever the file name says.
class CountingCodec final : public engine::ImageCodec {
public:
    // Static and uncounted, so preparing test data leaves the counters alone.
    static std::vector<std::uint8_t> encode(const engine::Image& image) {
        std::vector<std::uint8_t> out = {'T', 'I', 'M', 'G'};
        for (std::uint32_t v :
             {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height)}) {
            for (int i = 0; i < 4; ++i) {
                // Low byte first: a width of 300, or 0x12C, becomes 2C 01 00 00.
                out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            }
        }
        out.insert(out.end(), image.rgba.begin(), image.rgba.end());
        return out;
    }

    engine::Image decode(std::span<const std::uint8_t> bytes, std::string_view what,
                         const engine::DecodeLimits& = {}) const override {
        // Counted before any check, so failed attempts count too. The size is then read by the
        // private probe(), which leaves the probes counter unchanged.
        ++decodes;
        const auto size = probe(bytes);
        if (!size) {
            throw engine::ServiceError(std::string(what) + ": not a picture");
        }
        engine::Image image(size->first, size->second);
        // The header takes 12 bytes and the pixels must follow in full; extra bytes after them are
        // ignored.
        if (bytes.size() < 12 + image.rgba.size()) {
            throw engine::ServiceError(std::string(what) + ": truncated");
        }
        std::memcpy(image.rgba.data(), bytes.data() + 12, image.rgba.size());
        return image;
    }
    std::optional<std::pair<int, int>>
    probeSize(std::span<const std::uint8_t> bytes) const override {
        ++probes;
        return probe(bytes);
    }
    std::vector<std::uint8_t>
    encodePng(const engine::Image& image,
              engine::PngEffort = engine::PngEffort::Fast) const override {
        ++encodes;
        return encode(image);
    }

    // Mutable because the codec's methods are const, and atomic so that calls from several threads
    // are all counted.
    mutable std::atomic<int> decodes{0};
    mutable std::atomic<int> probes{0};
    mutable std::atomic<int> encodes{0};

private:
    // Reads the size from the header alone, so it also answers for a picture whose pixels are cut
    // off; only decode() notices that.
    static std::optional<std::pair<int, int>> probe(std::span<const std::uint8_t> bytes) {
        if (bytes.size() < 12 || std::memcmp(bytes.data(), "TIMG", 4) != 0) {
            return std::nullopt;
        }
        auto u32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                v |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
            }
            return v;
        };
        const auto w = u32(4);
        const auto h = u32(8);
        // Bounds each side to 1 to 8192 before an image is allocated, and so keeps the casts to
        // int in range.
        if (w == 0 || h == 0 || w > 8192 || h > 8192) {
            return std::nullopt;
        }
        return std::make_pair(static_cast<int>(w), static_cast<int>(h));
    }
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                ("dressup-services-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code the removal reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Creates missing parent folders, so a test can write to a nested path directly, and replaces a
// file that already exists.
inline void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Goes through the binary writer, so line ends are stored as given.
inline void writeText(const std::filesystem::path& file, const std::string& text) {
    writeBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A w x h picture filled with one colour, in the counting codec's format.
inline std::vector<std::uint8_t> picture(int w, int h, std::uint8_t r = 10, std::uint8_t g = 20,
                                         std::uint8_t b = 30, std::uint8_t a = 255) {
    engine::Image image(w, h);
    // Steps by one pixel of four bytes. A 2 x 1 picture has 8 bytes of pixels and 20 once encoded.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r;
        image.rgba[i + 1] = g;
        image.rgba[i + 2] = b;
        image.rgba[i + 3] = a;
    }
    return CountingCodec::encode(image);
}

} // namespace services_test
