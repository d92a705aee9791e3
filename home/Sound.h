#pragma once

// The home scene's sounds: the ambience and the click, and the characters' introduction lines,
// which play on the audio source of each character's button on the carousel
// ("Characters/Holder/ScrollRect/Holder/Button1" to "Button4"). Everything follows the
// preference "sound" (1 on; anything else, or no key, off).

#include "engine/Component.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace game {

class Sound : public engine::Component {
public:
    DRESSUP_COMPONENT(Sound)

    engine::AudioSource* homeScena = nullptr;
    engine::AudioSource* click = nullptr;
    std::int32_t sound = 0;
    std::shared_ptr<engine::AudioClip> introduceDinah;
    std::shared_ptr<engine::AudioClip> introduceAria;
    std::shared_ptr<engine::AudioClip> introducePhilip;
    std::shared_ptr<engine::AudioClip> introduceCharacter4;

    static constexpr std::string_view kButtonPath = "Characters/Holder/ScrollRect/Holder/Button";

    void PlayIntroduceDinah();
    void PlayIntroduceAria();
    void PlayIntroducePhilip();
    void PlayIntroduceCharacter4();
    void PlayClickSound();
    // Each only looks its character's button up; a line that is playing goes on.
    void StopIntroduceCharacter1();
    void StopIntroduceCharacter2();
    void StopIntroduceCharacter3();
    void StopIntroduceCharacter4();

    // The audio source on character button 1 to 4, or nullptr.
    engine::AudioSource* characterSource(int number) const;

    void visit(engine::Visitor& v) override;

protected:
    void start() override;

private:
    void playIntroduction(int number, const std::shared_ptr<engine::AudioClip>& clip, bool louder);
};

} // namespace game
