#pragma once

// The game's data folder kept in the browser's storage (IndexedDB), so preferences, the photo
// counter and the photos survive a closed tab and a new visit.
//  - load() mounts the folder and reads what earlier visits stored; `ready` runs when it is in
//    place (the game must not start before: its preferences live there).
//  - flushIfChanged(), after every frame, writes the folder back when a file in it changed
//    since the last write (a cheap walk of names, sizes and times); a write under way is
//    followed by another when more changed meanwhile. The page also writes it when it is
//    hidden or closed.
// A browser without IndexedDB (private modes of some browsers) keeps the folder in memory for
// the visit, and the log says so.

#include <filesystem>
#include <functional>

namespace platform {

class WebStorage {
public:
    explicit WebStorage(std::filesystem::path folder);
    WebStorage(const WebStorage&) = delete;
    WebStorage& operator=(const WebStorage&) = delete;

    void load(std::function<void(bool persistent)> ready);
    void flushIfChanged();

    const std::filesystem::path& folder() const { return folder_; }

    // From the page (see WebStorage.cpp).
    void loaded(bool persistent);

private:
    std::filesystem::path folder_;
    std::function<void(bool)> ready_;
};

} // namespace platform
