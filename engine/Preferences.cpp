#include "engine/Preferences.h"

#include "engine/Log.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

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

constexpr const char* kUpsert = "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, "
                                "value = excluded.value";

// SQLite's message for the connection's last failure, with the operating system's reason when a
// file operation failed ("disk I/O error (No space left on device)").
std::string failureOf(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    const int primary = sqlite3_errcode(db) & 0xff;
    const int reason = sqlite3_system_errno(db);
    if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && reason != 0) {
        text += std::string(" (") + std::strerror(reason) + ")";
    }
    return text;
}

bool isBusyCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The same for an integer that only goes up: a larger one already stored (by another copy of the
// game, say) stays.
constexpr const char* kRaise = "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                               "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, "
                               "value = CASE WHEN kind = 'int' AND typeof(value) = 'integer' AND "
                               "value > excluded.value THEN value ELSE excluded.value END";

// Runs `step` (which answers an SQLite result code) again while another connection's lock makes
// it busy, for at most two seconds: SQLite answers a lock that would deadlock (two connections
// that both read the file and then both want to write it, as copies of the game starting at once
// on a new store do when they set its journal mode) at once, without waiting.
template <typename Step> int retriedWhileBusy(Step step) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int rc = step();
    while (isBusyCode(rc) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rc = step();
    }
    return rc;
}

// Binds and runs the upsert of one value (`raise`: kRaise); the SQLite result code.
int upsert(sqlite3* db, std::string_view key, const Preferences::Value& value, bool raise = false) {
    Statement st(db, raise ? kRaise : kUpsert);
    if (!st.ok()) {
        return st.prepareResult();
    }
    sqlite3_bind_text(st.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_text(st.get(), 2, "int", 3, SQLITE_STATIC);
        sqlite3_bind_int64(st.get(), 3, *i);
    } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text(st.get(), 2, "text", 4, SQLITE_STATIC);
        sqlite3_bind_text(st.get(), 3, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    return sqlite3_step(st.get());
}

// Bounds on what opening a store may cost, whatever the file holds: no value larger than the
// limit is ever loaded, and a statement that runs too long is stopped.
constexpr int kMaxSqlValueBytes = 1 << 20;
constexpr int kProgressStep = 10000;      // virtual machine steps between checks
constexpr int kMaxProgressChecks = 20000; // 200 million steps

int stopWhenTooLong(void* counter) {
    return ++*static_cast<int*>(counter) > kMaxProgressChecks ? 1 : 0;
}

void limitCost(sqlite3* db, int* counter) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxSqlValueBytes);
    sqlite3_progress_handler(db, kProgressStep, &stopWhenTooLong, counter);
}

// Reads the game's table into `out`. False (with `why`, and `damaged` when the store is not one
// this game wrote) on failure; rows that hold no value of their type or are too large are left
// out with a log line.
bool readValues(sqlite3* db, std::map<std::string, Preferences::Value, std::less<>>& out,
                std::string& why, bool& damaged, const std::function<void(std::string)>& skip) {
    {
        // The table must be the game's own: a plain table, and nothing that runs code.
        Statement shape(db, "SELECT sum(lower(name) = 'prefs' AND type <> 'table'), "
                            "sum(type = 'trigger') FROM sqlite_master");
        int rc = shape.prepareResult();
        if (shape.ok() && (rc = sqlite3_step(shape.get())) == SQLITE_ROW) {
            if (sqlite3_column_int(shape.get(), 0) > 0) {
                why = "\"prefs\" is not a table";
                damaged = true;
                return false;
            }
            if (sqlite3_column_int(shape.get(), 1) > 0) {
                why = "the store holds triggers";
                damaged = true;
                return false;
            }
        } else {
            why = std::string("reading the schema: ") + sqlite3_errmsg(db);
            damaged = isDamageCode(rc);
            return false;
        }
    }
    Statement select(db, "SELECT key, kind, value FROM prefs LIMIT ?1");
    if (!select.ok()) {
        // A table of that name but other columns: not a store this game can use.
        damaged =
            (select.prepareResult() & 0xff) == SQLITE_ERROR || isDamageCode(select.prepareResult());
        why = std::string("reading: ") + sqlite3_errmsg(db);
        return false;
    }
    sqlite3_bind_int64(select.get(), 1, static_cast<sqlite3_int64>(Preferences::kMaxRows) + 1);
    std::map<std::string, Preferences::Value, std::less<>> values;
    std::size_t rows = 0;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        if (++rows > Preferences::kMaxRows) {
            why = "more than " + std::to_string(Preferences::kMaxRows) + " rows";
            damaged = true;
            return false;
        }
        const auto* keyText = sqlite3_column_text(select.get(), 0);
        const auto* kindText = sqlite3_column_text(select.get(), 1);
        if (!keyText || !kindText) {
            continue;
        }
        const auto keyBytes = static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0));
        if (keyBytes > Preferences::kMaxKeyBytes) {
            skip("ignoring a key of " + std::to_string(keyBytes) + " bytes (at most " +
                 std::to_string(Preferences::kMaxKeyBytes) + ")");
            continue;
        }
        std::string key(reinterpret_cast<const char*>(keyText), keyBytes);
        const std::string kind(reinterpret_cast<const char*>(kindText));
        if (kind == "int" && sqlite3_column_type(select.get(), 2) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(select.get(), 2);
            if (v >= INT32_MIN && v <= INT32_MAX) {
                values.emplace(std::move(key), static_cast<std::int32_t>(v));
                continue;
            }
        } else if (kind == "text") {
            const auto* v = sqlite3_column_text(select.get(), 2);
            const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 2));
            if (bytes > Preferences::kMaxTextBytes) {
                skip("ignoring the value of key \"" + key + "\" (" + std::to_string(bytes) +
                     " bytes, at most " + std::to_string(Preferences::kMaxTextBytes) + ")");
                continue;
            }
            values.emplace(std::move(key),
                           std::string(v ? reinterpret_cast<const char*>(v) : "", bytes));
            continue;
        }
        skip("ignoring the unreadable value of key \"" + key + "\"");
    }
    if (rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        if (primary == SQLITE_TOOBIG) {
            why = "a value larger than " + std::to_string(kMaxSqlValueBytes) + " bytes";
            damaged = true;
        } else if (primary == SQLITE_INTERRUPT) {
            why = "reading takes too long";
            damaged = true;
        } else {
            why = std::string("reading: ") + sqlite3_errmsg(db);
            damaged = isDamageCode(rc);
        }
        return false;
    }
    out = std::move(values);
    return true;
}

// Why the file at `file` (or its write-ahead log) cannot be the game's store, or "".
std::string fileRefusal(const std::filesystem::path& file) {
    for (const std::string& path : {file.string(), file.string() + "-wal"}) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            continue;
        }
        if (S_ISREG(st.st_mode) &&
            static_cast<std::uintmax_t>(st.st_size) > Preferences::kMaxFileBytes) {
            return path + " holds " + std::to_string(st.st_size) + " bytes, more than " +
                   std::to_string(Preferences::kMaxFileBytes);
        }
    }
    return {};
}

std::uintmax_t inodeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_ino) : 0;
}

// "file:" address of a path for sqlite3_open_v2 with SQLITE_OPEN_URI.
std::string fileUri(const std::filesystem::path& file, const char* query) {
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

} // namespace

// ---- The background writer ----------------------------------------------------------------

// Syncs what the main connection committed, and writes the values that found the store locked,
// in order, through its own connection (opened for each batch, so it never outlives the file).
class Preferences::Writer {
public:
    Writer(std::filesystem::path file, std::shared_ptr<Log> log)
        : file_(std::move(file)), log_(std::move(log)) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No threads here (the browser build): waiting values are written at once, and the
            // main connection's commits are synced when the store closes.
        }
    }

    ~Writer() {
        if (!thread_.joinable()) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            stopDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
        changed_.notify_all();
        thread_.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // True when the write was queued (the queue is not empty, so it must wait its turn).
    bool queueIfWaiting(std::string_view key, const Value& value, bool raise) {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            return false;
        }
        queue_.push_back({std::string(key), value, raise});
        return true;
    }
    void enqueue(std::string_view key, const Value& value, bool raise) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({std::string(key), value, raise});
        }
        if (!thread_.joinable()) {
            batch();
            return;
        }
        changed_.notify_all();
    }
    void requestSync() {
        if (!thread_.joinable()) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            syncWanted_ = true;
        }
        changed_.notify_all();
    }
    // Drops what is queued (the values are written again as a whole elsewhere).
    void discardQueue() {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    bool flush(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout,
                                 [this] { return queue_.empty() && !syncWanted_ && !working_; });
    }
    std::size_t queued() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty() || syncWanted_; });
            if (queue_.empty() && !syncWanted_) {
                return; // stopping with nothing left
            }
            syncWanted_ = false;
            working_ = true;
            lock.unlock();
            batch();
            lock.lock();
            working_ = false;
            changed_.notify_all();
        }
    }

    void log(const std::string& text) const {
        if (log_) {
            log_->error(text);
        }
    }

    void batch() {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            std::lock_guard lock(mutex_);
            if (!queue_.empty()) {
                log("Preferences: cannot open " + file_.string() + " to store " +
                    std::to_string(queue_.size()) + " waiting value(s) (" + why +
                    "); they hold for this run only");
                queue_.clear();
            }
            return;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 200);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        bool reportedLock = false;
        std::unique_lock lock(mutex_);
        // What waits is written in one transaction (one sync), so the queue empties in one go
        // however long it grew, and the caller's writes commit directly again.
        while (!queue_.empty()) {
            const std::vector<Write> pending(queue_.begin(), queue_.end());
            lock.unlock();
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            std::vector<std::string> failed;
            if (rc == SQLITE_OK) {
                for (const Write& w : pending) {
                    if (const int one = upsert(db, w.key, w.value, w.raise); one != SQLITE_DONE) {
                        failed.push_back("Preferences: cannot store key \"" + w.key + "\" in " +
                                         file_.string() + ": " + failureOf(db) +
                                         "; the value holds for this run only");
                    }
                }
                rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            if (rc != SQLITE_OK) {
                rc = sqlite3_errcode(db);
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            lock.lock();
            if (rc == SQLITE_OK) {
                for (const std::string& line : failed) {
                    log(line);
                }
                queue_.erase(queue_.begin(),
                             queue_.begin() + static_cast<std::ptrdiff_t>(pending.size()));
                continue;
            }
            if (isBusyCode(rc)) {
                if (stopping_ && std::chrono::steady_clock::now() > stopDeadline_) {
                    log("Preferences: " + file_.string() + " stayed locked; " +
                        std::to_string(queue_.size()) + " value(s) of this run are not stored");
                    queue_.clear();
                    break;
                }
                if (!reportedLock && log_) {
                    log_->warning("Preferences: " + file_.string() +
                                  " is locked by another program; the values wait, in order");
                    reportedLock = true;
                }
                changed_.wait_for(lock, std::chrono::milliseconds(20));
                continue;
            }
            log("Preferences: cannot store " + std::to_string(pending.size()) +
                " waiting value(s) in " + file_.string() + ": " + failureOf(db) +
                "; they hold for this run only");
            queue_.erase(queue_.begin(),
                         queue_.begin() + static_cast<std::ptrdiff_t>(pending.size()));
        }
        lock.unlock();
        // Syncs the write-ahead log (everything committed so far, by any connection) and folds
        // it into the database file.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }

    std::filesystem::path file_;
    std::shared_ptr<Log> log_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    struct Write {
        std::string key;
        Value value;
        bool raise = false;
    };
    std::deque<Write> queue_;
    bool syncWanted_ = false;
    bool working_ = false;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point stopDeadline_;
    std::thread thread_; // started once the fields above are made
};

// ---- The store ----------------------------------------------------------------------------------

Preferences::Preferences(std::shared_ptr<Log> log) : log_(std::move(log)) {}

Preferences::Preferences(std::filesystem::path file, std::shared_ptr<Log> log)
    : file_(std::move(file)), log_(std::move(log)) {
    open();
}

Preferences Preferences::inMemory(std::shared_ptr<Log> log) {
    return Preferences(std::move(log));
}

Preferences Preferences::readOnly(std::filesystem::path file, std::shared_ptr<Log> log) {
    Preferences prefs(std::move(log));
    prefs.file_ = std::move(file);
    prefs.readOnly_ = true;
    if (const std::string refusal = fileRefusal(prefs.file_); !refusal.empty()) {
        prefs.readFailure_ = refusal;
        prefs.readFoundDamage_ = true;
    } else if (!prefs.tryOpenReadOnly(prefs.readFailure_, prefs.readFoundDamage_)) {
        prefs.values_.clear();
        if (prefs.readFailure_.empty())
            prefs.readFailure_ = "it cannot be read";
    } else {
        prefs.readFailure_.clear();
    }
    return prefs;
}

Preferences::~Preferences() {
    closeDb();
}

Preferences::Preferences(Preferences&& other) noexcept
    : file_(std::move(other.file_)), log_(std::move(other.log_)), db_(other.db_),
      values_(std::move(other.values_)), setAside_(std::move(other.setAside_)),
      readOnly_(other.readOnly_), readFailure_(std::move(other.readFailure_)),
      readFoundDamage_(other.readFoundDamage_), inode_(other.inode_),
      writer_(std::move(other.writer_)) {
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
        readOnly_ = other.readOnly_;
        readFailure_ = std::move(other.readFailure_);
        readFoundDamage_ = other.readFoundDamage_;
        inode_ = other.inode_;
        writer_ = std::move(other.writer_);
    }
    return *this;
}

void Preferences::closeDb() {
    // The writer goes first: it finishes the queue through its own connection, and the main
    // connection's close is then the last one, which folds the log into the file.
    writer_.reset();
    if (db_) {
        // The close folds the log into the file when it is the last one: synced, like the
        // writer's checkpoints.
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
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
    if (!damaged) {
        // Read-only folder, full disk, locked by another process...: the file may be fine, so it
        // is left where it is, and what it holds is read if it can be.
        std::string whyRead;
        bool damagedRead = false;
        if (tryOpenReadOnly(whyRead, damagedRead)) {
            readOnly_ = true;
            logError("Preferences: cannot open " + file_.string() + " for writing (" + why +
                     "); its " + std::to_string(values_.size()) +
                     " stored value(s) are read, and changes hold for this run only");
            return;
        }
        values_.clear();
        if (!damagedRead) {
            logError("Preferences: cannot open " + file_.string() + " (" + why +
                     "); settings are kept in memory for this run only");
            return;
        }
        why = whyRead;
    }
    values_.clear();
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
    if (const std::string refusal = fileRefusal(file_); !refusal.empty()) {
        why = refusal;
        damaged = true;
        return false;
    }
    int rc =
        sqlite3_open_v2(file_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](const std::string& what) {
        why = what + ": " + (db_ ? failureOf(db_) : sqlite3_errstr(rc));
        damaged = isDamageCode(rc) || damaged;
        return false;
    };
    if (rc != SQLITE_OK) {
        return fail("open");
    }
    // SQLite falls back to reading a file it may not write (a read-only file system or file):
    // that is a store to read, and every write would fail.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        why = "it opens read-only";
        if (::access(file_.c_str(), W_OK) != 0) {
            why += std::string(" (") + std::strerror(errno) + ")";
        }
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    int progress = 0;
    limitCost(db_, &progress);

    std::optional<std::string> mode;
    rc = retriedWhileBusy([&] {
        int result = SQLITE_OK;
        mode = pragmaText(db_, "PRAGMA journal_mode=WAL", result);
        return mode ? SQLITE_OK : result;
    });
    if (!mode) {
        return fail("journal mode");
    }
    if (*mode != "wal") {
        // Still safe with a rollback journal, only slower.
        if (log_) {
            log_->warning("Preferences: " + file_.string() + " runs in journal mode " + *mode +
                          ", not wal");
        }
    }
    // Commits reach the operating system at once and the disk when the writer syncs them:
    // checkpoints (which sync the log before they touch the database file) are the writer's,
    // never the caller's. Not even NORMAL here: it would sync the log's header on the caller's
    // thread whenever a write starts the log over after the writer's checkpoint. The last close
    // syncs (see closeDb).
    if (sqlite3_exec(db_, "PRAGMA synchronous=OFF; PRAGMA wal_autocheckpoint=0", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        rc = sqlite3_errcode(db_);
        return fail("synchronous");
    }
    auto check = pragmaText(db_, "PRAGMA quick_check", rc);
    if (!check) {
        if ((rc & 0xff) == SQLITE_INTERRUPT) {
            damaged = true;
        }
        return fail("quick_check");
    }
    if (*check != "ok") {
        why = "quick_check: " + *check;
        damaged = true;
        return false;
    }
    // A "prefs" that is a view must not be mistaken for the table by IF NOT EXISTS: readValues
    // checks the schema first, so the table is only made once that has passed.
    std::map<std::string, Value, std::less<>> values;
    const auto skip = [this](const std::string& line) { logError("Preferences: " + line); };
    {
        Statement exists(db_, "SELECT 1 FROM sqlite_master WHERE lower(name) = 'prefs'");
        rc = exists.prepareResult();
        const bool present = exists.ok() && (rc = sqlite3_step(exists.get())) == SQLITE_ROW;
        if (!present && rc != SQLITE_DONE) {
            return fail("reading the schema");
        }
        if (!present) {
            rc = retriedWhileBusy(
                [&] { return sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr); });
            if (rc != SQLITE_OK) {
                return fail("schema");
            }
        }
    }
    if (!readValues(db_, values, why, damaged, skip)) {
        return false;
    }
    values_ = std::move(values);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    // A lock held for a moment (another connection reading the store checks the log's index under
    // the write lock) is waited out, so the write is committed before the call returns; one held
    // longer (a program writing) queues the write instead of stalling the frame.
    sqlite3_busy_timeout(db_, kMomentaryLockMs);
    inode_ = inodeOf(file_);
    writer_ = std::make_unique<Writer>(file_, log_);
    return true;
}

bool Preferences::tryOpenReadOnly(std::string& why, bool& damaged) {
    damaged = false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) {
        why = "no store";
        return false;
    }
    // Plainly read-only first (sees the write-ahead log when it can); else the file alone.
    for (const bool immutable : {false, true}) {
        sqlite3* db = nullptr;
        const std::string name = immutable ? fileUri(file_, "immutable=1") : file_.string();
        const int rc = sqlite3_open_v2(name.c_str(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX |
                                           (immutable ? SQLITE_OPEN_URI : 0),
                                       nullptr);
        bool ok = false;
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, 500);
            int progress = 0;
            limitCost(db, &progress);
            std::map<std::string, Value, std::less<>> values;
            const auto skip = [this](const std::string& line) { logError("Preferences: " + line); };
            ok = readValues(db, values, why, damaged, skip);
            if (ok) {
                values_ = std::move(values);
            }
        } else {
            why = sqlite3_errstr(rc);
        }
        sqlite3_close_v2(db);
        if (ok) {
            return true;
        }
        if (damaged) {
            return false;
        }
    }
    return false;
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

void Preferences::raiseInt(std::string_view key, std::int32_t value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* held = std::get_if<std::int32_t>(&it->second); held && *held > value) {
            value = *held;
        }
    }
    store(key, Value(value), true);
}

void Preferences::lowerIntIfStill(std::string_view key, std::int32_t expected, std::int32_t value) {
    if (!hasKey(key) || getInt(key, expected) != expected) {
        return;
    }
    values_.insert_or_assign(std::string(key), Value(value));
    if (!db_ || readOnly_ || storeIsGone() || writer_->queued() > 0) {
        return; // the store keeps the larger value (a write still waiting would overtake this)
    }
    Statement update(db_, "UPDATE prefs SET value = ?3 WHERE key = ?1 AND kind = 'int' AND "
                          "typeof(value) = 'integer' AND value = ?2");
    if (!update.ok()) {
        return;
    }
    sqlite3_bind_text(update.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(update.get(), 2, expected);
    sqlite3_bind_int(update.get(), 3, value);
    if (sqlite3_step(update.get()) == SQLITE_DONE) {
        writer_->requestSync();
    }
}

bool Preferences::storeIsGone() {
    const std::uintmax_t inode = inodeOf(file_);
    return inode == 0 || inode != inode_;
}

void Preferences::recreate() {
    logError("Preferences: the store " + file_.string() +
             " has disappeared (its folder removed?); making a new one with the values of this "
             "run");
    auto values = values_;
    if (writer_) {
        writer_->discardQueue();
    }
    closeDb();
    std::error_code ec;
    if (file_.has_parent_path()) {
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    std::string why;
    bool damaged = false;
    if (!tryOpen(why, damaged)) {
        closeDb();
        values_ = std::move(values);
        logError("Preferences: cannot make a new store at " + file_.string() + " (" + why +
                 "); settings are kept in memory for this run only");
        return;
    }
    values_ = std::move(values);
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [key, value] : values_) {
        upsert(db_, key, value);
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logError("Preferences: cannot store the values in the new store " + file_.string() + ": " +
                 sqlite3_errmsg(db_));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    writer_->requestSync();
}

void Preferences::store(std::string_view key, const Value& value, bool raise) {
    values_.insert_or_assign(std::string(key), value);
    if (readOnly_) {
        logError("Preferences: cannot store key \"" + std::string(key) + "\": " + file_.string() +
                 " cannot be written this run; the value holds for this run only");
        return;
    }
    if (!db_) {
        return;
    }
    if (storeIsGone()) {
        recreate(); // writes every value, this one included
        return;
    }
    if (writer_->queueIfWaiting(key, value, raise)) {
        return;
    }
    const int rc = upsert(db_, key, value, raise);
    if (rc == SQLITE_DONE) {
        writer_->requestSync();
    } else if (isBusyCode(rc)) {
        writer_->enqueue(key, value, raise);
    } else {
        logError("Preferences: cannot store key \"" + std::string(key) + "\" in " + file_.string() +
                 ": " + failureOf(db_) + "; the value holds for this run only");
    }
}

bool Preferences::flush(std::chrono::milliseconds timeout) {
    return writer_ ? writer_->flush(timeout) : true;
}

std::size_t Preferences::queuedWrites() const {
    return writer_ ? writer_->queued() : 0;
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
