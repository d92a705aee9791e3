#pragma once

// The desktop twin of the phone's host activity. Besides the answers every host gives
// (HostAnswers: permissions granted by callback, "nastaviContinueIzAS", "PutanjaSlike"), it does
// what a desktop user expects:
//   "callFlurry"       appends the label to <data folder>/analytics.log (one line per label)
//   "Share"            puts the text on the clipboard and says so in the log
//   "SharePhoto"       puts the picture's path on the clipboard
//   "SaveToGallery"    copies the picture into the Pictures folder (xdg-user-dir PICTURES, else
//                      $HOME/Pictures) under a name that never overwrites a file; a picture the
//                      folder already holds (the same bytes, whatever its name) is not copied
//                      again
//   "Wallpaper"        sets the desktop background (GNOME and relatives through gsettings, KDE
//                      Plasma through plasma-apply-wallpaperimage); elsewhere says why not
//                      Share, SaveToGallery and Wallpaper tell the messenger how they ended
//                      ("IshodAkcije": copied or failed; saved or failed; set, unsupported or
//                      failed), in an interactive run; a headless run changes nothing and
//                      tells nothing.
//                      Both take only one of the game's photos: a regular file inside the photo
//                      folder (setPhotoFolder; the data folder until one is set) that decodes as
//                      a picture within the decoders' limits. Anything else is refused (a log
//                      line, and the call fails), and nothing is copied or handed on.
//   "pickImage"        a file chooser through zenity or kdialog when one is installed and the
//                      run is interactive, else the --pick-image picture; "PutanjaSlike" with
//                      the chosen path, or "" when the chooser is cancelled
//   "Rate"             says so in the log (the game opens the store page itself)
//   "OpenFacebook", "MoreGames"  open the social page, the developer page
//   "ShowBanner", "HideBanner", "Eclipse_Reklame"  the ad placeholders (adView())
// At start it reports the desktop's language (LC_ALL, LC_MESSAGES, LANG; --language wins) to the
// splash scene with "Lokalizacija". Helper programs are started directly, never through a shell,
// and never with a text from the game as anything but a single argument.

#include "platform/HostAnswers.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace platform {

// What the renderer draws for the ads: a clearly marked placeholder banner of `bannerHeight`
// pixels at the top of the screen, and a full-screen card while an interstitial shows.
struct AdView {
    bool bannerShown = false;
    bool interstitialShown = false;
    std::string interstitialPlacement; // "Save!", "GameOver_A", ...
    double interstitialEndsAt = 0;     // game time
};

// The banner's height in pixels for a screen (the room the game's top anchors keep free).
float bannerHeightPixels(int screenHeight, float dpi);

// A name in `folder` for a copy of `source` that no existing file has: "Photo01.png", then
// "Photo01 (2).png", "Photo01 (3).png", ...
std::filesystem::path uniqueDestination(const std::filesystem::path& folder,
                                        const std::filesystem::path& source);
// Copies `source` (a regular file) into `folder` under a new name; never replaces a file, even
// when another process creates one meanwhile. Returns the new file; throws engine::ServiceError.
std::filesystem::path copyWithoutOverwriting(const std::filesystem::path& source,
                                             const std::filesystem::path& folder);
// The same for bytes already read from `source`.
std::filesystem::path writeWithoutOverwriting(const std::vector<std::uint8_t>& bytes,
                                              const std::filesystem::path& source,
                                              const std::filesystem::path& folder);

// A regular file directly in `folder` that holds exactly `bytes`, if there is one.
std::optional<std::filesystem::path> sameContentIn(const std::filesystem::path& folder,
                                                   const std::vector<std::uint8_t>& bytes);

// Runs a program with arguments (no shell; found on PATH). Returns its exit status, or -1 when
// it could not be started. Its standard output is kept in `output` when given.
// `onStart` hears the process id once it runs.
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr,
               const std::function<void(pid_t)>& onStart = {});
// Whether a program of that name is on PATH.
bool programExists(const std::string& name);

class DesktopHost : public HostAnswers {
public:
    static constexpr double kInterstitialSeconds = 1.5;

    explicit DesktopHost(HostOptions options);
    ~DesktopHost() override;

    // The pages "OpenFacebook" and "MoreGames" open, when the game's settings are known only
    // after the host was made (main thread).
    void setLinks(std::string socialPage, std::string developerPage);
    // The folder of the game's own photos (main thread).
    void setPhotoFolder(std::filesystem::path folder);

    // Main thread. The interstitial counts as shown until its time is up.
    AdView adView() const;

    // The folder pictures are saved to.
    std::filesystem::path picturesFolder() const;
    std::filesystem::path analyticsLog() const { return options().dataDir / "analytics.log"; }

protected:
    std::optional<engine::HostValue> perform(std::string_view method,
                                             const std::vector<std::string>& args) override;
    void installed() override;
    bool pickInteractively() override;

private:
    void appendAnalytics(const std::string& label);
    // True when the text is on the clipboard, false when the clipboard refused it, nothing when
    // the run has none (headless).
    std::optional<bool> toClipboard(const std::string& text, std::string_view what);
    // One of the game's photos, read whole; anything else is logged and refused
    // (engine::ServiceError).
    struct Photo {
        std::filesystem::path path; // canonical
        std::vector<std::uint8_t> bytes;
    };
    Photo acceptedPhoto(const std::string& path, std::string_view purpose) const;
    void saveToGallery(const std::string& path);
    void setWallpaper(const std::string& path);
    void openLink(const std::string& url, std::string_view what);

    std::string socialPage_, developerPage_;
    std::filesystem::path photoFolder_;
    mutable std::mutex adMutex_;
    AdView ads_;

    std::mutex pickerMutex_;
    std::thread picker_;
    std::atomic<bool> picking_{false};
    std::atomic<pid_t> pickerPid_{0};
};

} // namespace platform
