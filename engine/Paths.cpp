/*
 * Holds the folder settings and works out defaults from the environment. The setters only store a
 * path; the folder is made when persistentDataPath() or dataPath() is called, so a path that is
 * set but not asked for leaves the disk untouched.
 */
#include "engine/Paths.h"

#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

std::string defaultPlatformName() {
#if defined(__ANDROID__)
    return "Android";
#else
    return "Linux";
#endif
}

void createFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code form reports a failure in ec instead of throwing, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, ec); // failures surface at the caller's use
}

} // namespace

Paths::Paths() : persistent_(defaultPersistentDataPath()), platform_(defaultPlatformName()) {}

std::filesystem::path Paths::defaultPersistentDataPath() {
    // Only absolute XDG paths count; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "dressup";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "dressup";
    }
    return std::filesystem::path("dressup-data");
}

void Paths::setAssetsPath(std::filesystem::path path) {
    assets_ = std::move(path);
}

void Paths::setPersistentDataPath(std::filesystem::path path) {
    // The environment is read again at this call, so an empty path is replaced, not stored.
    persistent_ = path.empty() ? defaultPersistentDataPath() : std::move(path);
}

void Paths::setDataPath(std::filesystem::path path) {
    data_ = std::move(path);
}

std::filesystem::path Paths::persistentDataPath() const {
    createFolder(persistent_);
    return persistent_;
}

std::filesystem::path Paths::dataPath() const {
    if (data_.empty()) {
        // Resolved on each call, so a later setPersistentDataPath() moves this folder too.
        return persistentDataPath();
    }
    createFolder(data_);
    return data_;
}

} // namespace engine
