/*
 * Opens a path, checks what was opened and reads it into one string. The type and size checks ask
 * the open descriptor, not the path, so they describe the same file that is then read, even if the
 * path is replaced meanwhile. Each failure leaves as a FileReadError, and the descriptor's owner
 * closes it on the way out.
 */
#include "engine/FileRead.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "of an unknown kind";
}

// Sole owner of a descriptor. Copying is deleted because a second close could hit a number the
// system has since given to another file.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::string readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        throw FileReadError("cannot open " + file.string() + ": " + std::strerror(errno));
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
    while (done < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileReadError("cannot read " + file.string() + ": " + std::strerror(errno));
        // End of file. The spare byte in the buffer leaves room for this read after st_size bytes.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        if (done > maxBytes)
            throw FileReadError(file.string() + ": more than the limit of " +
                                std::to_string(maxBytes) + " bytes");
    }
    data.resize(done);
    return data;
}

} // namespace engine
