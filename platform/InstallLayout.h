#pragma once

// Where an installed game keeps its assets: `<prefix>/share/dressup`, found from the executable
// in `<prefix>/bin` (`<prefix>/share/games/dressup` beside `<prefix>/games`, where Debian puts
// games), so the same program works installed to /usr, /usr/local or ~/.local (or unpacked
// anywhere) without options. A program run from its build folder uses the build's asset folder.
//
//   const auto assets = platform::InstallLayout::defaultAssets(
//       platform::InstallLayout::runningExecutable(), DRESSUP_DEFAULT_ASSET_DIR);

#include <filesystem>

namespace platform {

class InstallLayout {
public:
    // The running program's own file (empty when the system does not say).
    static std::filesystem::path runningExecutable();
    // `<prefix>/share/dressup` when `executable` is `<prefix>/bin/<name>` (`share/games/dressup`
    // for `<prefix>/games/<name>`) and that folder holds the game's scenes; `buildAssets`
    // otherwise.
    static std::filesystem::path defaultAssets(const std::filesystem::path& executable,
                                               const std::filesystem::path& buildAssets);
};

} // namespace platform
