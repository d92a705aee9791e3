/*
 * Opens files without waiting, then asks the open descriptor what it really is before any byte is
 * read or written. Reading reports failures as FileReadError, while the writing functions throw
 * ServiceError. Appending goes through openForAppending, and requireReplaceable makes a similar
 * check on a path alone, without opening it.
 */
#include "engine/FileRead.h"

#include "engine/Services.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// The wording fits inside the parentheses of the callers' messages. A symbolic link can only come
// from a mode that lstat filled in, since fstat describes what was opened.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "of an unknown kind";
}

} // namespace

std::string readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the kind check below
    // can refuse it. Links are followed here, unlike when writing.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        throw FileReadError("cannot open " + file.string() + ": " + std::strerror(errno));
    // Asking the descriptor instead of the path means the answer holds for the very file read
    // below, even if the name is given to another one meanwhile.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw FileReadError("cannot read " + file.string() + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw FileReadError(file.string() + ": not a regular file (" + kindOf(st.st_mode) + ")");
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        throw FileReadError(file.string() + ": " + std::to_string(st.st_size) +
                            " bytes, more than the limit of " + std::to_string(maxBytes));
    // Read up to one byte past the limit, in case the file grows while it is read.
    std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t done = 0;
    // With a limit of 10 and a 10-byte file the buffer holds 11: the first read may bring 10, the
    // next returns 0 and ends the loop. Had the file grown, an eleventh byte would arrive and
    // throw.
    while (done < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileReadError("cannot read " + file.string() + ": " + std::strerror(errno));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        if (done > maxBytes)
            throw FileReadError(file.string() + ": more than the limit of " +
                                std::to_string(maxBytes) + " bytes");
    }
    // Drops the spare byte, and more if the file shrank after its size was taken.
    data.resize(done);
    return data;
}

UniqueFd openForAppending(const std::filesystem::path& file) {
    UniqueFd fd(::open(
        file.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0644));
    if (!fd) {
        // Kept because the lstat below may overwrite errno.
        const int err = errno;
        struct stat st {};
        // A link fails with ELOOP, a socket or a FIFO without a reader with ENXIO: say what
        // is there instead.
        if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw ServiceError("cannot write " + file.string() + ": not a regular file (" +
                               kindOf(st.st_mode) + ")");
        throw ServiceError("cannot write " + file.string() + ": " + std::strerror(err));
    }
    struct stat st {};
    // A successful open is not enough: a FIFO that has a reader, or a device, opens without error.
    if (::fstat(fd.get(), &st) != 0)
        throw ServiceError("cannot write " + file.string() + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw ServiceError("cannot write " + file.string() + ": not a regular file (" +
                           kindOf(st.st_mode) + ")");
    return fd;
}

void appendToFile(const std::filesystem::path& file, std::string_view bytes) {
    UniqueFd fd = openForAppending(file);
    ssize_t written = 0;
    // Repeated only when a signal interrupted the call before anything was written. A partial
    // write is reported instead of continued, as another process could append between the two
    // pieces.
    do {
        written = ::write(fd.get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    // Saved before close, which can set errno itself.
    const int err = errno;
    const bool closed = fd.close();
    if (written != static_cast<ssize_t>(bytes.size()))
        throw ServiceError("cannot append to " + file.string() + ": " +
                           (written < 0 ? std::strerror(err) : "short write"));
    // Some file systems report a failed write only on closing.
    if (!closed)
        throw ServiceError("cannot append to " + file.string() + ": " + std::strerror(errno));
}

// Uses lstat, so a link is judged as a link even when it points to a regular file.
void requireReplaceable(const std::filesystem::path& file) {
    struct stat st {};
    // Missing (or not even reachable), a plain file, or a folder, which no write replaces: the
    // write itself then says why it fails.
    if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return;
    throw ServiceError(file.string() + ": not a regular file (" + kindOf(st.st_mode) + ")");
}

} // namespace engine
