/*
 * Moves a catalogue entry's three strings into a banner component and exposes them to the visitor.
 */
#include "moregames/IgraPodaci.h"

#include <utility>

namespace game {

// The parameters run name, picture, address, unlike the members.
IgraPodaci::IgraPodaci(std::string naziv, std::string slika, std::string adresa)
    : Adresa(std::move(adresa)), Naziv(std::move(naziv)), Slika(std::move(slika)) {}

void IgraPodaci::set(const Zapis& entry) {
    Adresa = entry.Adresa;
    Naziv = entry.Naziv;
    Slika = entry.Slika;
}

void IgraPodaci::visit(engine::Visitor& v) {
    v.field("Adresa", Adresa);
    v.field("Naziv", Naziv);
    v.field("Slika", Slika);
}

} // namespace game
