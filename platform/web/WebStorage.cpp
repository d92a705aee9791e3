/*
 * Mirrors a folder of the in-memory file system into IndexedDB. load() mounts it, reads the stored
 * files and reports through loaded(), which runs the `ready` callback. After that a flush compares
 * a signature of the folder with the one taken at the last write and writes only on a difference;
 * a change found during a running write sets a flag that starts another. If the mount or the first
 * read fails, nothing is written for the rest of the visit.
 */
#include "platform/web/WebStorage.h"

#include <emscripten.h>
#include <system_error>

namespace platform {

namespace {

// clang-format off
EM_JS(void, web_storage_mount, (void* owner, const char* folderText), {
    const folder = UTF8ToString(folderText);
    const state = { folder: folder, signature: "", busy: false, again: false, persistent: false };
    Module.dressupStorage = state;
    const parts = folder.split('/').filter((p) => p.length);
    let path = "";
    for (const p of parts) {
        // Parents are made first, /a and then /a/b; mkdir throws for a folder that exists, and
        // that is ignored.
        path += '/' + p;
        try { FS.mkdir(path); } catch (e) {}
    }
    const done = (persistent) => Module._dressup_web_storage_loaded(owner, persistent ? 1 : 0);
    if (typeof indexedDB === 'undefined') { done(false); return; }
    try {
        FS.mount(IDBFS, {}, folder);
    } catch (e) { done(false); return; }
    FS.syncfs(true, (err) => {
        state.persistent = !err;
        if (err) console.warn('dressup: stored data could not be read', err);
        state.signature = Module.dressupStorageSignature(folder);
        done(!err);
    });
    // What the folder holds now: every file's path, size and time of change.
    Module.dressupStorageSignature = (root) => {
        const out = [];
        const walk = (dir) => {
            let names;
            try { names = FS.readdir(dir); } catch (e) { return; }
            for (const name of names) {
                if (name === '.' || name === '..') continue;
                const p = dir + '/' + name;
                let st;
                try { st = FS.stat(p); } catch (e) { continue; }
                // Folders count too, so creating an empty one changes the signature. A file of 12
                // bytes changed at 5000 adds '/data/a.txt:12:5000'.
                if (FS.isDir(st.mode)) { out.push(p + '/'); walk(p); }
                else out.push(p + ':' + st.size + ':' + (st.mtime && st.mtime.getTime ? st.mtime.getTime() : st.mtime));
            }
        };
        walk(root);
        return out.join('|');
    };
    Module.dressupStorageFlush = (force) => {
        if (!state.persistent) return;
        const now = Module.dressupStorageSignature(state.folder);
        if (!force && now === state.signature) return;
        if (state.busy) { state.again = true; return; }
        state.busy = true;
        state.signature = now;
        FS.syncfs(false, (err) => {
            state.busy = false;
            if (err) console.warn('dressup: the game data could not be stored', err);
            if (state.again) { state.again = false; Module.dressupStorageFlush(true); }
        });
    };
    // Whether everything written so far is stored (nothing changed since, no write under way).
    Module.dressupStorageIdle = () => !state.persistent ||
        (!state.busy && !state.again && Module.dressupStorageSignature(state.folder) === state.signature);
    const flushNow = () => Module.dressupStorageFlush(false);
    document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flushNow(); });
    window.addEventListener('pagehide', flushNow);
});

// The page's flush function exists only once the mount has succeeded, so earlier calls do nothing.
EM_JS(void, web_storage_flush, (), {
    if (Module.dressupStorageFlush) Module.dressupStorageFlush(false);
});
// clang-format on

} // namespace

WebStorage::WebStorage(std::filesystem::path folder) : folder_(std::move(folder)) {}

void WebStorage::load(std::function<void(bool)> ready) {
    // Stored before the mount, because without IndexedDB the page calls loaded() from inside
    // web_storage_mount.
    ready_ = std::move(ready);
    web_storage_mount(this, folder_.c_str());
}

void WebStorage::loaded(bool persistent) {
    // Moved into a local so that the callback survives its own call even when it runs load()
    // again; an empty one is skipped.
    if (auto ready = std::move(ready_)) {
        ready(persistent);
    }
}

void WebStorage::flushIfChanged() {
    web_storage_flush();
}

} // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void dressup_web_storage_loaded(platform::WebStorage* storage,
                                                                int persistent) {
    storage->loaded(persistent != 0);
}
