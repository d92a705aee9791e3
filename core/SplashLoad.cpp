/*
 * Holds a preloaded scene back until the host or the player lets it open. Check() starts the
 * preload and, a frame later, chooses between the button and the host, with WaitForHost() as the
 * fallback. The host's answer and the button both end in OpenScene(), while update() mirrors the
 * preload's progress and error.
 */
#include "core/SplashLoad.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/UIImage.h"
#include "host/HostActivity.h"

namespace game {

void SplashLoad::visit(engine::Visitor& v) {
    v.field("loadingProgress", loadingProgress);
    v.field("ContinueBtn", ContinueBtn);
    v.field("LoadingGO", LoadingGO);
    v.field("hostAnswerTimeout", hostAnswerTimeout);
    v.operation(hostcallback::kContinue, [this](const std::string& s) { nastaviContinueIzAS(s); });
    v.operation("OpenScene", [this] { OpenScene(); });
}

void SplashLoad::start() {
    startRoutine(Check());
    if (loadingProgress)
        loadingProgress->gameObject().setActive(true);
    if (ContinueBtn)
        ContinueBtn->setActive(false);
    if (LoadingGO)
        LoadingGO->setActive(true);
}

void SplashLoad::update() {
    // The preload is created by Check(), so there may be nothing to show yet.
    if (!async)
        return;
    if (loadingProgress)
        loadingProgress->fillAmount = async->progress();
    // The error text stays readable on the preload, so the flag limits the log to one entry
    // instead of one a frame.
    if (!errorReported_ && !async->error().empty()) {
        errorReported_ = true;
        runtime().log().error("SplashLoad: " + async->error());
    }
}

engine::Routine SplashLoad::Check() {
    async = runtime().scenes().preload("HomeWork", false);
    if (releaseRequested_)
        async->setAllowActivation(true);
    // This wait puts the switches below after those in start(), which would otherwise hide the
    // button and show the indicator again.
    co_await engine::nextFrame();
    HostActivity host(runtime());
    if (!host.present()) {
        if (ContinueBtn)
            ContinueBtn->setActive(true);
    } else {
        startRoutine(WaitForHost());
        host.callText(hostmethod::kShowContinue, "");
    }
    if (LoadingGO)
        LoadingGO->setActive(false);
}

engine::Routine SplashLoad::WaitForHost() {
    co_await engine::waitRealtime(hostAnswerTimeout);
    if (answered_)
        co_return;
    runtime().log().warning("SplashLoad: no answer from the host; showing the continue button");
    if (ContinueBtn)
        ContinueBtn->setActive(true);
}

void SplashLoad::nastaviContinueIzAS(const std::string& nesto) {
    (void)nesto;
    // Set now and not left to OpenScene(): an answer 4.9 seconds into a 5 second wait opens the
    // scene at about 5.15, and the timeout at 5 must not show the button in between.
    answered_ = true;
    startRoutine(OpenAfterAnswer());
}

engine::Routine SplashLoad::OpenAfterAnswer() {
    co_await engine::waitSeconds(0.25);
    OpenScene();
}

void SplashLoad::OpenScene() {
    // The button comes here directly, without the host's answer, so a timeout still running has to
    // be ended here too.
    answered_ = true;
    if (async)
        async->setAllowActivation(true);
    else
        releaseRequested_ = true; // the preload has not started yet: release it when it does
}

} // namespace game
