#pragma once

// Writes that fail part-way, as on a disk that fills up during a write: while a FileSizeLimit
// lives, no file of this process grows past `bytes` (RLIMIT_FSIZE; a write beyond it fails with
// EFBIG, its signal ignored). The real file system and the real write calls, whatever code makes
// them: a file rewritten in place is left cut short, one deleted first is gone.

#include <csignal>
#include <sys/resource.h>

namespace gametest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ok_ = ok_ && ::sigaction(SIGXFSZ, &ignore, &oldAction_) == 0;
        const rlimit limit{bytes, old_.rlim_max};
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return ok_; }

private:
    rlimit old_{};
    struct sigaction oldAction_ {};
    bool ok_ = false;
};

} // namespace gametest
