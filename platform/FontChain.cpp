/*
 * Finds installed font files, opens them with SDL_ttf and tells which face draws a character.
 * discover() turns a fixed preference table into a list, and the constructor keeps the faces that
 * open, each with a small probe font at the same index. faceFor() asks the probes in order and
 * remembers the answer, while font() opens faces at the sizes needed for drawing. All fonts have
 * to be closed before SDL_ttf is shut down, which fixes the order of teardown.
 */
#include "platform/FontChain.h"

#include "engine/Services.h"

#include <algorithm>
#include <system_error>

namespace platform {

namespace {

// One row of the fallback table. An empty script means that none is set on the font; the index
// picks a face inside a .ttc collection and is 0 for single-face files.
struct Wanted {
    const char* file;
    long index;
    const char* script;
    bool rightToLeft;
};

// The fallback order.
constexpr Wanted kWanted[] = {
    {"NotoSans-Regular.ttf", 0, "", false},
    {"NotoSansArabic-Regular.ttf", 0, "Arab", true},
    {"NotoNaskhArabic-Regular.ttf", 0, "Arab", true},
    {"NotoSansThai-Regular.ttf", 0, "Thai", false},
    {"NotoLoopedThai-Regular.ttf", 0, "Thai", false},
    {"NotoSansCJK-Regular.ttc", 2, "", false}, // the Simplified Chinese face; it has Hangul too
    {"NotoSansCJKsc-Regular.otf", 0, "", false},
    {"NotoSansSymbols-Regular.ttf", 0, "", false},
    {"NotoSansSymbols2-Regular.ttf", 0, "", false},
    {"DejaVuSans.ttf", 0, "", false},
};

// Whether a glyph exists does not depend on the size, so one small size serves for all coverage
// tests.
constexpr int kProbeSize = 16;

// SDL_ttf counts its initialisations, so each successful acquire() needs exactly one release().
class TtfLibrary {
public:
    static void acquire() {
        if (TTF_Init() != 0) {
            throw engine::ServiceError(std::string("SDL_ttf: ") + TTF_GetError());
        }
    }
    static void release() { TTF_Quit(); }
};

} // namespace

std::vector<FontFace> FontChain::discover(const std::vector<std::filesystem::path>& roots) {
    std::map<std::string, std::filesystem::path> found;
    for (const auto& root : roots) {
        std::error_code ec;
        // Errors go into ec instead of being thrown: a root that does not exist ends its loop at
        // once and the next root is tried.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 root, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) {
                // The first path found for a file name wins; later copies are ignored.
                found.try_emplace(it->path().filename().string(), it->path());
            }
        }
    }
    std::vector<FontFace> out;
    // Walking the table, not the map, gives the result in fallback order instead of alphabetical
    // order.
    for (const Wanted& w : kWanted) {
        auto it = found.find(w.file);
        if (it == found.end()) {
            continue;
        }
        FontFace f;
        f.name = std::filesystem::path(w.file).stem().string();
        f.file = it->second;
        f.index = w.index;
        f.script = w.script;
        f.rightToLeft = w.rightToLeft;
        out.push_back(std::move(f));
    }
    return out;
}

FontChain::FontChain(std::vector<FontFace> faces) {
    TtfLibrary::acquire();
    for (FontFace& f : faces) {
        TtfFontPtr probe(TTF_OpenFontIndex(f.file.c_str(), kProbeSize, f.index));
        if (!probe) {
            continue;
        }
        faces_.push_back(std::move(f));
        probes_.push_back(std::move(probe));
    }
    // The destructor does not run when a constructor throws, so the library is released here.
    if (faces_.empty()) {
        probes_.clear();
        TtfLibrary::release();
        throw engine::ServiceError(
            "no font found (install fonts-noto-core, fonts-noto-cjk or fonts-dejavu-core)");
    }
}

FontChain::~FontChain() {
    // Members are destroyed only after this body, which would be after TTF_Quit, so the fonts are
    // closed by hand first.
    open_.clear();
    probes_.clear();
    TtfLibrary::release();
}

bool FontChain::needsNoGlyph(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xad || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) || c == 0xfeff ||
           (c >= 0xfe00 && c <= 0xfe0f);
}

std::optional<std::size_t> FontChain::faceFor(char32_t c) {
    if (auto it = coverage_.find(c); it != coverage_.end()) {
        return it->second < 0 ? std::nullopt : std::optional<std::size_t>(it->second);
    }
    // -1 is cached too, so a character that no face has is searched for only once. The faces do
    // not change after construction, so cached answers stay valid.
    int face = -1;
    for (std::size_t i = 0; i < probes_.size(); ++i) {
        if (TTF_GlyphIsProvided32(probes_[i].get(), static_cast<Uint32>(c))) {
            face = static_cast<int>(i);
            break;
        }
    }
    coverage_.emplace(c, face);
    return face < 0 ? std::nullopt : std::optional<std::size_t>(face);
}

bool FontChain::provides(std::size_t face, char32_t codePoint) const {
    return face < probes_.size() &&
           TTF_GlyphIsProvided32(probes_[face].get(), static_cast<Uint32>(codePoint)) != 0;
}

TTF_Font* FontChain::font(std::size_t face, int pixelSize) {
    if (face >= faces_.size()) {
        return nullptr;
    }
    // Clamped before the key is built, so sizes 0 and -5 share the entry for size 1.
    pixelSize = std::clamp(pixelSize, 1, 1024);
    const auto key = std::make_pair(face, pixelSize);
    if (auto it = open_.find(key); it != open_.end()) {
        return it->second.get();
    }
    const FontFace& f = faces_[face];
    TtfFontPtr font(TTF_OpenFontIndex(f.file.c_str(), pixelSize, f.index));
    if (font) {
        TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
        if (!f.script.empty()) {
            TTF_SetFontScriptName(font.get(), f.script.c_str());
        }
        if (f.rightToLeft) {
            TTF_SetFontDirection(font.get(), TTF_DIRECTION_RTL);
        }
    }
    // A failed open is stored as null and not retried while the entry lasts. Emptying the set
    // closes its fonts, so a pointer from an earlier call must not be kept across a later one. The
    // new font is not in the set yet and survives.
    TTF_Font* raw = font.get();
    if (open_.size() > 64) {
        open_.clear(); // sizes come and go (animated texts); keep the set small
    }
    open_.emplace(key, std::move(font));
    return raw;
}

} // namespace platform
