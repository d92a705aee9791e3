/*
 * Opens the game: onEnable() prepares the screen, start() updates the stored start data and picks
 * the scene to open, and the routine it starts loads that scene after the wait. NextLevel carries
 * the choice from start() to the routine, which reads it only after the wait. The host's language
 * message takes its own path through visit() and touches nothing but the stored language.
 */
#include "core/Splash.h"

#include "core/BackgroundAspect.h"
#include "core/PrefKeys.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "host/Adtools_3.h"
#include "host/HostProtocol.h"

#include <algorithm>

namespace game {

std::string Splash::NextLevel;

void Splash::visit(engine::Visitor& v) {
    v.operation(hostcallback::kLanguage, [this](const std::string& s) { Lokalizacija(s); });
}

void Splash::Lokalizacija(const std::string& jezik) {
    // Host text: only the shape of a language file's name ("local_de") is stored, of a bounded
    // length; anything else keeps the language stored before.
    const bool code = !jezik.empty() && jezik.size() <= kMaxLanguageBytes &&
                      std::all_of(jezik.begin(), jezik.end(), [](char c) {
                          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                 (c >= '0' && c <= '9') || c == '_' || c == '-';
                      });
    // Only the length goes into the log, not the host's text. "local_de" passes with 8 bytes; an
    // empty text, one of 33 bytes or one with a blank ends here.
    if (!code) {
        runtime().log().warning("Splash: the host's language (" + std::to_string(jezik.size()) +
                                " bytes) is no language code; the stored language stays");
        return;
    }
    runtime().prefs().setString(prefkey::kLanguage, jezik);
}

void Splash::onEnable() {
    Adtools_3::HideBanner(runtime());
    runtime().log().info("Splash");
    if (engine::GameObject* image = runtime().find("Splash/image"))
        applyBackgroundAspect(*image, kNarrowScaleHome);
    else
        runtime().log().warning("Splash: no object Splash/image to scale");
}

void Splash::start() {
    engine::Preferences& prefs = runtime().prefs();
    // A missing key reads as 0, so the first start stores 1.
    brUlaza = prefs.getInt(prefkey::kStartCount, 0) + 1;
    prefs.setInt(prefkey::kStartCount, brUlaza);
    prefs.setString(prefkey::kFirstStartAd, "Yes");
    if (runtime().scenes().activeSceneName() == "Splash")
        NextLevel = "ScenaMain";
    startRoutine(LoadScene());
}

engine::Routine Splash::LoadScene() {
    co_await engine::waitSeconds(2);
    runtime().log().info(NextLevel);
    // loadScene() is not called without a name, so the current scene stays.
    if (NextLevel.empty()) {
        runtime().log().error("Splash: no scene to open (this is not the scene \"Splash\")");
        co_return;
    }
    runtime().scenes().loadScene(NextLevel);
}

} // namespace game
