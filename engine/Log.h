#pragma once

// The debug log: every line is kept in memory (scripts search it with `expect-log`), echoed to
// stderr and, when a file is opened, appended to that file. Safe to call from any thread.

#include "engine/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

std::string_view logLevelName(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(LogLevel level, std::string_view text);
    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    // True when some line logged so far (of any level) contains `needle`. Lines are searched one
    // at a time; the level prefix is not part of a line's text.
    bool contains(std::string_view needle) const;
    std::vector<LogEntry> entries() const;
    std::size_t size() const;
    // The bytes of text of the lines kept (at most about the memory limit).
    std::size_t keptBytes() const;
    void clear();

    // Lines below this level are still kept in memory and written to the file, only not echoed
    // to stderr. Default: Debug (everything). `setEcho(false)` silences stderr entirely.
    void setEchoLevel(LogLevel level);
    void setEcho(bool on);

    // Appends every following line to `file` (created with its folder if missing). Returns false
    // and logs the reason when the file cannot be opened; the log goes on without it.
    bool openFile(const std::filesystem::path& file);
    void closeFile();

    // The memory kept is bounded: once the kept text exceeds this many bytes the oldest lines
    // are dropped (a long play session must not grow without end). Default 16 MiB.
    void setMemoryLimit(std::size_t bytes);

private:
    void trimLocked();

    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    std::size_t first_ = 0; // index of the oldest kept entry (entries before it are dropped)
    std::size_t bytes_ = 0;
    std::size_t limit_ = 16u << 20;
    bool echo_ = true;
    LogLevel echoLevel_ = LogLevel::Debug;
    UniqueFd file_; // appended to; only ever a regular file
};

} // namespace engine
