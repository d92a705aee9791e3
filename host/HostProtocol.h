#pragma once

// The protocol between the game and its native host: the method names the game calls, how many
// text arguments each takes, the callbacks the host answers with and the scene objects it sends
// them to. The game's host components and every host implementation (the desktop, recording and
// browser hosts) read the names from here. Header only, with no dependencies, so that the
// platform's hosts can include it.

#include <array>
#include <string_view>

namespace game {

// Names of the scene objects the host addresses. Every scene that holds one of these receivers
// names its object so.
namespace hostobject {
inline constexpr std::string_view kSplash = "Splash";
inline constexpr std::string_view kLoader = "Loader";
inline constexpr std::string_view kFacade = "Adtools";
inline constexpr std::string_view kMessenger = "Komunikacija";
inline constexpr std::string_view kPlayController = "ButtonManager";
} // namespace hostobject

// Host method names.
namespace hostmethod {
inline constexpr std::string_view kCallFlurry = "callFlurry";
inline constexpr std::string_view kInterstitial = "Eclipse_Reklame";
inline constexpr std::string_view kShowBanner = "ShowBanner";
inline constexpr std::string_view kHideBanner = "HideBanner";
inline constexpr std::string_view kMoreGames = "MoreGames";
inline constexpr std::string_view kRate = "Rate";
inline constexpr std::string_view kRequestCamera = "RequestCameraPremission";
inline constexpr std::string_view kRequestStorage = "RequestStoragePremission";
inline constexpr std::string_view kRequestReadWrite = "RequestReadWritePremission";
inline constexpr std::string_view kHasCamera = "HasCameraaPremission";
inline constexpr std::string_view kHasReadWrite = "HasReadWritePremission";
inline constexpr std::string_view kOpenFacebook = "OpenFacebook";
inline constexpr std::string_view kShare = "Share";
inline constexpr std::string_view kSharePhoto = "SharePhoto";
inline constexpr std::string_view kSaveToGallery = "SaveToGallery";
inline constexpr std::string_view kWallpaper = "Wallpaper";
inline constexpr std::string_view kPickImage = "pickImage";
inline constexpr std::string_view kFaceLike = "FaceLike";
inline constexpr std::string_view kShowContinue = "prikaziContinue";
} // namespace hostmethod

// Callbacks: messages the host sends to the objects above.
namespace hostcallback {
inline constexpr std::string_view kLanguage = "Lokalizacija";
inline constexpr std::string_view kContinue = "nastaviContinueIzAS";
inline constexpr std::string_view kCameraPermission = "GivePremissionToCameraFromAS";
inline constexpr std::string_view kGalleryPermission = "GivePremissionToGalleryFromAS";
inline constexpr std::string_view kReadWritePermission = "GivePremissionRWToCameraFromAS";
inline constexpr std::string_view kPickedPicture = "PutanjaSlike";
// How a save, a wallpaper or a share ended, to the messenger: "<method>:<outcome>"
// ("SaveToGallery:saved"); the outcomes are below. A host that cannot tell sends nothing.
inline constexpr std::string_view kActionOutcome = "IshodAkcije";
} // namespace hostcallback

// The outcomes of "IshodAkcije".
namespace hostoutcome {
inline constexpr std::string_view kSaved = "saved";             // SaveToGallery: in Pictures
inline constexpr std::string_view kDownloaded = "downloaded";   // SaveToGallery: a download
inline constexpr std::string_view kWallpaperSet = "set";        // Wallpaper
inline constexpr std::string_view kUnsupported = "unsupported"; // Wallpaper: none can be set here
inline constexpr std::string_view kCopied = "copied";           // Share: the link on the clipboard
inline constexpr std::string_view kShared = "shared";           // Share: handed to a share sheet
inline constexpr std::string_view kFailed = "failed";           // any of them
} // namespace hostoutcome

struct HostMethodSignature {
    std::string_view name;
    int arguments; // text arguments
};

// Every method of the host interface and how many text arguments it takes.
inline constexpr std::array<HostMethodSignature, 19> kHostMethods{{
    {hostmethod::kCallFlurry, 1},
    {hostmethod::kInterstitial, 1},
    {hostmethod::kShowBanner, 1},
    {hostmethod::kHideBanner, 1},
    {hostmethod::kMoreGames, 1},
    {hostmethod::kRate, 1},
    {hostmethod::kRequestCamera, 0},
    {hostmethod::kRequestStorage, 0},
    {hostmethod::kRequestReadWrite, 0},
    {hostmethod::kHasCamera, 0},
    {hostmethod::kHasReadWrite, 0},
    {hostmethod::kOpenFacebook, 0},
    {hostmethod::kShare, 1},
    {hostmethod::kSharePhoto, 1},
    {hostmethod::kSaveToGallery, 1},
    {hostmethod::kWallpaper, 1},
    {hostmethod::kPickImage, 0},
    {hostmethod::kFaceLike, 1},
    {hostmethod::kShowContinue, 1},
}};

} // namespace game
