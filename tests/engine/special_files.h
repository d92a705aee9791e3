#pragma once

// Files that are no regular files, made in a folder for one test, each under the name of its
// kind: a FIFO (its read end held open, so a writer that should never open it gets through and
// is caught, rather than hanging the test), a symbolic link to a regular file, a character
// device (where the system lets one be made: root) and a socket. `changed` says what became of
// each: "" while it is still what it was and nothing reached it.

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace services_test {

class SpecialFiles {
public:
    struct File {
        std::string kind;
        std::filesystem::path path;
    };

    explicit SpecialFiles(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder);
        if (::mkfifo((folder / "fifo").c_str(), 0600) == 0) {
            fifoReader_ = ::open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
            files_.push_back({"a FIFO", folder / "fifo"});
        }
        std::ofstream(folder / "target.txt") << "kept";
        std::filesystem::create_symlink(folder / "target.txt", folder / "link");
        files_.push_back({"a symbolic link", folder / "link"});
        if (::mknod((folder / "device").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0)
            files_.push_back({"a device", folder / "device"});
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = (folder / "socket").string();
        if (socket_ >= 0 && socketPath.size() < sizeof address.sun_path) {
            socketPath.copy(address.sun_path, socketPath.size());
            if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                files_.push_back({"a socket", folder / "socket"});
        }
    }
    ~SpecialFiles() {
        if (fifoReader_ >= 0)
            ::close(fifoReader_);
        if (socket_ >= 0)
            ::close(socket_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    const std::vector<File>& files() const { return files_; }

    std::string changed(const File& file) const {
        struct stat st {};
        if (::lstat(file.path.c_str(), &st) != 0)
            return "it is gone";
        const bool same = file.kind == "a FIFO"            ? S_ISFIFO(st.st_mode)
                          : file.kind == "a symbolic link" ? S_ISLNK(st.st_mode)
                          : file.kind == "a device"        ? S_ISCHR(st.st_mode)
                                                           : S_ISSOCK(st.st_mode);
        if (!same)
            return "it was replaced (now " + std::to_string(st.st_size) + " bytes of a plain file)";
        if (file.kind == "a FIFO") {
            char byte = 0;
            if (::read(fifoReader_, &byte, 1) > 0)
                return "bytes were written into it";
        }
        if (file.kind == "a symbolic link") {
            std::ifstream in(folder_ / "target.txt");
            char text[16] = {};
            in.read(text, sizeof text);
            if (std::string(text, static_cast<std::size_t>(in.gcount())) != "kept")
                return "the file it points to was written";
        }
        return {};
    }

private:
    std::filesystem::path folder_;
    std::vector<File> files_;
    int fifoReader_ = -1;
    int socket_ = -1;
};

} // namespace services_test
