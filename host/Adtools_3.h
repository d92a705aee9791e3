#pragma once

// The game's one entry point for advertising, the store's rating page and the facade's camera
// and storage permissions. The operations are static and take the runtime whose host they reach
// (any component passes runtime()); each is one host call and is skipped without the host.
//
//   Adtools_3::HideBanner(runtime());
//   Adtools_3::showInterstitial(runtime(), "Save!");
//
// A failing advertisement call (interstitial, banner shown or hidden) is logged and the caller's
// step goes on: ads never stop the game. Any other failing host call throws into the caller
// (its step ends, the engine logs it), except the two permission requests, which clear their
// flag instead.
//
// One facade lives at a time: the first one created becomes Instance and survives scene changes;
// a later one (the next scene's copy) destroys its own object when it is created. The host's
// permission answers reach the instance as the messages "GivePremissionToCameraFromAS" and
// "GivePremissionToGalleryFromAS" with "true" or "false" (any letter case); any other text is
// an error of that message and leaves the flag as it was.

#include "engine/Component.h"

#include <string>

namespace game {

class Adtools_3 : public engine::Component {
public:
    DRESSUP_COMPONENT(Adtools_3)

    ~Adtools_3() override;

    // The live facade; empty when none is.
    static Adtools_3* Instance;
    // What the host reported in this run; never stored.
    static bool hasCameraPremission;
    static bool hasReadGalleryPremission;

    // "Eclipse_Reklame" with the placement ("Save!", "GameOver_A", "Done 2", "BackToHome").
    static void showInterstitial(engine::Runtime& runtime, const std::string& lokacija);
    static void ShowBanner(engine::Runtime& runtime);
    // Logs a line first.
    static void HideBanner(engine::Runtime& runtime);
    static void moreGames(engine::Runtime& runtime);
    // "Rate" with the game's configured store page.
    static void Rate(engine::Runtime& runtime);
    static void AskForCameraPremission(engine::Runtime& runtime);
    static void AskForReadGalleryPremission(engine::Runtime& runtime);

    // Host callbacks. Throw std::invalid_argument for a text that is not a boolean.
    void GivePremissionToCameraFromAS(const std::string& itsBool);
    void GivePremissionToGalleryFromAS(const std::string& itsBoolGallery);

    void visit(engine::Visitor& v) override;

    // "true" / "false" in any letter case; anything else throws std::invalid_argument.
    static bool parseBool(const std::string& text);

protected:
    void awake() override;
    void onEnable() override;
    void onDestroy() override;
};

} // namespace game
