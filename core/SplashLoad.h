#pragma once

// The first loader: preloads "HomeWork" with its activation held, shows the preload's progress
// in `loadingProgress`, and one frame after its start either shows `ContinueBtn` (no host) or
// asks the host with "prikaziContinue". The host's answer "nastaviContinueIzAS" (to this object,
// "Loader") releases the scene 0.25 seconds later; a release before the load has finished is
// kept, and the scene shows as soon as it is complete. The continue button calls OpenScene.
//
// When the host has not answered after `hostAnswerTimeout` seconds (or its call failed), the
// continue button is shown anyway, so the player is never stuck on this screen.

#include "engine/Component.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
class ScenePreload;
class UIImage;
} // namespace engine

namespace game {

class SplashLoad : public engine::Component {
public:
    DRESSUP_COMPONENT(SplashLoad)

    // The preload of "HomeWork".
    std::shared_ptr<engine::ScenePreload> async;
    engine::UIImage* loadingProgress = nullptr;
    engine::GameObject* ContinueBtn = nullptr;
    engine::GameObject* LoadingGO = nullptr;
    // Seconds (unscaled) to wait for the host's answer before showing the continue button.
    float hostAnswerTimeout = 5;

    void nastaviContinueIzAS(const std::string& nesto);
    // Releases the held activation of "HomeWork".
    void OpenScene();

    void visit(engine::Visitor& v) override;

protected:
    void start() override;
    void update() override;

private:
    engine::Routine Check();
    engine::Routine WaitForHost();
    engine::Routine OpenAfterAnswer();

    bool answered_ = false;
    bool releaseRequested_ = false;
    bool errorReported_ = false;
};

} // namespace game
