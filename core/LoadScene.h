#pragma once

// The loader of the home scene: hides the banner when created, preloads "ScenaMain" with its
// activation held and counts a percentage in `text` from 1 by 0.7 a frame ("2%" after the first
// frame, "100%" last; the count is not the real progress). When the count has finished it hides
// `LoadingGO` and, one frame later, shows `ContinueBtn` (no host) or asks the host with
// "prikaziContinue". The answer "nastaviContinueIzAS" (to this object, "Loader"; the continue
// button sends the same) hides the button, shows the indicator and releases "ScenaMain" 0.1
// seconds later; a release before the load has finished shows the scene once it is complete.
//
// When the host has not answered after `hostAnswerTimeout` seconds (or its call failed), the
// continue button is shown anyway.

#include "engine/Component.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
class ScenePreload;
class UIText;
} // namespace engine

namespace game {

class LoadScene : public engine::Component {
public:
    DRESSUP_COMPONENT(LoadScene)

    // The preload of "ScenaMain".
    std::shared_ptr<engine::ScenePreload> asyncLoad;
    engine::GameObject* ContinueBtn = nullptr;
    engine::GameObject* LoadingGO = nullptr;
    engine::GameObject* BlackScreen = nullptr;
    engine::UIText* text = nullptr;
    float counter = 0;
    // Set once the count has finished and the host has been asked.
    bool AdOk = false;
    float hostAnswerTimeout = 5;

    void nastaviContinueIzAS(const std::string& nesto);

    // The percentage as shown: the counter rounded to the nearest whole number (a tie to the even
    // one) followed by "%".
    static std::string percentText(float counter);

    void visit(engine::Visitor& v) override;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    engine::Routine Check();
    engine::Routine WaitForHost();
    engine::Routine Release();

    bool answered_ = false;
    bool releaseRequested_ = false;
};

} // namespace game
