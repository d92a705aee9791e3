// Language files and the downloaded catalogue through the XML reader: no crash, no stack
// exhaustion however deep the nesting, and every document read can be walked and written.

#include "engine/XmlDocument.h"
#include "ui/LanguageFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        (void)game::jezik::textsByPosition(text, "Lokalizacija/fuzz");
    } catch (const engine::XmlError&) {
    }
    try {
        const auto doc = engine::XmlDocument::fromText(text, "banner.xml");
        for (const auto& game : doc.selectNodes("//Igra")) {
            (void)game.child("Naziv").innerText();
            (void)game.attribute("id");
        }
        (void)doc.root().innerText();
        (void)doc.toString(false);
    } catch (const engine::XmlError&) {
    }
    return 0;
}
