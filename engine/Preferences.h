#pragma once

// The persistent preferences store: 32-bit integers and texts by key.
//
// Kept in an SQLite database (one row per key with its type) in WAL mode. A write is committed
// on the calling thread before the call returns, without waiting for the disk: the committed
// transaction is in the operating system's hands, so a process killed at any moment loses at
// most the write in flight. Syncing to the disk (against a power cut) happens on a background
// thread right after, off the frame. A lock held for a moment (another program reading the store
// takes one) is waited out, so the write is still committed before the call returns. When another
// program holds the store locked for longer, the write does not wait on the calling thread: it
// joins a queue that the background thread writes, in order and in one transaction, as soon as
// the lock is released (later writes queue behind it, so the order holds). Only such queued
// writes, made while another program held the store, are lost to a kill before the lock goes.
// Reads come from a copy in memory loaded at open.
//
// Only a store this game could have written is read: a regular file of at most kMaxFileBytes
// whose table "prefs" is a plain table (no view, no triggers) of at most kMaxRows rows. Keys
// longer than kMaxKeyBytes and texts longer than kMaxTextBytes are skipped with a log line. A
// store that breaks these limits, cannot be opened as a database, fails `quick_check` or has a
// table of the wrong shape is moved aside as "<file>.damaged-YYYYMMDD-HHMMSS" (UTC) with an error
// line in the log naming the file and the reason, and a fresh store is started on defaults.
//
// When the store cannot be opened for writing (read-only folder, full disk, no inodes left,
// locked by another process), its values are still read (read-only, if need be) and kept; only
// the writes fail, each with its log line, and the values written hold for the rest of the run.
// When the store's file disappears during a run (the data folder deleted), that is logged and a
// new store is made at the same place with every value the game holds.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

class Log;

class Preferences {
public:
    using Value = std::variant<std::int32_t, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };

    static constexpr std::uintmax_t kMaxFileBytes = 8u << 20; // the database file and its log
    static constexpr std::size_t kMaxRows = 1000;
    static constexpr std::size_t kMaxKeyBytes = 256;
    static constexpr std::size_t kMaxTextBytes = 64u << 10;
    // How long a write waits for a lock before it queues.
    static constexpr int kMomentaryLockMs = 250;

    // Opens (or creates) the store at `file`, creating its folder. `log` may be null.
    Preferences(std::filesystem::path file, std::shared_ptr<Log> log);
    // A store in memory only (tests, tools).
    static Preferences inMemory(std::shared_ptr<Log> log = nullptr);
    // The store at `file` read and nothing else (a tool that prints it): never created, written,
    // nor moved aside when damaged. readFailure() says why nothing could be read.
    static Preferences readOnly(std::filesystem::path file, std::shared_ptr<Log> log = nullptr);
    // Writes what is still queued (waiting a little for a lock to go) and closes the store.
    ~Preferences();
    Preferences(Preferences&&) noexcept;
    Preferences& operator=(Preferences&&) noexcept;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    bool hasKey(std::string_view key) const;
    // A key holding the other type reads as missing (the default is returned).
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    // Writing a key replaces its value and its type. A write the disk refuses is logged as an
    // error; the value still holds for the rest of this run.
    void setInt(std::string_view key, std::int32_t value);
    void setString(std::string_view key, std::string_view value);
    // Stores `value` unless the key holds a larger integer, in this run or in the store (written
    // there by another copy of the game meanwhile): a counter that never goes back.
    void raiseInt(std::string_view key, std::int32_t value);
    // Sets an integer that holds `expected` in this run back to `value`; the store is set back
    // too only where it still holds `expected` (another copy of the game may have raised it
    // meanwhile, and a counter there never goes below what another copy took). Where the store
    // is busy or cannot be written, it keeps the larger value.
    void lowerIntIfStill(std::string_view key, std::int32_t expected, std::int32_t value);

    // Every key with its value, sorted by key.
    std::vector<Entry> entries() const;

    const std::filesystem::path& file() const { return file_; }
    // False when the values live in memory only (see above).
    bool isPersistent() const { return db_ != nullptr; }
    // True when the stored values were read but the store cannot be written this run.
    bool isReadOnly() const { return readOnly_; }
    // Why readOnly() read nothing ("" when it read the store), and whether the store is damaged.
    const std::string& readFailure() const { return readFailure_; }
    bool readFoundDamage() const { return readFoundDamage_; }
    // Where a damaged store was moved at open, if that happened.
    const std::optional<std::filesystem::path>& setAsidePath() const { return setAside_; }

    // Waits until every write so far is stored and synced, or the time is up (false then).
    bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Writes waiting for a lock held by another program.
    std::size_t queuedWrites() const;

private:
    class Writer;

    explicit Preferences(std::shared_ptr<Log> log);
    void open();
    bool tryOpen(std::string& why, bool& damaged);
    bool tryOpenReadOnly(std::string& why, bool& damaged);
    void closeDb();
    void setAsideDamaged(const std::string& why);
    void store(std::string_view key, const Value& value, bool raise = false);
    bool storeIsGone();
    void recreate();
    void logError(const std::string& text) const;

    std::filesystem::path file_;
    std::shared_ptr<Log> log_;
    sqlite3* db_ = nullptr; // owned; closed in closeDb()
    std::map<std::string, Value, std::less<>> values_;
    std::optional<std::filesystem::path> setAside_;
    bool readOnly_ = false;
    std::string readFailure_;
    bool readFoundDamage_ = false;
    std::uintmax_t inode_ = 0; // of the open store, to notice it being removed
    std::unique_ptr<Writer> writer_;
};

} // namespace engine
