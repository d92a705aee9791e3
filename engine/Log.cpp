/*
 * Keeps log lines in memory under a byte limit and copies each one to stderr and an optional file.
 * Every line goes through write(), which stores it, trims the oldest lines, then echoes and
 * appends it. One mutex guards the entries, the counters and the file, so lines from several
 * threads come out whole and in the same order everywhere.
 */
#include "engine/Log.h"

#include "engine/FileRead.h"
#include "engine/Services.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace engine {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "info";
}

namespace {

std::string timestampUtc() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    return buffer;
}

} // namespace

Log::Log() = default;

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(text)});
    bytes_ += text.size();
    trimLocked();
    if (echo_ && level >= echoLevel_) {
        std::cerr << '[' << logLevelName(level) << "] " << text << '\n';
    }
    if (file_) {
        std::string line = timestampUtc() + " [" + std::string(logLevelName(level)) + "] ";
        line += text;
        line += '\n';
        // One write of the whole line; a failure here has nowhere else to go.
        while (::write(file_.get(), line.data(), line.size()) < 0 && errno == EINTR) {
        }
    }
}

// The caller must hold mutex_. Dropped entries stay in the vector as empty slots before first_, so
// dropping one moves nothing. With a limit of 10 and texts of 6 and 5 bytes, the total of 11 drops
// the first and leaves 5. The newest line always stays, even when it alone exceeds the limit.
void Log::trimLocked() {
    while (bytes_ > limit_ && first_ + 1 < entries_.size()) {
        bytes_ -= entries_[first_].text.size();
        // Assigning a new string frees the text's memory now; clear() could keep its capacity.
        entries_[first_].text = std::string();
        ++first_;
    }
    // Compact once the dropped prefix is as long as what is kept.
    if (first_ > 0 && first_ >= entries_.size() - first_) {
        // This moves no more entries than were dropped, so the cost per dropped line stays
        // constant on average.
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(first_));
        first_ = 0;
    }
}

bool Log::contains(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = first_; i < entries_.size(); ++i) {
        if (entries_[i].text.find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::vector<LogEntry> Log::entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin() + static_cast<std::ptrdiff_t>(first_), entries_.end()};
}

std::size_t Log::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size() - first_;
}

std::size_t Log::keptBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

void Log::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    // size() subtracts first_ from the entry count, so a stale index would wrap below zero.
    first_ = 0;
    bytes_ = 0;
}

void Log::setEchoLevel(LogLevel level) {
    std::lock_guard lock(mutex_);
    echoLevel_ = level;
}

void Log::setEcho(bool on) {
    std::lock_guard lock(mutex_);
    echo_ = on;
}

bool Log::openFile(const std::filesystem::path& file) {
    // Carries the reason out of the locked block: error() locks mutex_ again through write(),
    // which would deadlock inside it.
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        // The previous file is closed first, so after a failed open no file is written.
        file_.reset();
        std::error_code ec;
        if (file.has_parent_path()) {
            std::filesystem::create_directories(file.parent_path(), ec);
        }
        try {
            file_ = openForAppending(file);
        } catch (const ServiceError& e) {
            failure = std::string("Log: cannot open the log file: ") + e.what();
        }
    }
    if (!failure.empty()) {
        error(failure);
        return false;
    }
    return true;
}

void Log::closeFile() {
    std::lock_guard lock(mutex_);
    file_.reset();
}

void Log::setMemoryLimit(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    limit_ = bytes;
    // Applies a lower limit at once instead of at the next write; 0 still keeps the newest line.
    trimLocked();
}

} // namespace engine
