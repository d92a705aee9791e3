#pragma once

// The resource store: sprites, text assets and audio clips by resource path under the assets'
// "Resources" folder.
//
// Resource paths have no extension and use "/" ("Odeca/Character1/Haljine", "Pozadine/0",
// "Lokalizacija/local_en"); a trailing "/" is allowed. A path names a file (any supported
// extension) or a folder. Paths that are absolute, contain ".." or "\", or hold a NUL byte are
// rejected with a warning in the log: nothing outside the Resources folder is ever read.
// A missing path gives an empty list or nullptr, never an exception.
//
// Order: loadAllSprites lists a folder's pictures (".png", ".jpg", ".jpeg"; nothing from
// subfolders) in natural order of their names: first the names without extension, then the
// whole names, each compared by naturalLess(): runs of digits compare by numeric value ("9" <
// "10"; equal values: fewer leading zeros first), other characters compare one by one ignoring
// ASCII case; names still equal compare byte by byte. So "1.png", "2.png", ..., "9.png",
// "10.png", and "a.png" before "a-b.png". Hidden files (".x") and backups ("x~") are skipped.
//
// Per-folder sprite settings: a file "_sprites.yaml" in a folder sets the pivot and the pixels
// per unit of its pictures, for all of them and per file (by file name or by name without the
// extension):
//     default: { pivot: [0.5, 0], pixelsPerUnit: 100 }
//     files:
//       "3.png": { pivot: [0.5, 1] }
// Without it every sprite has its pivot in the centre and 100 pixels per unit.
//
// Cropped pictures: the art build crops mostly transparent pictures to their visible part and
// writes, per folder, "_cropped.yaml" with the whole size and the part's place of each:
//     "3.png": [600, 1200, 101, 220]   # whole width, height; left, top of the part
// Their sprites and textures are the whole pictures (size, pivot, pixels), so every piece lands
// where it did; only the visible part is decoded and drawn from (Texture::fromCroppedFile).
//
// Cost: folder listings are cached (re-read only when the folder's modification time changes),
// each picture's size is read from its header once, sprites are cached by file, and their
// textures decode only when their pixels are first needed (drawing, getPixels). Loading a folder
// the second time reads no file: it only checks the modification times of the folder and of
// its parent (a path may name a file as well).
//
// Limits: a picture larger than kArtLimits (4096 pixels a side, 16 MiB of file) is not decoded,
// and the textures the store hands out may hold at most kArtBudgetBytes of decoded pixels
// together; a picture refused either way is logged with its file and shows transparent pixels
// of its size, and the game goes on. Pictures the store released give their share back.
//
// Release: unloadUnused() drops every cached asset that only the cache still holds (a sprite
// whose texture nobody else holds either, a text, a clip) and returns how many it dropped.
// Renderers that keep per-texture caches must hold them through std::weak_ptr, or the assets
// they have drawn never count as unused. Main thread only.

#include "engine/AudioClip.h"
#include "engine/DecodeBudget.h"
#include "engine/Math.h"
#include "engine/Services.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"
#include "engine/Texture.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;

class Resources {
public:
    // `root` is the Resources folder itself. `codec` reads picture headers and decodes pixels;
    // without one no picture loads (a warning is logged once). `log` may be null.
    // Room for the largest picture a phone's graphics take (4096 a side) with a tenfold margin
    // over the game's own art (1200x2000 at most); the budget holds about 25 full-screen
    // backgrounds, several times what any scene shows at once.
    static constexpr DecodeLimits kArtLimits{4096, 4096LL * 4096, 16u << 20};
    static constexpr std::size_t kArtBudgetBytes = std::size_t{256} << 20;

    Resources(std::filesystem::path root, std::shared_ptr<const ImageCodec> codec,
              std::shared_ptr<Log> log, DecodeLimits limits = kArtLimits,
              std::size_t budgetBytes = kArtBudgetBytes);

    const std::filesystem::path& root() const { return root_; }

    // A folder: all its pictures in natural order. A file: that one picture. A path naming both a
    // file "X.png" and a folder "X/": the file first, then the folder's pictures.
    std::vector<std::shared_ptr<Sprite>> loadAllSprites(std::string_view path);
    // One picture file ("Pozadine/0" -> "Pozadine/0.png"); nullptr when there is none.
    std::shared_ptr<Sprite> loadSprite(std::string_view path);
    // Text by path ("Lokalizacija/local_en" -> ".../local_en.xml" or ".txt" ...).
    std::shared_ptr<TextAsset> loadText(std::string_view path);
    // A sound by path (".wav" or ".ogg").
    std::shared_ptr<AudioClip> loadClip(std::string_view path);

    // Drops every cached asset nothing else references; returns how many were dropped.
    std::size_t unloadUnused();
    // Forgets the cached folder listings (the assets are kept).
    void refreshListings();

    // Numbers for tests and tools.
    std::size_t loadedSprites() const { return sprites_.size(); }
    std::size_t loadedTexts() const { return texts_.size(); }
    std::size_t loadedClips() const { return clips_.size(); }
    std::size_t listingsRead() const { return listingsRead_; } // folder reads so far
    // What the store's textures hold decoded now, and the most they held at once.
    const DecodeBudget& decodeBudget() const { return *budget_; }

    // The natural order of file names described above (a strict weak order).
    static bool naturalLess(std::string_view a, std::string_view b);
    // Splits a resource path into its parts; nullopt for a path that must be rejected.
    static std::optional<std::vector<std::string>> splitPath(std::string_view path);

private:
    enum class Kind { Picture, Text, Audio, Other };
    struct SpriteSettings {
        std::optional<Vec2> pivot;
        std::optional<float> pixelsPerUnit;
    };
    struct FileEntry {
        std::string fileName; // "3.png"
        std::string stem;     // "3"
        Kind kind = Kind::Other;
        std::optional<std::pair<int, int>> size; // pictures: from the header, read once
        bool sizeRead = false;
    };
    struct Listing {
        std::int64_t modifiedNs = 0;  // the folder's modification time when it was read
        std::vector<FileEntry> files; // natural order
        std::vector<std::string> folders;
        SpriteSettings defaults;
        std::map<std::string, SpriteSettings, std::less<>> perFile;
        std::map<std::string, Texture::Crop, std::less<>> crops; // by file name
    };

    std::optional<std::vector<std::string>> normalise(std::string_view path); // logs rejections
    Listing* listing(const std::string& folder); // nullptr: no such folder
    // The first file of that kind named parts.back() in the folder of the other parts.
    FileEntry* findFile(const std::vector<std::string>& parts, Kind kind, std::string& folder,
                        Listing*& owner);
    void readSettings(const std::filesystem::path& file, Listing& out);
    void readCrops(const std::filesystem::path& file, Listing& out);
    std::shared_ptr<Sprite> spriteFor(const std::string& folder, const Listing& listing,
                                      FileEntry& entry);
    static std::string join(const std::string& folder, std::string_view name);
    void warn(const std::string& text) const;

    std::filesystem::path root_;
    std::shared_ptr<const ImageCodec> codec_;
    std::shared_ptr<Log> log_;
    DecodeLimits limits_;
    std::shared_ptr<DecodeBudget> budget_;
    std::map<std::string, Listing, std::less<>> listings_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_; // by file path
    std::map<std::string, std::shared_ptr<TextAsset>, std::less<>> texts_;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
    std::size_t listingsRead_ = 0;
    bool warnedNoCodec_ = false;
};

} // namespace engine
