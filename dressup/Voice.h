#pragma once

// The play scene's sound board: effect sounds and the characters' voice lines, each heard only
// while the preference "sound" is 1 (a missing key counts as 0).
//
// Voice lines: DinahPrica, AriaPrica, PhilipPrica and Character4Prica put the next line of their
// character's list into the audio source of "Scena<k>/Character<k>" and play it. The four lists
// share one counter `i`, which moves on even while sound is off; when it has run past the end of
// a (shorter) list it starts that list again from its first line.

#include "engine/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace game {

class Voice : public engine::Component {
public:
    DRESSUP_COMPONENT(Voice)

    std::vector<std::shared_ptr<engine::AudioClip>> dinahVoices;
    std::vector<std::shared_ptr<engine::AudioClip>> ariaVoices;
    std::vector<std::shared_ptr<engine::AudioClip>> philipVoices;
    std::vector<std::shared_ptr<engine::AudioClip>> character4Voices;

    engine::AudioSource* klik = nullptr;
    engine::AudioSource* klikShuffle = nullptr;
    engine::AudioSource* kamera = nullptr;
    engine::AudioSource* klikSwipe = nullptr;
    engine::AudioSource* klikPostavljanjeOdece = nullptr;
    engine::AudioSource* loading = nullptr;

    // Index of the next voice line, one for all four lists.
    int i = 0;

    void PlaySoundKlik();
    void PlaySoundKlikShuffle();
    void PlaySoundKamera();
    void PlaySwipe();
    void PlayPostaviOdecu();
    void PlaySoundLoading();
    void UgasiSoundLoading();

    void DinahPrica();
    void AriaPrica();
    void PhilipPrica();
    void Character4Prica();

    void visit(engine::Visitor& v) override;

private:
    bool soundOn() const;
    void play(engine::AudioSource* source, const char* field);
    void prica(int character, const std::vector<std::shared_ptr<engine::AudioClip>>& lines);
};

} // namespace game
