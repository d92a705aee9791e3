#include "ui/LanguageFile.h"

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/TextAsset.h"
#include "engine/XmlDocument.h"

#include <exception>

namespace game::jezik {

std::string storedCode(engine::Runtime& runtime) {
    return runtime.prefs().getString(kPreferenceKey, "");
}

std::shared_ptr<engine::TextAsset> loadFile(engine::Runtime& runtime, const std::string& code) {
    auto& resources = runtime.resources();
    // An empty code would name the folder itself; it has no file of its own.
    if (!code.empty())
        if (auto asset = resources.loadText(std::string(kFolder) + code))
            return asset;
    return resources.loadText(std::string(kFolder) + std::string(kEnglish));
}

std::vector<std::string> textsByPosition(std::string_view xml, std::string_view what) {
    const auto doc = engine::XmlDocument::fromText(xml, what);
    // The files open with their root element; a declaration before it (which the files must
    // not have) would otherwise hide every text.
    engine::XmlNode first = doc.firstNode();
    if (!first || !first.isElement())
        first = doc.root();
    std::vector<std::string> out;
    if (!first)
        return out;
    for (const auto& node : first.childNodes())
        out.push_back(node.innerText());
    return out;
}

std::vector<std::string> readTexts(engine::Runtime& runtime, const std::string& code,
                                   std::shared_ptr<engine::TextAsset>& asset) {
    asset = loadFile(runtime, code);
    if (!asset)
        return {};
    try {
        return textsByPosition(asset->text(), std::string(kFolder) + asset->name());
    } catch (const std::exception& e) {
        runtime.log().error(e.what());
        return {};
    }
}

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 1 for a byte that starts none.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (n == 1 || i + n > text.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    // Overlong forms, surrogates and code points past U+10FFFF are no characters.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 1;
    return n;
}

} // namespace

std::string reversedByCharacter(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceLength(text, i);
        characters.push_back(text.substr(i, n));
        i += n;
    }
    std::string out;
    out.reserve(text.size());
    for (auto it = characters.rbegin(); it != characters.rend(); ++it)
        out.append(*it);
    return out;
}

} // namespace game::jezik
