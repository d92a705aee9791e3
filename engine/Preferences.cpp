#include "engine/Preferences.h"

#include "engine/Log.h"

#include <chrono>
#include <ctime>
#include <sqlite3.h>
#include <system_error>

namespace engine {

namespace {

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs ("
                                "key TEXT PRIMARY KEY NOT NULL, "
                                "kind TEXT NOT NULL CHECK (kind IN ('int', 'text')), "
                                "value NOT NULL) WITHOUT ROWID";

// A prepared statement, finalised on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

bool isDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string utcStamp() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d-%02d%02d%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

// Runs one statement that returns a single text row (PRAGMAs); nullopt on failure.
std::optional<std::string> pragmaText(sqlite3* db, const char* sql, int& rc) {
    Statement st(db, sql);
    rc = st.prepareResult();
    if (!st.ok()) {
        return std::nullopt;
    }
    rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) {
        return std::nullopt;
    }
    const auto* text = sqlite3_column_text(st.get(), 0);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    return result;
}

} // namespace

Preferences::Preferences(std::shared_ptr<Log> log) : log_(std::move(log)) {}

Preferences::Preferences(std::filesystem::path file, std::shared_ptr<Log> log)
    : file_(std::move(file)), log_(std::move(log)) {
    open();
}

Preferences Preferences::inMemory(std::shared_ptr<Log> log) {
    return Preferences(std::move(log));
}

Preferences::~Preferences() {
    closeDb();
}

Preferences::Preferences(Preferences&& other) noexcept
    : file_(std::move(other.file_)), log_(std::move(other.log_)), db_(other.db_),
      values_(std::move(other.values_)), setAside_(std::move(other.setAside_)) {
    other.db_ = nullptr;
}

Preferences& Preferences::operator=(Preferences&& other) noexcept {
    if (this != &other) {
        closeDb();
        file_ = std::move(other.file_);
        log_ = std::move(other.log_);
        db_ = other.db_;
        other.db_ = nullptr;
        values_ = std::move(other.values_);
        setAside_ = std::move(other.setAside_);
    }
    return *this;
}

void Preferences::closeDb() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Preferences::logError(const std::string& text) const {
    if (log_) {
        log_->error(text);
    }
}

void Preferences::open() {
    std::error_code ec;
    if (file_.has_parent_path()) {
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    std::string why;
    bool damaged = false;
    if (tryOpen(why, damaged)) {
        return;
    }
    closeDb();
    values_.clear();
    if (!damaged) {
        // Locked by another process, folder not writable...: the file may be fine, so it is left
        // where it is and this run keeps its values in memory.
        logError("Preferences: cannot open " + file_.string() + " (" + why +
                 "); settings are kept in memory for this run only");
        return;
    }
    setAsideDamaged(why);
    std::string why2;
    bool damaged2 = false;
    if (!tryOpen(why2, damaged2)) {
        closeDb();
        values_.clear();
        logError("Preferences: cannot create a new store at " + file_.string() + " (" + why2 +
                 "); settings are kept in memory for this run only");
    }
}

bool Preferences::tryOpen(std::string& why, bool& damaged) {
    damaged = false;
    int rc =
        sqlite3_open_v2(file_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const std::string& what) {
        why = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        damaged = isDamageCode(rc) || damaged;
        return false;
    };
    if (rc != SQLITE_OK) {
        return fail("open");
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);

    auto mode = pragmaText(db_, "PRAGMA journal_mode=WAL", rc);
    if (!mode) {
        return fail("journal mode");
    }
    if (*mode != "wal") {
        // Still durable with a rollback journal and full syncs, only slower.
        if (log_) {
            log_->warning("Preferences: " + file_.string() + " runs in journal mode " + *mode +
                          ", not wal");
        }
    }
    if (sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        rc = sqlite3_errcode(db_);
        return fail("synchronous");
    }
    auto check = pragmaText(db_, "PRAGMA quick_check", rc);
    if (!check) {
        return fail("quick_check");
    }
    if (*check != "ok") {
        why = "quick_check: " + *check;
        damaged = true;
        return false;
    }
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return fail("schema");
    }

    Statement select(db_, "SELECT key, kind, value FROM prefs");
    if (!select.ok()) {
        rc = select.prepareResult();
        // A table of that name but other columns: not a store this game can use.
        damaged = (rc & 0xff) == SQLITE_ERROR;
        return fail("reading");
    }
    values_.clear();
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const auto* keyText = sqlite3_column_text(select.get(), 0);
        const auto* kindText = sqlite3_column_text(select.get(), 1);
        if (!keyText || !kindText) {
            continue;
        }
        std::string key(reinterpret_cast<const char*>(keyText),
                        static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
        const std::string kind(reinterpret_cast<const char*>(kindText));
        if (kind == "int" && sqlite3_column_type(select.get(), 2) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(select.get(), 2);
            if (v >= INT32_MIN && v <= INT32_MAX) {
                values_.emplace(std::move(key), static_cast<std::int32_t>(v));
                continue;
            }
        } else if (kind == "text") {
            const auto* v = sqlite3_column_text(select.get(), 2);
            values_.emplace(
                std::move(key),
                std::string(v ? reinterpret_cast<const char*>(v) : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 2))));
            continue;
        }
        logError("Preferences: ignoring the unreadable value of key \"" + key + "\"");
    }
    if (rc != SQLITE_DONE) {
        return fail("reading");
    }
    return true;
}

void Preferences::setAsideDamaged(const std::string& why) {
    const std::string base = file_.string() + ".damaged-" + utcStamp();
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::filesystem::rename(file_, target, ec);
    if (ec) {
        // Could not move it: remove it, or the fresh store cannot be made at the same place.
        logError("Preferences: the store " + file_.string() + " is damaged (" + why +
                 ") and cannot be moved aside (" + ec.message() + "); starting on defaults");
        std::filesystem::remove(file_, ec);
    } else {
        setAside_ = target;
        logError("Preferences: the store " + file_.string() + " is damaged (" + why +
                 "); moved it aside to " + target.string() + " and starting on defaults");
    }
    // The write-ahead log and its index belong to the damaged file; they must not be replayed
    // into the new store.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path side = file_.string() + suffix;
        if (std::filesystem::exists(side, ec)) {
            if (setAside_) {
                std::filesystem::rename(side, target.string() + suffix, ec);
            }
            if (!setAside_ || ec) {
                std::filesystem::remove(side, ec);
            }
        }
    }
}

bool Preferences::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::int32_t Preferences::getInt(std::string_view key, std::int32_t defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    if (const auto* v = std::get_if<std::int32_t>(&it->second)) {
        return *v;
    }
    return defaultValue;
}

std::string Preferences::getString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* v = std::get_if<std::string>(&it->second)) {
            return *v;
        }
    }
    return std::string(defaultValue);
}

void Preferences::setInt(std::string_view key, std::int32_t value) {
    store(key, Value(value));
}

void Preferences::setString(std::string_view key, std::string_view value) {
    store(key, Value(std::string(value)));
}

void Preferences::store(std::string_view key, const Value& value) {
    if (db_) {
        Statement st(db_, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, "
                          "value = excluded.value");
        int rc = st.prepareResult();
        if (st.ok()) {
            sqlite3_bind_text(st.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_TRANSIENT);
            if (const auto* i = std::get_if<std::int32_t>(&value)) {
                sqlite3_bind_text(st.get(), 2, "int", 3, SQLITE_STATIC);
                sqlite3_bind_int64(st.get(), 3, *i);
            } else {
                const auto& s = std::get<std::string>(value);
                sqlite3_bind_text(st.get(), 2, "text", 4, SQLITE_STATIC);
                sqlite3_bind_text(st.get(), 3, s.data(), static_cast<int>(s.size()),
                                  SQLITE_TRANSIENT);
            }
            rc = sqlite3_step(st.get());
        }
        if (rc != SQLITE_DONE) {
            logError("Preferences: cannot store key \"" + std::string(key) +
                     "\": " + sqlite3_errmsg(db_));
        }
    }
    values_.insert_or_assign(std::string(key), value);
}

std::vector<Preferences::Entry> Preferences::entries() const {
    std::vector<Entry> result;
    result.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        result.push_back({key, value});
    }
    return result;
}

} // namespace engine
