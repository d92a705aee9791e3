/*
 * Runs a loading screen whose frame-driven counter, not the preload, decides when the player may
 * go on. update() finishes the count and starts Check(), which either shows the button or starts
 * WaitForHost() and asks the host. Both the button and the host end in nastaviContinueIzAS(), and
 * Release() then lets the held scene activate. The flags answered_ and releaseRequested_ tie these
 * routines together, whichever runs first.
 */
#include "core/LoadScene.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/UIText.h"
#include "host/Adtools_3.h"
#include "host/HostActivity.h"

#include <cmath>

namespace game {

namespace {
constexpr float kStep = 0.7f;
constexpr float kEnd = 99.3f;
} // namespace

void LoadScene::visit(engine::Visitor& v) {
    v.field("ContinueBtn", ContinueBtn);
    v.field("LoadingGO", LoadingGO);
    v.field("BlackScreen", BlackScreen);
    v.field("text", text);
    v.field("hostAnswerTimeout", hostAnswerTimeout);
    v.operation(hostcallback::kContinue, [this](const std::string& s) { nastaviContinueIzAS(s); });
}

std::string LoadScene::percentText(float value) {
    // nearbyint rounds half to even in the default rounding mode.
    return std::to_string(static_cast<long>(std::nearbyint(value))) + "%";
}

void LoadScene::awake() {
    Adtools_3::HideBanner(runtime());
}

void LoadScene::start() {
    counter = 1;
    if (ContinueBtn)
        ContinueBtn->setActive(false);
    if (BlackScreen)
        BlackScreen->setActive(false);
    // The preload starts with activation off. A release that came before this point found no
    // preload and left releaseRequested_ set, so it is applied here.
    asyncLoad = runtime().scenes().preload("ScenaMain", false);
    if (releaseRequested_)
        asyncLoad->setAllowActivation(true);
}

void LoadScene::update() {
    // From 1, 140 steps give about 99.0, still below 99.3, so the 141st gives about 99.7, shown as
    // "100%". The next update takes the else branch, and AdOk keeps Check() from being started
    // again.
    if (counter < kEnd) {
        counter += kStep;
        if (text)
            text->text = percentText(counter);
    } else if (!AdOk) {
        AdOk = true;
        if (LoadingGO)
            LoadingGO->setActive(false);
        startRoutine(Check());
    }
}

engine::Routine LoadScene::Check() {
    co_await engine::nextFrame();
    HostActivity host(runtime());
    if (!host.present()) {
        if (ContinueBtn)
            ContinueBtn->setActive(true);
        co_return;
    }
    startRoutine(WaitForHost());
    host.callText(hostmethod::kShowContinue, "");
}

engine::Routine LoadScene::WaitForHost() {
    co_await engine::waitRealtime(hostAnswerTimeout);
    if (answered_)
        co_return;
    runtime().log().warning("LoadScene: no answer from the host; showing the continue button");
    if (ContinueBtn)
        ContinueBtn->setActive(true);
}

void LoadScene::nastaviContinueIzAS(const std::string& nesto) {
    (void)nesto;
    // Set at once, before the 0.1 second wait, so that a timeout ending in between does not bring
    // the button back.
    answered_ = true;
    if (ContinueBtn)
        ContinueBtn->setActive(false);
    if (LoadingGO)
        LoadingGO->setActive(true);
    startRoutine(Release());
}

engine::Routine LoadScene::Release() {
    co_await engine::waitSeconds(0.1);
    if (asyncLoad)
        asyncLoad->setAllowActivation(true);
    else
        releaseRequested_ = true;
}

} // namespace game
