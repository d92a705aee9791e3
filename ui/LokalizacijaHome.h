#pragma once

// The home scene's labels in the player's language. Once, before its first frame, it reads the
// language like Lokalizacija does and writes position 17 into `quitText` (the quit dialog's
// question) and position 28 into `rateText` (the rating dialog's text). Its 3D text labels
// `Tekstovi` are not filled from the file; for the exact code "local_ar" they are put in the
// order their characters are seen (jezik::visualOrder: reversed, numbers and Latin runs kept in
// their own order; the interface texts are shaped by the text renderer and stay as
// they are). `Natpisi` names further captions by file position; in Arabic those aligned to the
// left of their rectangle are aligned to its right, and the 3D texts of entries marked `obrni`
// are reversed like Tekstovi.

#include "engine/Component.h"
#include "ui/Lokalizacija.h"

#include <memory>
#include <vector>

namespace engine {
class TextAsset;
class TextMesh;
class UIText;
} // namespace engine

namespace game {

class LokalizacijaHome : public engine::Component {
public:
    DRESSUP_COMPONENT(LokalizacijaHome)

    engine::UIText* quitText = nullptr;
    engine::UIText* rateText = nullptr;
    std::vector<engine::TextMesh*> Tekstovi;
    std::vector<LokalizovaniNatpis> Natpisi;
    std::shared_ptr<engine::TextAsset> aset;

    void Lokalizuj();
    void SrediArapski();

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
};

} // namespace game
