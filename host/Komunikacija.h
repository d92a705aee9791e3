#pragma once

// The host messenger. Screens send its object these messages; each becomes one host call,
// skipped without the host (a refused call is logged as an error and ends the operation):
//   "Share" (text)                -> "Share" with the text (the configured share link)
//   "SaveImageToGallery" (path)   -> "SaveToGallery" with the picture file's path
//   "Wallpaper" (path)            -> "Wallpaper"
//   "ShareImage" (path)           -> "SharePhoto"
//   "UcitajSliku"                 -> "pickImage"; the host answers "PutanjaSlike"
//   "FaceLike" (event)            -> "FaceLike"
// The host's answer "PutanjaSlike" (path) is handed, unchanged and even when empty, to the
// gallery photo shoot `UcitavanjeGame` as "SlikaPutanja_novo".
//
// How a save, a wallpaper or a share ended is shown on the notice `Obavestenje` (its "Prikazi"
// with the language file's position of the text): the host's answer "IshodAkcije"
// ("SaveToGallery:saved", see HostProtocol.h) for what it did, and a refused call as its
// failure. A host that answers nothing shows nothing: the notice never claims what the host did
// not say. "GetLanguage" stores "local_en"
// as the language when the host is present.
//
// The object carrying it is named "Komunikacija" in every scene, so the host finds it.

#include "engine/Component.h"

#include <string>

namespace engine {
class GameObject;
}

namespace game {

class Komunikacija : public engine::Component {
public:
    DRESSUP_COMPONENT(Komunikacija)

    // The gallery photo shoot's object (set in the scene); receives "SlikaPutanja_novo".
    engine::GameObject* UcitavanjeGame = nullptr;
    // The notice the outcomes of saves, wallpapers and shares are shown on (set in the scene).
    engine::GameObject* Obavestenje = nullptr;

    void Share(const std::string& putanja);
    void SaveImageToGallery(const std::string& putanja);
    void Wallpaper(const std::string& putanja);
    void ShareImage(const std::string& putanja);
    void UcitajSliku();
    void FaceLike(const std::string& Dogadjaj);
    void PutanjaSlike(const std::string& path);
    void IshodAkcije(const std::string& answer);
    void GetLanguage();

    void visit(engine::Visitor& v) override;

private:
    // Logs `logLine` (unless empty), then makes the call unless the host is absent.
    void hostCall(std::string_view logLine, std::string_view method, const std::string* arg);
    // Shows the notice for a method's outcome; false when there is none for it.
    bool showOutcome(std::string_view method, std::string_view outcome);
};

} // namespace game
