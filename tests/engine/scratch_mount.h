#pragma once

// A small tmpfs mounted for one test, to give it a disk that fills up, runs out of inodes or turns
// read-only. Mounting needs root (CAP_SYS_ADMIN), or a user and mount namespace of the test's
// own; without either `ok()` is false and `why()` says why, for the test to skip with that message.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/mount.h>

namespace services_test {

class ScratchMount {
public:
    // `options`: tmpfs options such as "size=256k" or "size=1m,nr_inodes=16".
    explicit ScratchMount(const std::string& options) {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                ("dressup-mount-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::error_code ec;
        std::filesystem::create_directories(path_, ec);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs (") + std::strerror(errno) +
                   "): run as root, or in a user and mount namespace of its own (as ./test.sh "
                   "does for other users), to test a full disk and a read-only folder";
            std::filesystem::remove(path_, ec);
            return;
        }
        mounted_ = true;
    }
    ~ScratchMount() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Makes the mount read-only (true on success).
    bool makeReadOnly() {
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Fills the free space with one file (true once a write was refused for want of space).
    bool fillSpace() {
        std::ofstream out(path_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < (1 << 20) && out; ++i) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            out.flush();
        }
        return !out;
    }
    // Uses up the free inodes with empty files.
    void fillInodes() {
        for (int i = 0; i < 100000; ++i) {
            std::ofstream out(path_ / ("inode" + std::to_string(i)));
            if (!out) {
                return;
            }
        }
    }

private:
    std::filesystem::path path_;
    std::string why_;
    bool mounted_ = false;
};

} // namespace services_test
