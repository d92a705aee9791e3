#pragma once

// The fonts text is drawn with: an ordered list of faces from the system's font folders, and
// per character the first face that has a glyph for it. Latin, Cyrillic, Greek and Vietnamese
// come from Noto Sans, Arabic and Thai from their Noto faces (shaped by HarfBuzz through
// SDL_ttf), Korean and Chinese from Noto Sans CJK, symbols from the Noto symbol faces, and
// DejaVu Sans is the last resort. Faces that are not installed are skipped.

#include "engine/Utf8.h"
#include "platform/SdlHandles.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

struct FontFace {
    std::string name;           // "NotoSans-Regular"
    std::filesystem::path file; // .ttf, .otf or .ttc
    long index = 0;             // face within a collection
    std::string script;         // HarfBuzz script for shaping ("Arab", "Thai"), "" for any
    bool rightToLeft = false;
};

class FontChain {
public:
    // The faces of the fallback order that are installed below `roots` (searched recursively).
    static std::vector<FontFace> discover(const std::vector<std::filesystem::path>& roots = {
                                              "/usr/share/fonts"});

    // Initialises SDL_ttf for as long as the chain lives. Throws engine::ServiceError when no
    // face of the list opens.
    explicit FontChain(std::vector<FontFace> faces);
    ~FontChain();
    FontChain(const FontChain&) = delete;
    FontChain& operator=(const FontChain&) = delete;

    const std::vector<FontFace>& faces() const { return faces_; }

    // The face of the chain that draws this character: the first that has its glyph.
    std::optional<std::size_t> faceFor(char32_t codePoint);
    // Whether one face has the glyph.
    bool provides(std::size_t face, char32_t codePoint) const;
    // Whether some face has the glyph (characters that need none count as covered).
    bool covers(char32_t codePoint) { return needsNoGlyph(codePoint) || faceFor(codePoint); }
    // Line breaks, tabs, other controls and invisible format characters (direction marks,
    // joiners, the byte-order mark): drawn as nothing, never as a box.
    static bool needsNoGlyph(char32_t codePoint);

    // The face opened at a pixel size (kept open for later calls), with its script and, for a
    // right-to-left face, that direction for shaping; nullptr when it fails.
    TTF_Font* font(std::size_t face, int pixelSize);

private:
    std::vector<FontFace> faces_;
    std::vector<TtfFontPtr> probes_; // each face at one size, for coverage tests
    std::map<std::pair<std::size_t, int>, TtfFontPtr> open_;
    std::unordered_map<char32_t, int> coverage_; // face index, -1 for none
};

using engine::decodeUtf8;
using engine::encodeUtf8;

} // namespace platform
