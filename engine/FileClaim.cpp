#include "engine/FileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Whether a file of that name is there (what else is there, a folder say, the caller's write
// finds out).
bool isThere(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the lock taken on `fd` is still the one `path` names: a claim let go removes its file,
// so a lock won on a file removed meanwhile claims nothing.
bool sameFile(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

std::filesystem::path FileClaim::claimFileFor(const std::filesystem::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".claim");
}

std::optional<FileClaim> FileClaim::take(const std::filesystem::path& file) {
    if (isThere(file))
        return std::nullopt;
    const std::filesystem::path claim = claimFileFor(file);
    UniqueFd lock(
        ::open(claim.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    if (!lock)
        return FileClaim(file, UniqueFd()); // no claim file here: taken unclaimed
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 || !sameFile(lock.get(), claim))
        return std::nullopt; // another process holds it (or is just letting it go)
    // Checked again under the lock: the holder before may have written the file meanwhile.
    if (isThere(file)) {
        ::unlink(claim.c_str());
        return std::nullopt;
    }
    return FileClaim(file, std::move(lock));
}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::move(other.file_);
        lock_ = std::move(other.lock_);
    }
    return *this;
}

FileClaim::~FileClaim() {
    release();
}

void FileClaim::release() {
    if (!lock_)
        return;
    // Removed while still locked: a process that opened it before and wins the lock after finds
    // that it locked a removed file, and claims nothing.
    ::unlink(claimFileFor(file_).c_str());
    lock_.reset();
}

} // namespace engine
