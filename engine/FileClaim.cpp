#include "engine/FileClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

bool isThere(const std::filesystem::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0;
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
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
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
    // The claim file goes only once the file is there: a process that locks it after this one
    // lets go then finds the file and claims nothing. An unwritten name keeps its claim file for
    // the next claim.
    if (isThere(file_))
        ::unlink(claimFileFor(file_).c_str());
    lock_.reset();
}

} // namespace engine
