#pragma once

// The play scene's labels in the player's language. Once, before its first frame, it reads the
// language code from the preference "jezik" ("" when missing), loads the text resource
// "Lokalizacija/<code>" (English when there is none, or when it is no XML document) and writes
// the file's texts, by position among the root element's child nodes, into its 3D text labels:
//
//   Tekstovi[0] <- 0    Tekstovi[3] <- 1    Tekstovi[4] <- 27   Tekstovi[5] <- 5
//   Tekstovi[6] <- 6    Tekstovi[7] <- 7    Tekstovi[9] <- 9    Tekstovi[10] <- 10
//   Tekstovi[11] <- 11  Tekstovi[12] <- 29
//
// The other entries keep their scene texts. For the exact code "local_ar" every entry of
// Tekstovi is then reversed (SrediArapski, jezik::visualOrder: character by character, a number or
// a Latin run such as the version "1.0" keeping its own order), so the right-to-left text reads
// correctly on a renderer that lays characters out left to right.
//
// `Natpisi` names further labels (interface or 3D texts) by file position, for captions the
// scene wants in the player's language; they are not reversed, except the 3D texts of entries
// marked `obrni`, which are reversed for "local_ar" like Tekstovi.

#include "engine/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class TextAsset;
class TextMesh;
class UIText;
} // namespace engine

namespace game {

// One caption filled from a file position: an interface text or a 3D text (either may be
// empty).
struct LokalizovaniNatpis {
    engine::UIText* text = nullptr;
    engine::TextMesh* mesh = nullptr;
    int pozicija = 0;
    bool obrni = false; // the 3D text is reversed for Arabic, like Tekstovi (line by line)
    int redova = 1;     // 2: the 3D text is broken into two balanced lines
    // Sets the labels to the text at `pozicija`; a position the file lacks changes nothing.
    void apply(const std::vector<std::string>& texts) const;
    void visit(engine::Visitor& v);
};

class Lokalizacija : public engine::Component {
public:
    DRESSUP_COMPONENT(Lokalizacija)

    std::vector<engine::TextMesh*> Tekstovi;
    std::vector<LokalizovaniNatpis> Natpisi;
    // The language file in use, held for the scene's life.
    std::shared_ptr<engine::TextAsset> aset;

    void Lokalizuj();
    void SrediArapski();

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
