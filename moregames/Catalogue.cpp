/*
 * Reads the text of a games catalogue into checked entries. readCatalogue first passes the raw
 * text through catalogueTextProblem, so oversized, too deeply nested or entity-declaring text is
 * turned away before the XML parser builds anything from it. It then parses, confirms the root
 * element and checks the games one by one. Faults come in two grades: a broken catalogue sets
 * `error` and ends the reading, while an unacceptable picture name only moves that game to
 * `refused`. Names are kept unique within the catalogue and against the games already known.
 */
#include "moregames/Catalogue.h"

#include <algorithm>
#include <exception>

namespace game {

// The first entry with a name wins: a duplicate is dropped and reported as false, leaving the
// stored one unchanged.
bool Catalogue::add(Entry entry) {
    if (contains(entry.Naziv))
        return false;
    entries_.push_back(std::move(entry));
    return true;
}

// The result points into this catalogue's own list, so it must not be kept longer than the
// catalogue.
const Catalogue::Entry* Catalogue::find(std::string_view naziv) const {
    for (const Entry& e : entries_)
        if (e.Naziv == naziv)
            return &e;
    return nullptr;
}

// Returns the first problem found, or nothing when the text may go to the parser. It does not
// prove that the text is well-formed. The size is tested first, which bounds the work of the scans
// below.
std::optional<std::string> catalogueTextProblem(std::string_view text,
                                                const CatalogueLimits& limits) {
    if (text.size() > limits.maxBytes)
        return "the catalogue is " + std::to_string(text.size()) + " bytes, over the limit of " +
               std::to_string(limits.maxBytes);
    // Wherever they stand (a catalogue never needs them), a document type or an entity
    // declaration refuses the text.
    for (std::string_view marker : {"<!DOCTYPE", "<!ENTITY"})
        if (text.find(marker) != std::string_view::npos)
            return std::string("the catalogue declares a document type or entities");
    // One pass over the markup: comments, CDATA and processing instructions are skipped, a
    // document type (where entities are declared) is refused, and the depth of open elements is
    // counted. Text that is no XML is left for the parser to report.
    int depth = 0;
    std::size_t i = 0;
    // With no end marker left, `i` moves to the end of the text and the scan loop stops at its
    // next search.
    auto skipPast = [&](std::string_view end) {
        const std::size_t at = text.find(end, i);
        i = at == std::string_view::npos ? text.size() : at + end.size();
    };
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            // Comments and CDATA also begin with "<!", so they must be tested before this branch.
            // It also catches spellings that the case-sensitive search above misses, such as
            // "<!doctype".
            return std::string("the catalogue declares a document type or entities");
        } else if (rest.starts_with("</")) {
            --depth;
            skipPast(">");
        } else {
            // A start tag: find its end outside quoted attribute values.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    // Only the quote character that opened the value closes it, so the ">" in
                    // t="a>b" or an apostrophe inside double quotes does not end the tag.
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= text.size())
                break; // unterminated: the parser says so
            // A self-closing tag ends in "/>" and leaves the depth alone: "<a><b/><c>" counts 1,
            // 1, 2. Elements nested exactly maxDepth deep still pass.
            if (text[j - 1] != '/' && ++depth > limits.maxDepth)
                return "the catalogue nests elements deeper than " +
                       std::to_string(limits.maxDepth);
            i = j + 1;
        }
    }
    // Entity references other than the predefined and numeric ones would need a declaration.
    for (std::size_t a = text.find('&'); a != std::string_view::npos; a = text.find('&', a + 1)) {
        // This search covers the whole text, so an unknown entity inside a comment or CDATA is
        // refused as well. The distance includes the ampersand, so the names examined have at most
        // 11 bytes.
        const std::size_t semi = text.find(';', a);
        if (semi == std::string_view::npos || semi - a > 12)
            continue; // no reference: the parser decides
        const std::string_view name = text.substr(a + 1, semi - a - 1);
        if (!(name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos" ||
              name.starts_with('#')))
            return "the catalogue uses the undeclared entity &" + std::string(name) + ";";
    }
    return std::nullopt;
}

// Accepts only a plain file name, and returns the reason when it is not one. `xmlName` is the name
// of the catalogue's own file, which a picture must not share.
std::optional<std::string> pictureNameProblem(std::string_view slika, std::string_view xmlName) {
    if (slika.empty())
        return std::string("an empty picture name");
    if (slika.size() > 255)
        return std::string("a picture name over 255 bytes");
    if (slika.find('/') != std::string_view::npos || slika.find('\\') != std::string_view::npos)
        return "the picture name \"" + std::string(slika) + "\" holds a path separator";
    // Two dots are refused anywhere in the name, so "a..b.png" fails too, while a single leading
    // dot passes.
    if (slika == "." || slika.find("..") != std::string_view::npos)
        return "the picture name \"" + std::string(slika) + "\" holds \"..\"";
    // Catches drive prefixes such as "C:picture.png", which contain no separator for the test
    // above to find.
    if (slika.size() >= 2 && slika[1] == ':')
        return "the picture name \"" + std::string(slika) + "\" is an absolute path";
    // The cast is needed where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative and count as control bytes.
    if (std::any_of(slika.begin(), slika.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return std::string("the picture name holds control bytes");
    // The prefix test also covers names that continue after ".tmp".
    if (slika == xmlName || slika.starts_with(std::string(xmlName) + ".tmp"))
        return "the picture name \"" + std::string(slika) + "\" is the catalogue's own file";
    return std::nullopt;
}

// Callers should look at `error` before using the rest: when a game fails partway, the entries
// accepted before it are still in the result.
CatalogueRead readCatalogue(std::string_view text, std::string_view what, const Catalogue& known,
                            std::string_view xmlName, const CatalogueLimits& limits) {
    CatalogueRead out;
    if (auto problem = catalogueTextProblem(text, limits)) {
        out.error = std::string(what) + ": " + *problem;
        return out;
    }
    try {
        out.document = engine::XmlDocument::fromText(text, what);
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
    // Well-formed XML of another kind (a network's sign-in page answering in the server's
    // place) is no catalogue, not an empty one.
    if (const engine::XmlNode root = out.document->root(); !root || root.name() != "orvGames") {
        // The root name is cut to 64 bytes to keep the message short, and stays empty if there is
        // no root.
        out.error = std::string(what) + ": not a catalogue (the document is <" +
                    (root ? root.name().substr(0, 64) : std::string()) + ">, not <orvGames>)";
        // Dropping the document keeps a foreign page from being used as a catalogue.
        out.document.reset();
        return out;
    }
    std::vector<engine::XmlNode> games;
    try {
        games = out.document->selectNodes("orvGames/Igra");
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
    for (const engine::XmlNode& igra : games) {
        // Only accepted games count towards the limit, not refused ones. Exactly maxEntries are
        // allowed; one more game element fails the whole catalogue.
        if (out.entries.size() >= limits.maxEntries) {
            out.error =
                std::string(what) + ": more than " + std::to_string(limits.maxEntries) + " games";
            return out;
        }
        const engine::XmlNode naziv = igra.child("Naziv");
        const engine::XmlNode slika = igra.child("Slika");
        const engine::XmlNode adresa = igra.child("Adresa");
        // The elements only have to exist here; an empty "Slika" is dealt with by
        // pictureNameProblem. When several are missing, the message names the first in the order
        // Naziv, Slika, Adresa.
        if (!naziv || !slika || !adresa) {
            out.error = std::string(what) + ": a game without its " +
                        (!naziv ? "Naziv" : (!slika ? "Slika" : "Adresa"));
            return out;
        }
        // The values are given in the order address, name, picture. As they are all text, swapping
        // two would still compile.
        Catalogue::Entry entry{adresa.innerText(), naziv.innerText(), slika.innerText()};
        if (entry.Naziv.size() > limits.maxFieldBytes ||
            entry.Slika.size() > limits.maxFieldBytes ||
            entry.Adresa.size() > limits.maxFieldBytes) {
            out.error = std::string(what) + ": a field over " +
                        std::to_string(limits.maxFieldBytes) + " bytes";
            return out;
        }
        // Tested before the picture name, so a repeated game is an error even if its picture would
        // be refused. A refused game is not in `entries`, so a later game with its name can still
        // be accepted.
        if (known.contains(entry.Naziv) || out.entries.contains(entry.Naziv)) {
            out.error = std::string(what) + ": the game \"" + entry.Naziv + "\" comes twice";
            return out;
        }
        if (auto problem = pictureNameProblem(entry.Slika, xmlName)) {
            out.refused.push_back(std::string(what) + ": game \"" + entry.Naziv + "\" left out, " +
                                  *problem);
            continue;
        }
        // The duplicate test above has already ruled out a false result from add. The entry is
        // moved last because the messages before this still read it.
        out.entries.add(std::move(entry));
    }
    return out;
}

} // namespace game
