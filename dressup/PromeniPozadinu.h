#pragma once

// The play scene's background picture and its six ambience objects. Background n is the first
// picture under "Pozadine/<n>"; background 0 is the default one.
//   SetBackground(n)   shows background n (only the picture changes)
//   Promeni(shuffle)   the default background, with the ambiences switched on when the music
//                      preference "zvuk" is 1 (it keeps its last reading when the key is missing)
//                      and poz1 active
//   ResetPozadine()    no picture, the six ambience objects inactive
//   UgasiZvukPozadine() the six ambiences switched off
//   decodeAhead(open)  while the side panel is open (true when it opens, false when it
//                      goes), its backgrounds 1..6 are kept and those not shown decoded on a
//                      worker, so that a tap finds its picture decoded
// Every call releases the assets nothing shows any more. A background number without art is a
// failure of the call (it throws; the picture stays), so the caller's remaining steps do not run.

#include "engine/Component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
class Sprite;
class SpriteRenderer;
} // namespace engine

namespace game {

class PromeniPozadinu : public engine::Component {
public:
    DRESSUP_COMPONENT(PromeniPozadinu)

    engine::SpriteRenderer* pozadinaSprite = nullptr;
    engine::GameObject* poz1 = nullptr;
    engine::GameObject* poz2 = nullptr;
    engine::GameObject* poz3 = nullptr;
    engine::GameObject* poz4 = nullptr;
    engine::GameObject* poz5 = nullptr;
    engine::GameObject* poz6 = nullptr;
    // The last reading of the music preference.
    std::int32_t zvuk = 0;

    void SetBackground(int num);
    void Promeni(bool shuffle);
    void ResetPozadine();
    void UgasiZvukPozadine();
    void decodeAhead(bool open);

    // A counter kept beside the default background: a plain call steps it 0..6 round, a
    // shuffle's call draws it from 1 to 5, ResetPozadine puts it to 0. Nothing reads it.
    int redBroj() const { return red_broj; }

    void visit(engine::Visitor& v) override;

private:
    std::array<engine::GameObject*, 6> sounds() const;
    void setSoundsEnabled(bool enabled);
    void show(int num);

    void decodeAheadNotShown();

    int red_broj = 0;
    std::vector<std::shared_ptr<engine::Sprite>> ahead_; // the side panel's, while it is open
};

} // namespace game
