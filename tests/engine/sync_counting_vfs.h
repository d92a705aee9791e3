/*
 * Puts a thin layer between SQLite and the default file system, so that a test can ask how many
 * syncs a given thread caused. Constructing the object registers a copy of the default with its
 * own open, which places a small header before the real file and gives SQLite a method table that
 * forwards to it. The sync entry adds to a map keyed by thread, which the two counting queries
 * read under the same mutex. The object must outlive the connections opened through it, since
 * their files point into it.
 */
#pragma once

// An SQLite file system over the default one that counts, per thread, the syncs SQLite asks of
// the files it opens while it is installed (as the default, for the stores opened meanwhile).
// Everything else goes through unchanged.

#include <map>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace services_test {

class SyncCountingVfs {
public:
    SyncCountingVfs() {
        // The default has to be looked up before registering; afterwards the same lookup would
        // return vfs_.
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        // SQLite allocates szOsFile bytes for a file, so the size must cover our header and the
        // default file's own data behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
        vfs_.zName = "sync-counting";
        vfs_.pAppData = this;
        vfs_.xOpen = &SyncCountingVfs::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCountingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering base_ again with 1 makes it the default once more.
        sqlite3_vfs_register(base_, 1);
    }
    // SQLite and the open files hold the addresses of vfs_, methods_ and this object, so it must
    // stay where it was built.
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    // Syncs asked for on `thread` so far.
    int syncsOn(std::thread::id thread) const {
        std::lock_guard lock(mutex_);
        const auto it = syncs_.find(thread);
        // A thread that asked for no sync has no entry and counts as 0.
        return it == syncs_.end() ? 0 : it->second;
    }
    int totalSyncs() const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [thread, count] : syncs_) {
            n += count;
        }
        return n;
    }

private:
    // Our file, followed in the same allocation by the default file system's.
    struct File {
        sqlite3_file base;
        SyncCountingVfs* owner;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* owner = static_cast<SyncCountingVfs*>(vfs->pAppData);
        File* f = self(file);
        f->owner = owner;
        // SQLite closes a file after a failed open if pMethods is set, so null has to stand here
        // until there is something to close.
        f->base.pMethods = nullptr;
        // base_ is passed rather than vfs, because pAppData of the copy holds this object and the
        // default open must see its own.
        const int rc = owner->base_->xOpen(owner->base_, name, f->real(), flags, outFlags);
        // The test is on pMethods and not on rc: a failed open that still set its methods needs
        // its xClose, which SQLite reaches through ours.
        if (f->real()->pMethods) {
            owner->wrapMethods(f->real()->pMethods);
            f->base.pMethods = &owner->methods_;
        }
        return rc;
    }

    void wrapMethods(const sqlite3_io_methods* real) {
        std::lock_guard lock(mutex_);
        if (realMethods_) {
            return; // the default file system gives every file the same methods
        }
        realMethods_ = real;
        // Copying the whole table first keeps iVersion, which tells SQLite which of the later
        // entries exist.
        methods_ = *real;
        methods_.xClose = [](sqlite3_file* f) {
            const int rc = self(f)->real()->pMethods->xClose(self(f)->real());
            f->pMethods = nullptr;
            return rc;
        };
        methods_.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
            return self(f)->real()->pMethods->xRead(self(f)->real(), out, n, at);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
            return self(f)->real()->pMethods->xWrite(self(f)->real(), in, n, at);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return self(f)->real()->pMethods->xTruncate(self(f)->real(), size);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) {
            {
                // The lock ends before the real sync starts, so a slow sync doesn't hold up other
                // threads. Counting comes first, so a sync that fails is counted too.
                std::lock_guard counting(self(f)->owner->mutex_);
                ++self(f)->owner->syncs_[std::this_thread::get_id()];
            }
            return self(f)->real()->pMethods->xSync(self(f)->real(), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return self(f)->real()->pMethods->xFileSize(self(f)->real(), size);
        };
        methods_.xLock = [](sqlite3_file* f, int level) {
            return self(f)->real()->pMethods->xLock(self(f)->real(), level);
        };
        methods_.xUnlock = [](sqlite3_file* f, int level) {
            return self(f)->real()->pMethods->xUnlock(self(f)->real(), level);
        };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return self(f)->real()->pMethods->xCheckReservedLock(self(f)->real(), out);
        };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return self(f)->real()->pMethods->xFileControl(self(f)->real(), op, arg);
        };
        methods_.xSectorSize = [](sqlite3_file* f) {
            return self(f)->real()->pMethods->xSectorSize(self(f)->real());
        };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return self(f)->real()->pMethods->xDeviceCharacteristics(self(f)->real());
        };
        methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                              void volatile** out) {
            return self(f)->real()->pMethods->xShmMap(self(f)->real(), region, size, extend, out);
        };
        methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return self(f)->real()->pMethods->xShmLock(self(f)->real(), offset, n, flags);
        };
        methods_.xShmBarrier = [](sqlite3_file* f) {
            self(f)->real()->pMethods->xShmBarrier(self(f)->real());
        };
        methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return self(f)->real()->pMethods->xShmUnmap(self(f)->real(), deleteFlag);
        };
        methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return self(f)->real()->pMethods->xFetch(self(f)->real(), at, n, out);
        };
        methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return self(f)->real()->pMethods->xUnfetch(self(f)->real(), at, p);
        };
    }

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    // Set once to mark methods_ as filled; the wrappers go through the table of their own file
    // instead.
    const sqlite3_io_methods* realMethods_ = nullptr;
    sqlite3_io_methods methods_{};
    mutable std::mutex mutex_;
    std::map<std::thread::id, int> syncs_;
};

} // namespace services_test
