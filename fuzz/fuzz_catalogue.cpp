// libFuzzer target for the more-games catalogue reader: any text, as the server or the cache may
// hand it over. Beyond "no crash, no leak, no hang", every read must keep its promises: no entry
// with a picture name that could leave the cache folder, no name twice, nothing over the limits,
// and text over the size cap or with a document type always refused.

#include "moregames/Catalogue.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    game::CatalogueLimits limits;
    limits.maxBytes = 32u << 10; // below the inputs' length limit, so the cap is met too
    game::Catalogue knownEntries;
    knownEntries.add({"https://x.example/", "Known", "known.png"});
    const game::Catalogue* const known = &knownEntries;
    for (const game::Catalogue* base : {static_cast<const game::Catalogue*>(nullptr), known}) {
        const game::CatalogueRead read = game::readCatalogue(
            text, "fuzz", base ? *base : game::Catalogue{}, "banner.xml", limits);
        std::set<std::string> names;
        if (read.entries.size() > limits.maxEntries)
            __builtin_trap();
        for (const auto& e : read.entries) {
            if (game::pictureNameProblem(e.Slika, "banner.xml"))
                __builtin_trap();
            if (!names.insert(e.Naziv).second || (base && base->contains(e.Naziv)))
                __builtin_trap();
            if (e.Naziv.size() > limits.maxFieldBytes || e.Slika.size() > limits.maxFieldBytes ||
                e.Adresa.size() > limits.maxFieldBytes)
                __builtin_trap();
        }
        if (size > limits.maxBytes && (read.error.empty() || read.document))
            __builtin_trap();
        if (text.find("<!DOCTYPE") != std::string_view::npos && read.document)
            __builtin_trap();
    }
    return 0;
}
