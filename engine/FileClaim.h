#pragma once

// A file name claimed among every process that writes into one folder, so that two copies of
// the game choosing the next free name never take the same one. The claim is a lock on a hidden
// file beside the name (".<name>.claim"), which the system lets go when the process ends however
// it ends, so a killed copy holds nothing (its claim file stays, and the next claim takes it
// over). A name is claimed only while no file of that name exists and no other process holds
// it; letting it go removes the claim file.

#include "engine/UniqueFd.h"

#include <filesystem>
#include <optional>

namespace engine {

class FileClaim {
public:
    // The claim on `file`, or nullopt when the file exists or another process holds it. Where no
    // claim file can be made (a read-only or full folder) the name is taken unclaimed: the
    // caller's own write then says why it fails.
    static std::optional<FileClaim> take(const std::filesystem::path& file);

    FileClaim(FileClaim&& other) noexcept = default;
    FileClaim& operator=(FileClaim&& other) noexcept;
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;
    ~FileClaim(); // lets the name go

    const std::filesystem::path& file() const { return file_; }
    // The hidden file whose lock is the claim.
    static std::filesystem::path claimFileFor(const std::filesystem::path& file);

private:
    FileClaim(std::filesystem::path file, UniqueFd lock)
        : file_(std::move(file)), lock_(std::move(lock)) {}
    void release();

    std::filesystem::path file_;
    UniqueFd lock_;
};

} // namespace engine
