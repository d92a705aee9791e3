/*
 * Sends advertising, store and permission requests to the host and keeps the permission answers.
 * Requests go out through static methods that build a HostActivity for each call, so they need no
 * live instance; answers come back as messages to the instance, which writes them into static
 * flags. The flags therefore outlive the instance, and a permission already granted is not
 * requested again.
 */
#include "host/Adtools_3.h"

#include "core/GameSettings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "host/HostActivity.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace game {

Adtools_3* Adtools_3::Instance = nullptr;
bool Adtools_3::hasCameraPremission = false;
bool Adtools_3::hasReadGalleryPremission = false;

Adtools_3::~Adtools_3() {
    // A duplicate that awake() rejected is destroyed as well; without this test it would clear the
    // pointer to the surviving facade.
    if (Instance == this)
        Instance = nullptr;
}

void Adtools_3::visit(engine::Visitor& v) {
    v.operation(hostcallback::kCameraPermission,
                [this](const std::string& s) { GivePremissionToCameraFromAS(s); });
    v.operation(hostcallback::kGalleryPermission,
                [this](const std::string& s) { GivePremissionToGalleryFromAS(s); });
}

void Adtools_3::awake() {
    if (Instance == nullptr) {
        Instance = this;
        gameObject().dontDestroyOnLoad();
    } else if (Instance != this) {
        gameObject().destroy();
    }
}

// Repeats the mark from awake() whenever the surviving instance is enabled. A duplicate is left
// out, so it is not kept across scene changes.
void Adtools_3::onEnable() {
    if (Instance == this)
        gameObject().dontDestroyOnLoad();
}

// Does the same release as the destructor; whichever runs first clears the pointer, and the other
// then finds no match.
void Adtools_3::onDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

namespace {

// An advertisement the host cannot show is no reason to stop the game: the failure is logged
// and the caller's step goes on.
void adCall(engine::Runtime& runtime, std::string_view method, const std::string& arg) {
    // Without a host callText() returns quietly, so the warning appears only when the call itself
    // threw.
    try {
        HostActivity(runtime).callText(method, arg);
    } catch (const std::exception& e) {
        runtime.log().warning(std::string(method) + " failed: " + e.what());
    }
}

} // namespace

void Adtools_3::showInterstitial(engine::Runtime& runtime, const std::string& lokacija) {
    adCall(runtime, hostmethod::kInterstitial, lokacija);
}

void Adtools_3::ShowBanner(engine::Runtime& runtime) {
    adCall(runtime, hostmethod::kShowBanner, "");
}

void Adtools_3::HideBanner(engine::Runtime& runtime) {
    runtime.log().info("HideBanner");
    adCall(runtime, hostmethod::kHideBanner, "");
}

void Adtools_3::moreGames(engine::Runtime& runtime) {
    HostActivity(runtime).callText(hostmethod::kMoreGames, "");
}

void Adtools_3::Rate(engine::Runtime& runtime) {
    // The store page is read before callText() checks for a host, so the settings are consulted
    // even when the call is then skipped.
    HostActivity(runtime).callText(hostmethod::kRate, GameSettings::current().storePage());
}

namespace {

// The two permission requests: a flag already set means nothing to ask; a refused call leaves
// the flag false and is not the caller's problem.
void askForPermission(engine::Runtime& runtime, bool& flag, std::string_view method) {
    if (flag) {
        runtime.log().info("Ima permisiju!!!");
        return;
    }
    HostActivity host(runtime);
    if (!host.present())
        return;
    try {
        // Success does not set the flag: the host answers later with a message, and until a "true"
        // arrives each further request is sent again.
        host.call(method);
    } catch (const std::exception& e) {
        flag = false;
        runtime.log().warning(std::string(method) + " failed: " + e.what());
    }
}

} // namespace

void Adtools_3::AskForCameraPremission(engine::Runtime& runtime) {
    askForPermission(runtime, hasCameraPremission, hostmethod::kRequestCamera);
}

void Adtools_3::AskForReadGalleryPremission(engine::Runtime& runtime) {
    askForPermission(runtime, hasReadGalleryPremission, hostmethod::kRequestStorage);
}

bool Adtools_3::parseBool(const std::string& text) {
    std::string lower = text;
    // Works on a copy so that the error can quote the text as received. The whole text has to
    // match: "TRUE" passes, while "1" or " true" throws. The unsigned char parameter keeps
    // tolower() defined for characters with negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    throw std::invalid_argument("not a boolean: \"" + text + "\"");
}

void Adtools_3::GivePremissionToCameraFromAS(const std::string& itsBool) {
    hasCameraPremission = parseBool(itsBool);
}

void Adtools_3::GivePremissionToGalleryFromAS(const std::string& itsBoolGallery) {
    // A "false" also takes back an earlier grant, after which AskForReadGalleryPremission() asks
    // the host again.
    hasReadGalleryPremission = parseBool(itsBoolGallery);
    if (hasReadGalleryPremission)
        runtime().log().info("PREMISSION ON - READ");
}

} // namespace game
