/*
 * Fills a scene's labels from the file of the stored language. At start the texts are read once,
 * then written by position, first through a fixed table and then through the entries of Natpisi;
 * Arabic gets a last pass that puts them in visual order. A missing target or a position outside
 * the file's texts is skipped, so that label keeps what it showed.
 */
#include "ui/Lokalizacija.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/TextAsset.h"
#include "engine/TextMesh.h"
#include "engine/UIText.h"
#include "ui/LanguageFile.h"

#include <array>
#include <utility>

namespace game {

void LokalizovaniNatpis::visit(engine::Visitor& v) {
    v.field("text", text);
    v.field("mesh", mesh);
    v.field("pozicija", pozicija);
    v.field("obrni", obrni);
    v.field("redova", redova);
}

void LokalizovaniNatpis::apply(const std::vector<std::string>& texts) const {
    if (pozicija < 0 || static_cast<std::size_t>(pozicija) >= texts.size())
        return;
    const std::string& value = texts[static_cast<std::size_t>(pozicija)];
    if (text)
        text->text = value;
    if (mesh)
        mesh->text = redova == 2 ? jezik::twoBalancedLines(value) : value;
}

namespace {

// (label, file position)
constexpr std::array<std::pair<std::size_t, std::size_t>, 10> kPlayLabels{{
    {0, 0},
    {3, 1},
    {4, 27},
    {5, 5},
    {6, 6},
    {7, 7},
    {9, 9},
    {10, 10},
    {11, 11},
    {12, 29},
}};

} // namespace

void Lokalizacija::start() {
    Lokalizuj();
}

void Lokalizacija::Lokalizuj() {
    const std::string code = jezik::storedCode(runtime());
    const std::vector<std::string> texts = jezik::readTexts(runtime(), code, aset);
    // The pair {4, 27} writes texts[27] to Tekstovi[4], and only when the file has at least 28
    // texts.
    for (const auto& [label, position] : kPlayLabels)
        if (label < Tekstovi.size() && Tekstovi[label] && position < texts.size())
            Tekstovi[label]->text = texts[position];
    for (const auto& natpis : Natpisi)
        natpis.apply(texts);
    // Comes after apply, which has already broken two-row texts: reversing first would put a
    // sentence's end on the upper line.
    if (code == jezik::kArabic) {
        SrediArapski();
        for (const auto& natpis : Natpisi)
            if (natpis.obrni && natpis.mesh)
                natpis.mesh->text = jezik::visualOrder(natpis.mesh->text);
    }
}

// Rewrites the labels in place, so it expects texts in logical order; a second call on the same
// texts would turn them round again.
void Lokalizacija::SrediArapski() {
    for (auto* label : Tekstovi)
        if (label)
            label->text = jezik::visualOrder(label->text);
}

void Lokalizacija::visit(engine::Visitor& v) {
    v.field("Tekstovi", Tekstovi);
    v.list("Natpisi", Natpisi);
    v.operation("Lokalizuj", [this] { Lokalizuj(); });
    v.operation("SrediArapski", [this] { SrediArapski(); });
}

} // namespace game
