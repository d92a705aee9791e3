#pragma once

// One game of the more-games catalogue: the address its banner opens (a store page), its name
// (the entry's key in the catalogue) and the file name of its banner picture, relative both to
// the catalogue server's path and to the cache folder. Every banner object of the more-games
// column carries one, filled from the catalogue when the column is built.

#include "engine/Component.h"

#include <string>

namespace game {

class IgraPodaci : public engine::Component {
public:
    DRESSUP_COMPONENT(IgraPodaci)

    // A catalogue entry as plain data (what the catalogue holds, in its order).
    struct Zapis {
        std::string Adresa;
        std::string Naziv;
        std::string Slika;
        bool operator==(const Zapis&) const = default;
    };

    std::string Adresa;
    std::string Naziv;
    std::string Slika;

    IgraPodaci() = default;
    IgraPodaci(std::string naziv, std::string slika, std::string adresa);

    const std::string& getAdresa() const { return Adresa; }
    void set(const Zapis& entry);
    Zapis zapis() const { return {Adresa, Naziv, Slika}; }

    void visit(engine::Visitor& v) override;
};

} // namespace game
