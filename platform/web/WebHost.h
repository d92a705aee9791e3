#pragma once

// The browser's twin of the phone's host activity. Everything the desktop host answers (the
// standard answers, the ad placeholders, "Rate", "OpenFacebook", "MoreGames" through the link
// opener) it answers alike; what the browser does differently:
//   "callFlurry"     the label goes to the debug log
//   "Share"          the Web Share API where the browser has it, else the text is copied;
//                    "IshodAkcije" says shared, copied or failed (a cancelled share: nothing)
//   "SharePhoto"     the picture through the Web Share API where files can be shared, else it
//                    is downloaded
//   "SaveToGallery"  the picture is downloaded as a PNG file (the phone keeps downloads with
//                    its pictures); "IshodAkcije" says downloaded, or failed
//   "Wallpaper"      a web page cannot set the wallpaper: the log says so, nothing changes,
//                    and "IshodAkcije" says unsupported
//   "pickImage"      the browser's file chooser; "PutanjaSlike" with the chosen picture, copied
//                    into the data folder's "Picked" folder, or "" when it is cancelled
// Pictures handed to the browser must be files in the game's data folder.
// At start it reports the browser's language (navigator.languages) to the splash scene.

#include "platform/DesktopHost.h"

#include <filesystem>
#include <string>

namespace platform {

class WebHost : public DesktopHost {
public:
    explicit WebHost(HostOptions options);
    ~WebHost() override;

    // The browser's preferred language as a code ("de-AT", "pt-BR").
    static std::string browserLanguage();

    // From the page: a share ended ("shared", "copied", "failed").
    void shared(const std::string& outcome);
    // From the page: the file chooser ended (empty: cancelled).
    void picked(const std::string& path);

protected:
    std::optional<engine::HostValue> perform(std::string_view method,
                                             const std::vector<std::string>& args) override;
    void installed() override;
    bool pickInteractively() override;

private:
    std::filesystem::path pictureInDataFolder(const std::string& path) const;
    bool picking_ = false;
};

} // namespace platform
