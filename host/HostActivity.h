#pragma once

// The native host activity beside the game, reached through the runtime's HostBridge.
//
// The game calls host methods by name with text arguments; the host answers later by sending a
// message with one text argument to a scene object by name (delivered between frames). Without a
// host (the development editor, `--host none`) every call is skipped: call() returns nothing and
// nothing is sent. A call the host refuses throws engine::ServiceError into the caller.
//
// Host methods (arguments; answer):
//   "callFlurry"               analytics label
//   "Eclipse_Reklame"          ad placement             interstitial if one is ready
//   "ShowBanner", "HideBanner" ""
//   "MoreGames"                ""                       the host's more-games page
//   "Rate"                     the game's store link
//   "RequestCameraPremission", "RequestStoragePremission", "RequestReadWritePremission"
//                              none                     a permission callback (below)
//   "HasCameraaPremission", "HasReadWritePremission"
//                              none                     returns a flag
//   "OpenFacebook"             none
//   "Share"                    the text to share
//   "SharePhoto", "SaveToGallery", "Wallpaper"
//                              picture file path
//   "pickImage"                none                     "PutanjaSlike" with the picked path
//   "FaceLike"                 event text
//   "prikaziContinue"          ""                       "nastaviContinueIzAS"
//
// Callbacks and the objects they are addressed to (HostObject below):
//   "Lokalizacija"                    -> Splash          language asset name ("local_de")
//   "nastaviContinueIzAS"             -> Loader          ignored
//   "GivePremissionToCameraFromAS"    -> Adtools         "true" / "false"
//   "GivePremissionToCameraFromAS"    -> ButtonManager   ignored (sent on a grant only)
//   "GivePremissionToGalleryFromAS"   -> Adtools         "true" / "false"
//   "GivePremissionRWToCameraFromAS"  -> ButtonManager   ignored (sent on a grant only)
//   "PutanjaSlike"                    -> Komunikacija    picked file path ("" when cancelled)
//   "IshodAkcije"                     -> Komunikacija    how a save, a wallpaper or a share
//                                                        ended ("SaveToGallery:saved")

#include "engine/Backends.h"
#include "host/HostProtocol.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Runtime;
}

namespace game {

class HostActivity {
public:
    explicit HostActivity(engine::Runtime& runtime);

    // False when the game runs without the host.
    bool present() const { return bridge_ != nullptr; }
    static bool present(engine::Runtime& runtime);

    // Calls `method` with text arguments; skipped without the host. Returns the host's immediate
    // answer, if any. Throws engine::ServiceError when the host refuses the call.
    std::optional<engine::HostValue> call(std::string_view method,
                                          const std::vector<std::string>& args = {});
    // One text argument (the empty text for the methods that take "").
    void callText(std::string_view method, const std::string& arg);
    // A method that returns a flag ("HasCameraaPremission"). Without the host: false. An answer
    // that is not a flag throws engine::ServiceError.
    bool callFlag(std::string_view method);

private:
    engine::HostBridge* bridge_;
};

} // namespace game
