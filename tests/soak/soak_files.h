#pragma once

// Files of the soak, kill and full-disk tests: a temporary folder of their own, and the check
// that a photo on disk is a whole PNG.

#include "child_process.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace soaktest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Starts with the PNG signature and ends with the IEND chunk: a write that was not cut short.
inline bool wholePng(const std::filesystem::path& file) {
    const std::string bytes = readFile(file);
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    static const std::string end("IEND\xae\x42\x60\x82", 8);
    return bytes.size() > 16 && bytes.compare(0, 8, signature) == 0 &&
           bytes.compare(bytes.size() - 8, 8, end) == 0;
}

} // namespace soaktest
