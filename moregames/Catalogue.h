#pragma once

// The more-games catalogue ("banner.xml") as the game reads it, from the cache or from the
// server:
//
//   <orvGames>
//     <Igra><Naziv>Lantern Fable</Naziv><Slika>lantern.png</Slika>
//           <Adresa>https://...</Adresa></Igra>
//     ...
//   </orvGames>
//
// A document whose root element is not "orvGames" is no catalogue (a read error, not an empty
// catalogue). Entries are the "orvGames/Igra" elements in file order; each field is the whole text
// of the first child of that name; other elements and attributes are ignored. The text comes from
// outside, so before it is parsed it must be at most `maxBytes` long, declare no document type
// or entities, and nest no deeper than `maxDepth` elements; otherwise it is refused like text
// that is no XML. A picture name that could reach outside the cache folder (a separator, "..",
// an absolute path, control bytes) or that names the catalogue file itself is refused: its entry
// is left out and the reason noted.

#include "engine/XmlDocument.h"
#include "moregames/IgraPodaci.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Entries by name, in the order they were added.
class Catalogue {
public:
    using Entry = IgraPodaci::Zapis;

    // False (and nothing added) when an entry of that name is already there.
    bool add(Entry entry);
    bool contains(std::string_view naziv) const { return find(naziv) != nullptr; }
    const Entry* find(std::string_view naziv) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const Catalogue&) const = default;

private:
    std::vector<Entry> entries_;
};

struct CatalogueLimits {
    std::size_t maxBytes = 256u << 10; // the whole text
    int maxDepth = 8;                  // elements inside elements
    std::size_t maxEntries = 500;
    std::size_t maxFieldBytes = 2048; // each of Naziv, Slika, Adresa
};

struct CatalogueRead {
    // The parsed document, when the text passed the checks and is a catalogue's XML.
    std::optional<engine::XmlDocument> document;
    // The entries read, in file order, up to the first fault.
    Catalogue entries;
    // The first fault that ended the read ("" when every entry was read): text refused or not
    // XML, an entry without one of its fields, a repeated name.
    std::string error;
    // Entries left out for unsafe picture names (the read went on past them).
    std::vector<std::string> refused;
};

// Reads a catalogue text. `what` names it in messages. Entries already in `known` count as
// repeats (the cached read adds to the catalogue in use); `xmlName` is the catalogue's file
// name, which no picture may take. Never throws.
CatalogueRead readCatalogue(std::string_view text, std::string_view what,
                            const Catalogue& known = {}, std::string_view xmlName = "banner.xml",
                            const CatalogueLimits& limits = {});

// Why a catalogue text must not be parsed (too long, a document type or entity, too deep), or
// nothing when it may be.
std::optional<std::string> catalogueTextProblem(std::string_view text,
                                                const CatalogueLimits& limits = {});

// Why `slika` must not name a file in the cache folder, or nothing when it may. `xmlName` is the
// catalogue's own file name there.
std::optional<std::string> pictureNameProblem(std::string_view slika, std::string_view xmlName);

} // namespace game
