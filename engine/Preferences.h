#pragma once

// The persistent preferences store: 32-bit integers and texts by key.
//
// Kept in an SQLite database (one row per key with its type) in WAL mode with synchronous=FULL:
// every write is committed and synced before the call returns, so a process killed at any moment
// loses at most the write in flight. Reads come from a copy in memory loaded at open.
//
// A store that cannot be opened or reads as damaged (not a database, failed `quick_check`, a
// table of the wrong shape) is moved aside as "<file>.damaged-YYYYMMDD-HHMMSS" (UTC) with an
// error line in the log, and a fresh store is started, so the game runs on defaults. When even
// a fresh store cannot be made (read-only folder, database locked by another process) the store
// keeps its values in memory for this run only and says so in the log.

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

    // Opens (or creates) the store at `file`, creating its folder. `log` may be null.
    Preferences(std::filesystem::path file, std::shared_ptr<Log> log);
    // A store in memory only (tests, tools).
    static Preferences inMemory(std::shared_ptr<Log> log = nullptr);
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

    // Every key with its value, sorted by key.
    std::vector<Entry> entries() const;

    const std::filesystem::path& file() const { return file_; }
    // False when the values live in memory only (see above).
    bool isPersistent() const { return db_ != nullptr; }
    // Where a damaged store was moved at open, if that happened.
    const std::optional<std::filesystem::path>& setAsidePath() const { return setAside_; }

private:
    Preferences(std::shared_ptr<Log> log);
    void open();
    bool tryOpen(std::string& why, bool& damaged);
    void closeDb();
    void setAsideDamaged(const std::string& why);
    void store(std::string_view key, const Value& value);
    void logError(const std::string& text) const;

    std::filesystem::path file_;
    std::shared_ptr<Log> log_;
    sqlite3* db_ = nullptr; // owned; closed in closeDb()
    std::map<std::string, Value, std::less<>> values_;
    std::optional<std::filesystem::path> setAside_;
};

} // namespace engine
