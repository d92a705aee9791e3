/*
 * Turns messages sent to the component's object into host calls, and the host's answers into
 * notices or further messages. The requests go through hostCall, which deals with logging, an
 * absent host and failures in one place. The end of a save, wallpaper or share arrives later
 * through IshodAkcije, while a refused call fails at once inside hostCall; both paths meet in
 * showOutcome, which finds the text in kNotices. A picked picture bypasses that table and goes to
 * another scene object. No state records which request is pending.
 */
#include "host/Komunikacija.h"

#include "core/PrefKeys.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "host/HostActivity.h"

#include <array>

namespace game {

namespace {

struct OutcomeNotice {
    std::string_view method;
    std::string_view outcome;
    int position; // of the text in the language files
};

// Rows are matched on method and outcome together, because "failed" has a different text for each
// of three methods. The positions must stay in step with the language files.
constexpr std::array<OutcomeNotice, 9> kNotices{{
    {hostmethod::kSaveToGallery, hostoutcome::kSaved, 34},
    {hostmethod::kSaveToGallery, hostoutcome::kDownloaded, 35},
    {hostmethod::kSaveToGallery, hostoutcome::kFailed, 36},
    {hostmethod::kWallpaper, hostoutcome::kWallpaperSet, 37},
    {hostmethod::kWallpaper, hostoutcome::kUnsupported, 38},
    {hostmethod::kWallpaper, hostoutcome::kFailed, 39},
    {hostmethod::kShare, hostoutcome::kCopied, 40},
    {hostmethod::kShare, hostoutcome::kShared, 41},
    {hostmethod::kShare, hostoutcome::kFailed, 42},
}};

} // namespace

void Komunikacija::visit(engine::Visitor& v) {
    v.field("UcitavanjeGame", UcitavanjeGame);
    v.field("Obavestenje", Obavestenje);
    v.operation("Share", [this](const std::string& s) { Share(s); });
    v.operation("SaveImageToGallery", [this](const std::string& s) { SaveImageToGallery(s); });
    v.operation("Wallpaper", [this](const std::string& s) { Wallpaper(s); });
    v.operation("ShareImage", [this](const std::string& s) { ShareImage(s); });
    v.operation("UcitajSliku", [this] { UcitajSliku(); });
    v.operation("FaceLike", [this](const std::string& s) { FaceLike(s); });
    v.operation(hostcallback::kPickedPicture, [this](const std::string& s) { PutanjaSlike(s); });
    v.operation(hostcallback::kActionOutcome, [this](const std::string& s) { IshodAkcije(s); });
    v.operation("GetLanguage", [this] { GetLanguage(); });
}

// A null `arg` means a method without arguments and must agree with the count in kHostMethods; an
// empty string still counts as one argument. Standard exceptions end here, so the sender of the
// message carries on.
void Komunikacija::hostCall(std::string_view logLine, std::string_view method,
                            const std::string* arg) {
    if (!logLine.empty())
        runtime().log().info(logLine);
    HostActivity host(runtime());
    if (!host.present())
        return;
    try {
        if (arg)
            host.callText(method, *arg);
        else
            host.call(method);
    } catch (const std::exception& e) {
        runtime().log().error(std::string(method) + " failed: " + e.what());
        // Methods with no failure row, such as "pickImage", match nothing and leave only the log
        // line, so the result is ignored.
        showOutcome(method, hostoutcome::kFailed);
    }
}

bool Komunikacija::showOutcome(std::string_view method, std::string_view outcome) {
    for (const OutcomeNotice& n : kNotices)
        if (n.method == method && n.outcome == outcome) {
            // A missing or destroyed notice still yields true: the result says that the outcome is
            // known, not that it was displayed.
            if (Obavestenje && !Obavestenje->isDestroyed())
                Obavestenje->sendMessage("Prikazi", n.position, false);
            return true;
        }
    return false;
}

void Komunikacija::IshodAkcije(const std::string& answer) {
    // The first colon splits the answer: "SaveToGallery:saved" gives colon 13, method
    // "SaveToGallery" and outcome "saved", hence position 34.
    const std::size_t colon = answer.find(':');
    const std::string_view text(answer);
    // The npos test has to come first, since npos + 1 wraps to 0 and the whole answer would pass
    // as the outcome.
    if (colon == std::string::npos || !showOutcome(text.substr(0, colon), text.substr(colon + 1)))
        runtime().log().warning("Komunikacija: no notice for the host's answer \"" + answer + "\"");
}

void Komunikacija::Share(const std::string& putanja) {
    hostCall("", hostmethod::kShare, &putanja);
}

void Komunikacija::SaveImageToGallery(const std::string& putanja) {
    hostCall("Save image to gallery", hostmethod::kSaveToGallery, &putanja);
}

void Komunikacija::Wallpaper(const std::string& putanja) {
    hostCall("Wallpaper", hostmethod::kWallpaper, &putanja);
}

void Komunikacija::ShareImage(const std::string& putanja) {
    hostCall("ShareImage", hostmethod::kSharePhoto, &putanja);
}

void Komunikacija::UcitajSliku() {
    hostCall("UcitajSliku", hostmethod::kPickImage, nullptr);
}

void Komunikacija::FaceLike(const std::string& Dogadjaj) {
    hostCall("FaceLike", hostmethod::kFaceLike, &Dogadjaj);
}

void Komunikacija::PutanjaSlike(const std::string& path) {
    runtime().log().info("*****" + path);
    if (!UcitavanjeGame || UcitavanjeGame->isDestroyed()) {
        runtime().log().error("Komunikacija: no gallery photo shoot to receive the picked picture");
        return;
    }
    UcitavanjeGame->sendMessage("SlikaPutanja_novo", path, true);
}

void Komunikacija::GetLanguage() {
    if (HostActivity::present(runtime()))
        runtime().prefs().setString(prefkey::kLanguage, "local_en");
}

} // namespace game
