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
// gallery photo shoot `UcitavanjeGame` as "SlikaPutanja_novo". "GetLanguage" stores "local_en"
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

    void Share(const std::string& putanja);
    void SaveImageToGallery(const std::string& putanja);
    void Wallpaper(const std::string& putanja);
    void ShareImage(const std::string& putanja);
    void UcitajSliku();
    void FaceLike(const std::string& Dogadjaj);
    void PutanjaSlike(const std::string& path);
    void GetLanguage();

    void visit(engine::Visitor& v) override;

private:
    // Logs `logLine` (unless empty), then makes the call unless the host is absent.
    void hostCall(std::string_view logLine, std::string_view method, const std::string* arg);
};

} // namespace game
