#pragma once

// Where the game finds its assets and keeps its files.
//  - assets folder: set by the app (--assets DIR or the built content folder); resources live in
//    its "Resources" folder, scenes and settings beside it.
//  - persistent data folder: a setting; by default $XDG_DATA_HOME/dressup, or
//    ~/.local/share/dressup when XDG_DATA_HOME is unset or not absolute. Created on first use.
//  - data folder: where the desktop build keeps caches such as the more-games catalogue; a
//    setting, by default the persistent data folder (the install folder is not writable).
//  - platform name: "Linux" on the desktop, "Android" on the phone build.

#include <filesystem>
#include <string>

namespace engine {

class Paths {
public:
    Paths();

    void setAssetsPath(std::filesystem::path path);
    const std::filesystem::path& assetsPath() const { return assets_; }
    std::filesystem::path resourcesPath() const { return assets_ / "Resources"; }

    // Setting either folder to an empty path returns it to its default.
    void setPersistentDataPath(std::filesystem::path path);
    void setDataPath(std::filesystem::path path);
    // Both create the folder (and its parents) when it is missing; a folder that cannot be
    // created is still returned, so the caller's own file operation reports the failure.
    std::filesystem::path persistentDataPath() const;
    std::filesystem::path dataPath() const;

    const std::string& platformName() const { return platform_; }
    void setPlatformName(std::string name) { platform_ = std::move(name); }
    bool isAndroid() const { return platform_ == "Android"; }

    // $XDG_DATA_HOME/dressup, or $HOME/.local/share/dressup; "./dressup-data" without a home.
    static std::filesystem::path defaultPersistentDataPath();

private:
    std::filesystem::path assets_;
    std::filesystem::path persistent_;
    std::filesystem::path data_; // empty: same as persistent_
    std::string platform_;
};

} // namespace engine
