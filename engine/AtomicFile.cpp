/*
 * Replaces a file's contents through a temporary sibling, and clears up siblings left by processes
 * that have died. The write runs in a fixed order: check the target, create the temporary, write,
 * fsync, close, check again, rename, then fsync the folder. A failure before the rename completes
 * unlinks the temporary and throws, leaving the target untouched. The cleanup parses the names the
 * writer generates, so the naming and the parsing must change together.
 */
#include "engine/AtomicFile.h"

#include "engine/FileRead.h"
#include "engine/Services.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace engine {

namespace {

// Atomic, so threads writing at the same time draw different numbers; the process id in the name
// separates processes.
std::atomic<std::uint64_t> counter{0};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // Closes and reports whether the close went well.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// 0 or the errno of the failed write.
int writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    // A write may accept only part of the buffer: if 4096 of 10000 bytes go out, the next pass
    // offers the remaining 5904. Empty input skips the loop and counts as success.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

std::filesystem::path temporaryNameFor(const std::filesystem::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".part-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(++counter));
}

void writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    if (file.filename().empty())
        throw ServiceError("cannot write '" + file.string() + "': it names no file");
    // A FIFO, a device or a link at the target stays what it is: the write is refused.
    try {
        requireReplaceable(file);
    } catch (const ServiceError& e) {
        throw ServiceError(std::string("cannot write ") + e.what());
    }
    const std::filesystem::path temp = temporaryNameFor(file);
    // O_EXCL makes the open fail if the name already exists, so another file is never overwritten.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd)
        throw ServiceError("cannot write " + file.string() + ": " + std::strerror(errno));
    // The caller passes errno as an argument, so it is saved before the close and unlink here can
    // change it.
    auto abandon = [&](const char* what, int err) {
        fd.reset();
        ::unlink(temp.c_str());
        return ServiceError("cannot write " + file.string() + ": " + what + ": " +
                            std::strerror(err));
    };
    if (const int err = writeAll(fd.get(), bytes.data(), bytes.size()); err != 0)
        throw abandon("write failed", err);
    if (::fsync(fd.get()) != 0)
        throw abandon("fsync failed", errno);
    if (!fd.close())
        throw abandon("close failed", errno);
    try {
        requireReplaceable(file); // something may have been put there meanwhile
    } catch (const ServiceError& e) {
        fd.reset();
        ::unlink(temp.c_str());
        throw ServiceError(std::string("cannot write ") + e.what());
    }
    if (::rename(temp.c_str(), file.c_str()) != 0)
        throw abandon("rename failed", errno);
    // Make the rename itself durable.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // Best effort: the new file is already in place, so a failure here is not reported.
    if (Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        ::fsync(dir.get());
}

int removeAbandonedTemporaries(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The last ".part-" counts, as the target's own name may contain one. In
        // ".save.json.part-123-4" it is found at 10, so parsing starts at 16 with "123-4".
        const auto part = name.rfind(".part-");
        if (name.size() < 2 || name[0] != '.' || part == std::string::npos || part == 0)
            continue;
        // ".<name>.part-<pid>-<n>"
        const char* p = name.data() + part + 6;
        const char* last = name.data() + name.size();
        long pid = 0;
        std::uint64_t n = 0;
        auto [afterPid, pidError] = std::from_chars(p, last, pid);
        // Zero and negative ids must not reach kill(), which would take them as process groups.
        if (pidError != std::errc() || afterPid == last || *afterPid != '-' || pid <= 0)
            continue;
        auto [afterN, nError] = std::from_chars(afterPid + 1, last, n);
        if (nError != std::errc() || afterN != last)
            continue;
        if (pid == static_cast<long>(::getpid()))
            continue;
        // Signal 0 delivers nothing and only tests for existence; ESRCH alone proves the process
        // is gone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // that process runs (or cannot be asked): its write may be in flight
        std::error_code removeError;
        if (it->is_regular_file(removeError) && std::filesystem::remove(it->path(), removeError))
            ++removed;
    }
    return removed;
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view text) {
    writeFileAtomically(file, std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace engine
