#pragma once

// The game's data folder kept in the browser's storage (IndexedDB), so preferences, the photo
// counter and the photos survive a closed tab and a new visit.
//  - load() takes the folder for this page (one page at a time: while another tab or window of
//    the game plays, this one says so and waits until that one is closed, so two pages never
//    overwrite each other's files), then puts in place what earlier visits stored; `ready` runs
//    when it is in place (the game must not start before: its preferences live there).
//  - flushIfChanged(), after every frame, stores each file that changed since it was last
//    stored (a cheap walk of names, sizes and times) and removes what the game removed, each
//    file in its own write; a write under way is followed by another when more changed
//    meanwhile. The page also stores when it is hidden or closed.
// Nothing is lost silently: a stored entry that cannot be read back (damaged, or of another
// kind) is left out with a line in the log and costs nothing else; a file that cannot be stored
// (the browser's storage full) is logged and tried again after 0.5, 1, 2 ... up to 30 seconds,
// and after three failed tries in a row the page tells the player, until a try succeeds.
// A browser without IndexedDB (private modes of some browsers) keeps the folder in memory for
// the visit, and the log says so.
// The stored entries keep the layout of emscripten's IDBFS (a database named after the folder,
// store "FILE_DATA", one entry a path: timestamp, mode, contents), so earlier visits' data stays.

#include "engine/Log.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class WebStorage {
public:
    using LogSink = std::function<void(engine::LogLevel, std::string_view)>;

    explicit WebStorage(std::filesystem::path folder);
    WebStorage(const WebStorage&) = delete;
    WebStorage& operator=(const WebStorage&) = delete;

    void load(std::function<void(bool persistent)> ready);
    void flushIfChanged();
    // Lets another page of the game take the folder (after the game ended here).
    void release();

    // Where the storage's log lines go; lines from before are handed over at once.
    void setLog(LogSink sink);

    const std::filesystem::path& folder() const { return folder_; }

    // From the page (see WebStorage.cpp).
    void loaded(bool persistent);
    void note(engine::LogLevel level, std::string text);

private:
    std::filesystem::path folder_;
    std::function<void(bool)> ready_;
    LogSink log_;
    std::vector<std::pair<engine::LogLevel, std::string>> early_;
};

} // namespace platform
