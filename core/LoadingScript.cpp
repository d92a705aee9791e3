/*
 * Picks the scene that follows the loading screen and opens it after a fixed delay. start() turns
 * the static hand-over loadingScene into NextLevel, and LoadScene() reads NextLevel when its wait
 * ends. Being static, both values outlast the scene change that brings the player here.
 */
#include "core/LoadingScript.h"

#include "core/BackgroundAspect.h"
#include "core/LoadingPhoto.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "host/Adtools_3.h"

namespace game {

std::string LoadingScript::NextLevel;
std::optional<std::string> LoadingScript::loadingScene;

void LoadingScript::visit(engine::Visitor& v) {
    v.field("textLoading", textLoading);
    v.field("t", t);
    v.field("reverseT", reverseT);
    v.field("colorA", colorA);
    v.field("colorB", colorB);
}

void LoadingScript::onEnable() {
    Adtools_3::HideBanner(runtime());
    if (engine::GameObject* background = runtime().find("Background/LOADING"))
        applyBackgroundAspect(*background, kNarrowScaleHome);
    else
        runtime().log().warning("LoadingScript: no object Background/LOADING to scale");
}

void LoadingScript::start() {
    // An unset optional compares unequal to the text, so it takes the else branch. The hand-over
    // is used up here: after one pass to "ScenaPlay", the next loading screen leads to "ScenaMain"
    // unless it is set again.
    if (loadingScene == "ScenaPlay") {
        NextLevel = "ScenaPlay";
        loadingScene = "ScenaMain";
    } else {
        NextLevel = "ScenaMain";
    }
    startRoutine(LoadScene());
}

void LoadingScript::update() {
    pulseLoadingText(textLoading, t, reverseT, colorA, colorB, runtime().time().deltaTime());
}

engine::Routine LoadingScript::LoadScene() {
    co_await engine::waitSeconds(2);
    runtime().log().info("go to " + NextLevel);
    runtime().scenes().loadScene(NextLevel);
}

} // namespace game
