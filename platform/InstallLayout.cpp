/*
 * Finds the asset folder from the path of the running program, falling back to the build's folder.
 */
#include "platform/InstallLayout.h"

namespace platform {

namespace fs = std::filesystem;

fs::path InstallLayout::runningExecutable() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

fs::path InstallLayout::defaultAssets(const fs::path& executable, const fs::path& buildAssets) {
    const fs::path bin = executable.parent_path();
    const bool games = bin.filename() == "games";
    if (bin.filename() == "bin" || games) {
        const fs::path installed =
            bin.parent_path() / "share" / (games ? "games/dressup" : "dressup");
        std::error_code ec;
        // With an error_code, a missing or unreadable folder gives false instead of throwing,
        // which leads to the fallback.
        if (fs::is_directory(installed / "scenes", ec))
            return installed;
    }
    return buildAssets;
}

} // namespace platform
