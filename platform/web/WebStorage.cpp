/*
 * Mirrors a folder of emscripten's in-memory file system into IndexedDB and back. load() starts
 * the script, which waits for a lock on the folder, restores the stored entries and then calls
 * loaded(), which runs the `ready` callback. From then on each flush walks the folder, compares it
 * with the signatures in `state.stored` and writes the differences. Until the restore has
 * succeeded `persistent` is false and a flush does nothing, so a half-read folder never overwrites
 * the stored one. The state lives on the script's side; the C++ class holds the folder, the
 * callback and the log.
 */
#include "platform/web/WebStorage.h"

#include <emscripten.h>

namespace platform {

namespace {

// clang-format off
EM_JS(void, web_storage_mount, (void* owner, const char* folderText), {
    const folder = UTF8ToString(folderText);
    const STORE = 'FILE_DATA';
    const state = { folder: folder, db: null, stored: new Map(), busy: false, again: false,
                    persistent: false, failures: 0, retry: null, release: null };
    Module.dressupStorage = state;
    const note = (level, text) => {
        const size = lengthBytesUTF8(text) + 1, p = _malloc(size);
        stringToUTF8(text, p, size);
        Module._dressup_web_storage_note(owner, level, p);
        _free(p);
    };
    const INFO = 1, WARNING = 2;
    const mkdirs = (path) => {
        let at = "";
        for (const part of path.split('/').filter((p) => p.length)) {
            at += '/' + part;
            // mkdir makes one level at a time and throws when the folder exists, so each level is
            // tried and the error ignored.
            try { FS.mkdir(at); } catch (e) {}
        }
    };
    mkdirs(folder);
    const done = (persistent) => Module._dressup_web_storage_loaded(owner, persistent ? 1 : 0);

    // What the folder holds now: every path with its signature (size and time of change for a
    // file, "dir" for a folder).
    const walk = () => {
        const out = new Map([[folder, 'dir']]);
        const visit = (dir) => {
            let names;
            try { names = FS.readdir(dir); } catch (e) { return; }
            for (const name of names) {
                // Following these two names would make the walk recurse without end.
                if (name === '.' || name === '..') continue;
                const p = dir + '/' + name;
                let st;
                try { st = FS.stat(p); } catch (e) { continue; }
                // A folder's signature holds no time, so adding a file to it marks only the new
                // file as changed, not the folder. A file of 120 bytes gets "120:" followed by its
                // time in milliseconds.
                if (FS.isDir(st.mode)) { out.set(p, 'dir'); visit(p); }
                else if (FS.isFile(st.mode)) out.set(p, st.size + ':' + new Date(st.mtime).getTime());
            }
        };
        visit(folder);
        return out;
    };
    const why = (error) => error && error.name === 'QuotaExceededError'
        ? "the browser's storage for this page is full" : String(error && (error.message || error.name) || error);

    // One stored entry back into the folder; throws when it is no file or folder of it.
    const restore = (key, value) => {
        if (typeof key !== 'string' || (key !== folder && !key.startsWith(folder + '/')) ||
            key.includes(String.fromCharCode(0)) || key.split('/').some((p) => p === '.' || p === '..')) {
            // The slash in the prefix test matters: for the folder /data, /data/a is accepted and
            // /database/a is not. A ".." part is refused too, as /data/../a passes the prefix test
            // but lies outside.
            throw new Error('not a path in the data folder');
        }
        if (!value || typeof value !== 'object' || typeof value.mode !== 'number') throw new Error('no mode');
        if (FS.isDir(value.mode)) { mkdirs(key); return; }
        if (!FS.isFile(value.mode)) throw new Error('neither a file nor a folder');
        const c = value.contents;
        const bytes = c instanceof Uint8Array ? c : c instanceof ArrayBuffer ? new Uint8Array(c)
            : ArrayBuffer.isView(c) ? new Uint8Array(c.buffer, c.byteOffset, c.byteLength) : null;
        if (!bytes) throw new Error('no contents');
        mkdirs(key.substring(0, key.lastIndexOf('/')));
        FS.writeFile(key, bytes);
        const t = value.timestamp instanceof Date ? value.timestamp.getTime() : Number(value.timestamp);
        if (isFinite(t)) FS.utime(key, t, t);
    };

    const open = () => new Promise((resolve, reject) => {
        const request = indexedDB.open(folder, 21);
        request.onupgradeneeded = () => {
            const db = request.result;
            const store = db.objectStoreNames.contains(STORE) ? request.transaction.objectStore(STORE)
                                                                : db.createObjectStore(STORE);
            if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
    // Every stored entry, each read on its own: one that cannot be read is left out.
    const readAll = (db) => new Promise((resolve, reject) => {
        const tx = db.transaction([STORE], 'readonly');
        const store = tx.objectStore(STORE);
        const keys = store.getAllKeys();
        keys.onsuccess = () => {
            for (const key of keys.result) {
                // The reads are queued inside the callback for the keys, while the transaction is
                // still active. It completes only after their callbacks have run, so readAll()
                // resolves with the entries already in the folder.
                const get = store.get(key);
                // A damaged entry stays in the database: start() takes `stored` from the folder
                // afterwards, so a flush does not see the entry as a removed file.
                get.onsuccess = () => {
                    try { restore(key, get.result); }
                    catch (e) { note(WARNING, 'Storage: the stored entry ' + String(key) + ' is damaged and was left out (' + e.message + ')'); }
                };
                get.onerror = (event) => {
                    event.preventDefault();
                    note(WARNING, 'Storage: the stored entry ' + String(key) + ' could not be read and was left out (' + why(get.error) + ')');
                };
            }
        };
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
    });
    const start = () => {
        if (typeof indexedDB === 'undefined') { done(false); return; }
        open().then((db) => {
            state.db = db;
            return readAll(db);
        }).then(() => {
            state.stored = walk();
            state.persistent = true;
            done(true);
        }).catch((e) => {
            note(WARNING, 'Storage: the stored data could not be read (' + why(e) + ')');
            done(false);
        });
    };

    // One page at a time: another tab or window of the game keeps the folder until it closes.
    if (navigator.locks && navigator.locks.request) {
        const name = 'dressup-data:' + folder;
        // The browser holds the lock until the promise returned here resolves, which happens when
        // dressupStorageRelease calls `release`, or until the page goes away. Loading starts only
        // once the lock is held, so it reads what the previous page finished writing.
        const hold = () => new Promise((release) => { state.release = release; start(); });
        // With ifAvailable the callback runs at once, with null when another page has the lock. A
        // second, plain request then queues until it is free, and onOtherPage lets the page show
        // and clear its notice.
        navigator.locks.request(name, { ifAvailable: true }, (lock) => {
            if (lock) return hold();
            if (Module.onOtherPage) Module.onOtherPage(true);
            navigator.locks.request(name, () => {
                if (Module.onOtherPage) Module.onOtherPage(false);
                return hold();
            });
        });
    } else {
        // Without the Web Locks API there is nothing to wait for; `state.release` stays null and a
        // later release has no effect.
        start();
    }

    // One file (or folder) stored, or removed, in a write of its own; resolves to "" or why not.
    const write = (path, signature) => new Promise((resolve) => {
        let tx;
        try {
            // A failure resolves with its reason instead of rejecting: Promise.all would end at
            // the first rejection, and `busy` would be cleared while other writes were still
            // running.
            tx = state.db.transaction([STORE], 'readwrite');
            const store = tx.objectStore(STORE);
            // A null signature stands for a path that is stored but no longer in the folder.
            if (signature === null) {
                store.delete(path);
            } else {
                // Runs in the same turn as the flush's walk, with no game code in between, so the
                // file read here is the one the signature describes.
                const st = FS.stat(path);
                const entry = { timestamp: new Date(st.mtime), mode: st.mode };
                if (signature !== 'dir') entry.contents = FS.readFile(path);
                // `stored` takes the new signature only when the transaction completes, so a
                // failed write still counts as a change and the next flush finds it again.
                store.put(entry, path);
            }
        } catch (e) { resolve(why(e)); return; }
        tx.oncomplete = () => {
            if (signature === null) state.stored.delete(path);
            else state.stored.set(path, signature);
            resolve("");
        };
        tx.onabort = () => resolve(why(tx.error));
    });
    const trouble = (shown) => { if (Module.onStorageTrouble) Module.onStorageTrouble(shown); };
    // Stores what changed; `now` also while a retry waits (the page hides or closes).
    Module.dressupStorageFlush = (now) => {
        if (!state.persistent || (state.retry && !now)) return;
        if (state.busy) { state.again = true; return; }
        const local = walk();
        const changes = [];
        local.forEach((sig, p) => { if (state.stored.get(p) !== sig) changes.push([p, sig]); });
        for (const p of state.stored.keys()) if (!local.has(p)) changes.push([p, null]);
        if (!changes.length) return;
        if (state.retry) { clearTimeout(state.retry); state.retry = null; }
        state.busy = true;
        Promise.all(changes.map((c) => write(c[0], c[1]).then((failed) => [c[0], failed]))).then((results) => {
            state.busy = false;
            const failed = results.filter((r) => r[1]);
            if (failed.length) {
                // Counts rounds in a row with at least one failure, not the files that failed.
                state.failures++;
                // Doubles with each failed round: 500 ms, 1000, 2000 and so on; the seventh would
                // be 32000 and is cut to 30000.
                const delay = Math.min(30000, 500 * Math.pow(2, state.failures - 1));
                note(WARNING, 'Storage: ' + failed.map((r) => r[0]).join(', ') + ' could not be stored (' +
                     failed[0][1] + '); trying again in ' + delay / 1000 + ' s');
                // Tested for equality so that the player is told once in a run of failures, not at
                // every further try.
                if (state.failures === 3) trouble(true);
                // `retry` is cleared first, because a flush without `now` returns at once while a
                // retry is waiting.
                state.retry = setTimeout(() => { state.retry = null; Module.dressupStorageFlush(false); }, delay);
            } else if (state.failures) {
                state.failures = 0;
                note(INFO, 'Storage: everything is stored again');
                trouble(false);
            }
            if (state.again) { state.again = false; Module.dressupStorageFlush(false); }
        });
    };
    // Whether everything written so far is stored (nothing changed since, no write under way).
    Module.dressupStorageIdle = () => {
        if (!state.persistent) return true;
        if (state.busy || state.again || state.retry || state.failures) return false;
        const local = walk();
        if (local.size !== state.stored.size) return false;
        let same = true;
        local.forEach((sig, p) => { if (state.stored.get(p) !== sig) same = false; });
        return same;
    };
    // Lets another page take the folder once the writes under way are done.
    Module.dressupStorageRelease = () => {
        if (state.busy || state.again) { setTimeout(Module.dressupStorageRelease, 50); return; }
        if (state.release) { state.release(); state.release = null; }
    };
    const flushNow = () => Module.dressupStorageFlush(true);
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flushNow(); });
    window.addEventListener('pagehide', flushNow);
});

// The script's function exists only after load() has mounted the folder; before that a flush does
// nothing.
EM_JS(void, web_storage_flush, (), {
    if (Module.dressupStorageFlush) Module.dressupStorageFlush(false);
});
EM_JS(void, web_storage_release, (), {
    if (Module.dressupStorageRelease) Module.dressupStorageRelease();
});
// clang-format on

} // namespace

WebStorage::WebStorage(std::filesystem::path folder) : folder_(std::move(folder)) {}

// `ready_` is set before mounting because the script can answer within the call: with neither Web
// Locks nor IndexedDB, loaded(false) runs before web_storage_mount returns. The script keeps
// `this` for later log lines, so the object must outlive its work on the page.
void WebStorage::load(std::function<void(bool)> ready) {
    ready_ = std::move(ready);
    web_storage_mount(this, folder_.c_str());
}

void WebStorage::loaded(bool persistent) {
    // The callback is moved out and run from a local, so it is free to set `ready_` again; with no
    // callback set, nothing happens.
    if (auto ready = std::move(ready_)) {
        ready(persistent);
    }
}

// Cheap enough to call often: while a write is under way it only asks for another round
// afterwards, and while a retry waits it returns at once.
void WebStorage::flushIfChanged() {
    web_storage_flush();
}

// Returns at once; the script looks again every 50 ms until no write is running or asked for, and
// only then gives up the lock.
void WebStorage::release() {
    web_storage_release();
}

void WebStorage::setLog(LogSink sink) {
    log_ = std::move(sink);
    // An empty sink leaves the early lines where they are for a later one; a real sink gets them
    // in the order they came, and they are then dropped.
    if (log_) {
        for (const auto& [level, text] : early_) {
            log_(level, text);
        }
        early_.clear();
    }
}

void WebStorage::note(engine::LogLevel level, std::string text) {
    if (log_) {
        log_(level, text);
    } else {
        // Loading can produce warnings before a log is set, so they are kept here for setLog().
        early_.emplace_back(level, std::move(text));
    }
}

} // namespace platform

extern "C" {
EMSCRIPTEN_KEEPALIVE void dressup_web_storage_loaded(platform::WebStorage* storage,
                                                     int persistent) {
    storage->loaded(persistent != 0);
}
EMSCRIPTEN_KEEPALIVE void dressup_web_storage_note(platform::WebStorage* storage, int level,
                                                   const char* text) {
    // The script sends 1 for information and 2 for a warning. It frees the text after this call,
    // so note() is given a std::string copy.
    storage->note(level >= 2 ? engine::LogLevel::Warning : engine::LogLevel::Info,
                  text ? text : "");
}
}
