/*
 * Fills the home scene's captions from the stored language's texts, then adapts them for Arabic.
 * start() runs Lokalizuj, which writes the captions taken from the file first; SrediArapski and
 * the mirroring come after, because they rework the text and alignment already in the labels.
 */
#include "ui/LokalizacijaHome.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/TextAsset.h"
#include "engine/TextMesh.h"
#include "engine/UIText.h"
#include "ui/LanguageFile.h"

namespace game {

namespace {
// Positions count from zero, so a file needs at least 18 texts to fill the first label and 29 for
// the second.
constexpr std::size_t kQuitPosition = 17;
constexpr std::size_t kRatePosition = 28;

// Centred and right-hand anchors come back unchanged, so a second pass leaves UpperRight where the
// first put it.
engine::TextAnchor mirroredAlignment(engine::TextAnchor a) {
    switch (a) {
    case engine::TextAnchor::UpperLeft:
        return engine::TextAnchor::UpperRight;
    case engine::TextAnchor::MiddleLeft:
        return engine::TextAnchor::MiddleRight;
    case engine::TextAnchor::LowerLeft:
        return engine::TextAnchor::LowerRight;
    default:
        return a;
    }
}
} // namespace

void LokalizacijaHome::start() {
    Lokalizuj();
}

void LokalizacijaHome::Lokalizuj() {
    const std::string code = jezik::storedCode(runtime());
    const std::vector<std::string> texts = jezik::readTexts(runtime(), code, aset);
    // An unset label, or a position past the end of a shorter file, keeps its scene text.
    if (quitText && kQuitPosition < texts.size())
        quitText->text = texts[kQuitPosition];
    if (rateText && kRatePosition < texts.size())
        rateText->text = texts[kRatePosition];
    for (const auto& natpis : Natpisi)
        natpis.apply(texts);
    if (code == jezik::kArabic) {
        SrediArapski();
        // Captions that start at their rectangle's left edge start at its right edge in
        // Arabic, which reads from the right.
        for (const auto& natpis : Natpisi) {
            if (natpis.text)
                natpis.text->alignment = mirroredAlignment(natpis.text->alignment);
            // Has to follow apply, which would overwrite the reversed text.
            if (natpis.obrni && natpis.mesh)
                natpis.mesh->text = jezik::visualOrder(natpis.mesh->text);
        }
    }
}

void LokalizacijaHome::SrediArapski() {
    for (auto* label : Tekstovi)
        if (label)
            label->text = jezik::visualOrder(label->text);
}

void LokalizacijaHome::visit(engine::Visitor& v) {
    v.field("quitText", quitText);
    v.field("rateText", rateText);
    v.field("Tekstovi", Tekstovi);
    v.list("Natpisi", Natpisi);
    v.operation("Lokalizuj", [this] { Lokalizuj(); });
    v.operation("SrediArapski", [this] { SrediArapski(); });
}

} // namespace game
