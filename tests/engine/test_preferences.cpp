// The preferences store: values and types, durability across a killed process, damaged and
// crafted stores set aside, stores that cannot be written, locked or removed.

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "scratch_mount.h"
#include "services_fixtures.h"
#include "sync_counting_vfs.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using engine::Preferences;
using services_test::TempDir;

namespace {

std::shared_ptr<engine::Log> quietLog() {
    auto log = std::make_shared<engine::Log>();
    log->setEcho(false);
    return log;
}

// Another program's short write to the store (another copy of the game storing a setting, a
// tool): its own connection, the write lock held for a moment, closed again.
void touchAsAnotherProgram(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

std::vector<std::filesystem::path> setAsideFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

} // namespace

TEST(Preferences, ValuesTypesAndDefaults) {
    TempDir dir;
    Preferences prefs(dir / "prefs.db", quietLog());
    ASSERT_TRUE(prefs.isPersistent());

    EXPECT_FALSE(prefs.hasKey("zvuk"));
    EXPECT_EQ(prefs.getInt("zvuk"), 0);
    EXPECT_EQ(prefs.getInt("zvuk", 7), 7);
    EXPECT_EQ(prefs.getString("jezik"), "");
    EXPECT_EQ(prefs.getString("jezik", "local_en"), "local_en");

    prefs.setInt("brUlaza", INT32_MIN);
    prefs.setInt("brojka", INT32_MAX);
    prefs.setString("jezik", "local_ar");
    prefs.setString("empty", "");
    prefs.setString("unicode", "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a \xe2\x9c\x93");
    EXPECT_EQ(prefs.getInt("brUlaza"), INT32_MIN);
    EXPECT_EQ(prefs.getInt("brojka"), INT32_MAX);
    EXPECT_TRUE(prefs.hasKey("empty"));
    EXPECT_EQ(prefs.getString("empty", "x"), "");

    // A key of the other type reads as its default, but is present.
    EXPECT_EQ(prefs.getInt("jezik", -1), -1);
    EXPECT_EQ(prefs.getString("brojka", "none"), "none");
    EXPECT_TRUE(prefs.hasKey("jezik"));

    // Writing changes the type too.
    prefs.setString("brojka", "12");
    EXPECT_EQ(prefs.getString("brojka"), "12");
    EXPECT_EQ(prefs.getInt("brojka", -1), -1);

    const auto entries = prefs.entries();
    std::vector<std::string> keys;
    for (const auto& e : entries) {
        keys.push_back(e.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"brUlaza", "brojka", "empty", "jezik", "unicode"}));
}

// Two copies of the game on one store, each with the values it read at its start: a counter
// raised by one is never set back by the other, in the store or in the raising copy.
TEST(Preferences, ARaisedCounterNeverGoesBackAcrossCopiesOfTheGame) {
    TempDir dir;
    Preferences first(dir / "prefs.db", quietLog());
    Preferences second(dir / "prefs.db", quietLog());
    first.raiseInt("brojka", 7);
    second.raiseInt("brojka", 4); // it read no value at its start
    EXPECT_EQ(second.getInt("brojka"), 4);
    first.raiseInt("brojka", 5); // lower than its own: stays 7
    EXPECT_EQ(first.getInt("brojka"), 7);
    second.setString("text", "x");
    second.raiseInt("text", 2); // another type is replaced, as setInt does
    ASSERT_TRUE(first.flush());
    ASSERT_TRUE(second.flush());
    Preferences again(dir / "prefs.db", quietLog());
    EXPECT_EQ(again.getInt("brojka"), 7);
    EXPECT_EQ(again.getInt("text"), 2);
}

// Copies of the game starting at once on a new store each open it for writing: none falls back
// to a read-only store because another was setting the store up at that moment (SQLite answers
// two connections that both want to write after reading at once, without waiting).
TEST(Preferences, CopiesStartingAtOnceOnANewStoreCanAllWriteIt) {
    for (int round = 0; round < 60; ++round) {
        TempDir dir;
        constexpr int kCopies = 6;
        std::vector<std::unique_ptr<Preferences>> copies(kCopies);
        std::vector<std::thread> starts;
        std::atomic<int> ready{0};
        for (int i = 0; i < kCopies; ++i)
            starts.emplace_back([&, i] {
                ++ready;
                while (ready < kCopies) {
                }
                copies[i] = std::make_unique<Preferences>(dir / "prefs.db", quietLog());
            });
        for (auto& start : starts)
            start.join();
        for (int i = 0; i < kCopies; ++i) {
            ASSERT_TRUE(copies[i]->isPersistent()) << "round " << round << ", copy " << i;
            ASSERT_FALSE(copies[i]->isReadOnly()) << "round " << round << ", copy " << i;
            copies[i]->raiseInt("brojka", i + 1);
        }
        for (auto& copy : copies)
            ASSERT_TRUE(copy->flush());
        copies.clear();
        EXPECT_EQ(Preferences(dir / "prefs.db", quietLog()).getInt("brojka"), kCopies);
    }
}

// A counter set back (a photo given up gives its number back) goes back in the store only while
// the store still holds the number this copy took: a copy that took a later one meanwhile keeps
// it, and the copy that gave its number back takes it again next.
TEST(Preferences, ACounterSetBackNeverUndercutsAnotherCopysNumber) {
    TempDir dir;
    Preferences first(dir / "prefs.db", quietLog());
    Preferences second(dir / "prefs.db", quietLog());
    first.raiseInt("brojka", 35);
    second.raiseInt("brojka", 36);
    first.lowerIntIfStill("brojka", 35, 34);
    EXPECT_EQ(first.getInt("brojka"), 34); // its next photo takes 35 again
    first.raiseInt("brojka", 35);
    second.lowerIntIfStill("brojka", 99, 1); // holds no 99 here: nothing changes
    EXPECT_EQ(second.getInt("brojka"), 36);
    ASSERT_TRUE(first.flush());
    ASSERT_TRUE(second.flush());
    EXPECT_EQ(Preferences(dir / "prefs.db", quietLog()).getInt("brojka"), 36);

    // Alone on the store, the number goes back there too.
    first.raiseInt("alone", 5);
    first.lowerIntIfStill("alone", 5, 4);
    ASSERT_TRUE(first.flush());
    EXPECT_EQ(Preferences(dir / "prefs.db", quietLog()).getInt("alone"), 4);
}

TEST(Preferences, ValuesSurviveReopeningInWalMode) {
    TempDir dir;
    {
        Preferences prefs(dir / "sub" / "prefs.db", quietLog()); // its folder is created
        prefs.setInt("sound", 1);
        prefs.setString("PrviUlazReklama", "Yes");
        prefs.setInt("sound", 0);
    }
    Preferences again(dir / "sub" / "prefs.db", quietLog());
    EXPECT_EQ(again.getInt("sound", 5), 0);
    EXPECT_EQ(again.getString("PrviUlazReklama"), "Yes");
    EXPECT_EQ(again.entries().size(), 2u);
    EXPECT_FALSE(again.setAsidePath());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "sub" / "prefs.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A writer killed at random moments in the middle of its writes, round after round on the same
// store: every write that returned before a kill is in the store, and the store opens cleanly.
TEST(Preferences, WritesThatReturnedSurviveAKilledProcess) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    constexpr int kRounds = 40;
    std::mt19937 random(17);
    std::int32_t last = -1; // the last write acknowledged before a kill
    int kills = 0;

    for (int round = 0; round < kRounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // The next writer starts again after the last acknowledged write (the same values again,
        // should the write in flight at the kill have landed).
        const std::int32_t first = last + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            Preferences prefs(file, nullptr);
            for (std::int32_t i = first;; ++i) {
                prefs.setInt("k" + std::to_string(i % 97), i);
                prefs.setString("t", std::string(static_cast<std::size_t>(i % 300), 'x'));
                // Reported only once both writes have returned.
                if (::write(pipeFds[1], &i, sizeof i) != sizeof i) {
                    ::_exit(2);
                }
            }
        }
        ::close(pipeFds[1]);
        // The kill comes after some acknowledged writes (none, in some rounds: while the store
        // opens) and a random part of a millisecond more. Meanwhile another program takes the
        // store's lock for a moment, again and again: a write waits that out and is stored
        // before it returns, never left in memory to be lost with the process.
        const std::int32_t until =
            first + std::uniform_int_distribution<std::int32_t>(-20, 150)(random);
        std::int32_t value = 0;
        while (last < until && ::read(pipeFds[0], &value, sizeof value) == sizeof value) {
            last = value;
            touchAsAnotherProgram(file);
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        ++kills;
        // Acknowledgements already in the pipe were written before the kill.
        while (::read(pipeFds[0], &value, sizeof value) == sizeof value) {
            last = value;
        }
        ::close(pipeFds[0]);

        auto log = quietLog();
        Preferences prefs(file, log);
        ASSERT_TRUE(prefs.isPersistent()) << "round " << round;
        EXPECT_FALSE(prefs.setAsidePath()) << "round " << round;
        // For every key, the last acknowledged value or the one write after it (in flight).
        for (std::int32_t k = 0; k < 97; ++k) {
            std::int32_t expected = last - ((last - k) % 97 + 97) % 97;
            if (expected < 0) {
                continue;
            }
            const std::int32_t got = prefs.getInt("k" + std::to_string(k), -1);
            ASSERT_TRUE(got == expected || got == expected + 97)
                << "round " << round << ": k" << k << " = " << got << ", expected " << expected;
        }
        if (last >= 0) {
            const auto t = prefs.getString("t");
            ASSERT_TRUE(t.size() == static_cast<std::size_t>(last % 300) ||
                        t.size() == static_cast<std::size_t>((last + 1) % 300))
                << "round " << round;
        }
    }
    EXPECT_GT(last, kRounds * 20);
    std::cout << "preferences: " << kills << " kills in " << kRounds << " rounds, " << last + 1
              << " acknowledged writes, none lost\n";
}

TEST(Preferences, DamagedStoresAreSetAsideAndTheGameStartsOnDefaults) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::filesystem::path& f) {
             services_test::writeText(f, std::string(5000, '\x5a') + "not a database");
         }},
        {"a database cut short",
         [](const std::filesystem::path& f) {
             {
                 Preferences prefs(f, nullptr);
                 prefs.setInt("first", 1);
             }
             // Many rows in one transaction, so the file spans many pages.
             sqlite3* fill = nullptr;
             sqlite3_open(f.c_str(), &fill);
             sqlite3_exec(fill,
                          "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 400) INSERT INTO prefs SELECT 'key' || i, 'text', "
                          "printf('%.200c', 'v') FROM n; COMMIT;",
                          nullptr, nullptr, nullptr);
             sqlite3_close(fill);
             // Fold the write-ahead log in, then cut the file in the middle of its pages.
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
             std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
         }},
        {"another program's table",
         [](const std::filesystem::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto file = dir / "prefs.db";
        c.damage(file);
        const auto damagedSize = std::filesystem::file_size(file);

        auto log = quietLog();
        {
            Preferences prefs(file, log);
            EXPECT_TRUE(prefs.isPersistent()) << c.what;
            ASSERT_TRUE(prefs.setAsidePath()) << c.what;
            EXPECT_EQ(prefs.entries().size(), 0u) << c.what;
            EXPECT_EQ(prefs.getInt("zvuk", 1), 1) << c.what;
            EXPECT_TRUE(log->contains("is damaged")) << c.what;
            EXPECT_TRUE(log->contains(prefs.setAsidePath()->string())) << c.what;
            prefs.setInt("zvuk", 0);

            const auto aside = setAsideFiles(dir.path());
            ASSERT_EQ(aside.size(), 1u) << c.what;
            EXPECT_EQ(aside[0], *prefs.setAsidePath());
            EXPECT_EQ(std::filesystem::file_size(aside[0]), damagedSize) << c.what;
            const auto name = aside[0].filename().string();
            // prefs.db.damaged-YYYYMMDD-HHMMSS
            EXPECT_EQ(name.rfind("prefs.db.damaged-", 0), 0u) << name;
            EXPECT_EQ(name.size(), std::string("prefs.db.damaged-20261222-231500").size()) << name;
        }
        // The new store works and keeps its values.
        Preferences again(file, log);
        EXPECT_FALSE(again.setAsidePath()) << c.what;
        EXPECT_EQ(again.getInt("zvuk", 1), 0) << c.what;
    }
}

TEST(Preferences, AStoreThatCannotBeOpenedRunsInMemory) {
    TempDir dir;
    // A folder where the file should be: cannot be opened, and it is not ours to move.
    std::filesystem::create_directories(dir / "prefs.db" / "inside");
    auto log = quietLog();
    Preferences prefs(dir / "prefs.db", log);
    EXPECT_FALSE(prefs.isPersistent());
    EXPECT_TRUE(log->contains("kept in memory"));
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.db" / "inside"));
    prefs.setInt("sound", 1);
    EXPECT_EQ(prefs.getInt("sound"), 1);

    auto memory = Preferences::inMemory();
    memory.setString("a", "b");
    EXPECT_EQ(memory.getString("a"), "b");
    EXPECT_FALSE(memory.isPersistent());
}

TEST(Preferences, RowsThatAreNoValueOfTheirTypeAreSkipped) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    {
        Preferences prefs(file, nullptr);
        prefs.setInt("good", 3);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES ('big', 'int', 5000000000);"
                           "INSERT INTO prefs VALUES ('word', 'int', 'abc');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto log = quietLog();
    Preferences prefs(file, log);
    EXPECT_FALSE(prefs.setAsidePath());
    EXPECT_EQ(prefs.getInt("good"), 3);
    EXPECT_FALSE(prefs.hasKey("big"));
    EXPECT_FALSE(prefs.hasKey("word"));
    EXPECT_TRUE(log->contains("\"big\""));
    // Writing the key again repairs it.
    prefs.setInt("big", 1);
    EXPECT_EQ(Preferences(file, nullptr).getInt("big"), 1);
}

// The store cannot be written (read-only folder, full disk, no inodes left): what it holds is
// still read, and only the writes fail, each with its log line.
TEST(Preferences, AStoreThatCannotBeWrittenKeepsItsStoredValues) {
    struct Case {
        const char* what;
        const char* options;
        std::function<bool(services_test::ScratchMount&)> spoil;
        bool killed = false; // the store's log and index left as a killed run leaves them
    };
    const Case cases[] = {
        {"a read-only folder", "size=1m",
         [](services_test::ScratchMount& m) { return m.makeReadOnly(); }},
        {"a read-only folder after a killed run", "size=1m",
         [](services_test::ScratchMount& m) { return m.makeReadOnly(); }, true},
        {"a full disk", "size=256k", [](services_test::ScratchMount& m) { return m.fillSpace(); }},
        {"no inodes left", "size=4m,nr_inodes=12",
         [](services_test::ScratchMount& m) {
             m.fillInodes();
             return true;
         }},
    };
    for (const Case& c : cases) {
        services_test::ScratchMount mount(c.options);
        if (!mount.ok()) {
            GTEST_SKIP() << mount.why();
        }
        const auto file = mount / "prefs.db";
        TempDir elsewhere;
        {
            Preferences prefs(c.killed ? elsewhere / "prefs.db" : file, nullptr);
            prefs.setInt("sound", 0);
            prefs.setInt("brUlaza", 7);
            prefs.setString("jezik", "local_de");
            if (c.killed) {
                ASSERT_TRUE(prefs.flush());
                for (const char* suffix : {"", "-wal", "-shm"}) {
                    std::filesystem::copy_file(elsewhere / ("prefs.db" + std::string(suffix)),
                                               file.string() + suffix);
                }
            }
        }
        ASSERT_TRUE(c.spoil(mount)) << c.what;
        const auto before = services_test::readBytes(file);

        auto log = quietLog();
        {
            Preferences prefs(file, log);
            EXPECT_TRUE(prefs.isReadOnly()) << c.what;
            EXPECT_EQ(prefs.getInt("sound", 1), 0) << c.what;
            EXPECT_EQ(prefs.getInt("brUlaza"), 7) << c.what;
            EXPECT_EQ(prefs.getString("jezik"), "local_de") << c.what;
            EXPECT_TRUE(log->contains("cannot open " + file.string() + " for writing")) << c.what;
            EXPECT_FALSE(prefs.setAsidePath()) << c.what;

            prefs.setInt("brUlaza", 8);
            prefs.setInt("zvuk", 1);
            EXPECT_EQ(prefs.getInt("brUlaza"), 8) << c.what;
            EXPECT_TRUE(log->contains("cannot store key \"brUlaza\"")) << c.what;
            EXPECT_TRUE(log->contains("cannot store key \"zvuk\"")) << c.what;
        }
        EXPECT_EQ(services_test::readBytes(file), before) << c.what;
    }
}

// Files that are no store of this game: refused with the file and the reason named, set aside,
// and read no further than the limits.
TEST(Preferences, CraftedStoresAreRefusedWithinLimits) {
    struct Case {
        const char* what;
        const char* sql;
        const char* reason;
    };
    const Case cases[] = {
        {"a view over a long query",
         "CREATE VIEW prefs AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
         "LIMIT 5000000) SELECT 'k' || i AS key, 'int' AS kind, i AS value FROM n",
         "\"prefs\" is not a table"},
        {"too many rows",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL) "
         "WITHOUT ROWID; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT "
         "1001) INSERT INTO prefs SELECT 'k' || i, 'int', i FROM n",
         "more than 1000 rows"},
        {"a huge value",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL) "
         "WITHOUT ROWID; INSERT INTO prefs VALUES ('jezik', 'text', printf('%.2000000c', 'x'))",
         "a value larger than"},
        {"a trigger on writes",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL) "
         "WITHOUT ROWID; CREATE TABLE log (x); CREATE TRIGGER t AFTER INSERT ON prefs BEGIN "
         "INSERT INTO log VALUES (1); END",
         "the store holds triggers"},
        {"a file too large", "CREATE TABLE big (x); INSERT INTO big VALUES (zeroblob(9000000))",
         "more than 8388608"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir / "prefs.db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.what;
        sqlite3_close(db);

        auto log = quietLog();
        Preferences prefs(file, log);
        EXPECT_TRUE(prefs.setAsidePath()) << c.what;
        EXPECT_TRUE(prefs.entries().empty()) << c.what;
        EXPECT_TRUE(log->contains("the store " + file.string() + " is damaged")) << c.what;
        EXPECT_TRUE(log->contains(c.reason)) << c.what;
        prefs.setInt("sound", 1);
        EXPECT_EQ(Preferences(file, nullptr).getInt("sound"), 1) << c.what;
    }

    // Keys and texts over their limits are left out; the rest of the store is read.
    TempDir dir;
    const auto file = dir / "prefs.db";
    {
        Preferences prefs(file, nullptr);
        prefs.setInt("sound", 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prefs VALUES ('jezik', 'text', printf('%.70000c', 'x'));"
                           "INSERT INTO prefs VALUES (printf('%.300c', 'k'), 'int', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto log = quietLog();
    Preferences prefs(file, log);
    EXPECT_FALSE(prefs.setAsidePath());
    EXPECT_EQ(prefs.entries().size(), 1u);
    EXPECT_EQ(prefs.getInt("sound", 1), 0);
    EXPECT_TRUE(log->contains("ignoring the value of key \"jezik\" (70000 bytes"));
    EXPECT_TRUE(log->contains("ignoring a key of 300 bytes"));
}

// Another program holds the store locked: writes return at once, wait in order, and are stored
// when the lock goes.
TEST(Preferences, ALockedStoreQueuesWritesInOrder) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    auto log = quietLog();
    Preferences prefs(file, log);
    prefs.setInt("n", 0);
    ASSERT_TRUE(prefs.flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto started = std::chrono::steady_clock::now();
    for (std::int32_t i = 1; i <= 5; ++i) {
        prefs.setInt("n", i);
        prefs.setString("last", std::to_string(i));
    }
    const auto spent = std::chrono::steady_clock::now() - started;
    // Waiting for the lock would take seconds per write.
    EXPECT_LT(spent, std::chrono::milliseconds(1500));
    EXPECT_EQ(prefs.getInt("n"), 5);
    EXPECT_GT(prefs.queuedWrites(), 0u);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    ASSERT_TRUE(prefs.flush(std::chrono::seconds(10)));
    EXPECT_EQ(prefs.queuedWrites(), 0u);
    prefs.setInt("after", 1);
    ASSERT_TRUE(prefs.flush());
    Preferences again(file, nullptr);
    EXPECT_EQ(again.getInt("n"), 5);
    EXPECT_EQ(again.getString("last"), "5");
    EXPECT_EQ(again.getInt("after"), 1);
}

// A write returns once the operating system has it (so a killed process keeps it); the syncs to
// the disk are all the background writer's, never the caller's, however the writes fall between
// the writer's syncs (the write after a finished sync starts the log over).
TEST(Preferences, WritesNeverSyncOnTheCallersThread) {
    TempDir dir;
    const auto file = dir / "prefs.db";
    Preferences(file, nullptr).setInt("made", 1); // the store exists before the count starts
    services_test::SyncCountingVfs vfs;
    {
        Preferences prefs(file, nullptr);
        const int atOpen = vfs.syncsOn(std::this_thread::get_id());
        for (std::int32_t i = 0; i < 20; ++i) {
            prefs.setInt("n", i);
            prefs.setString("t", std::to_string(i));
            if (i % 4 == 3) {
                ASSERT_TRUE(prefs.flush());
            }
        }
        ASSERT_TRUE(prefs.flush());
        EXPECT_EQ(vfs.syncsOn(std::this_thread::get_id()), atOpen);
        EXPECT_GT(vfs.totalSyncs(), atOpen); // the writer did sync
    }
    Preferences again(file, nullptr);
    EXPECT_EQ(again.getInt("n"), 19);
    EXPECT_EQ(again.getString("t"), "19");
}

// The data folder deleted while the game runs: said in the log, and the next write makes a new
// store holding every value of the run.
TEST(Preferences, AStoreRemovedDuringTheRunIsMadeAgain) {
    TempDir dir;
    const auto file = dir / "data" / "prefs.db";
    auto log = quietLog();
    Preferences prefs(file, log);
    prefs.setInt("sound", 0);
    prefs.setString("jezik", "local_fr");
    ASSERT_TRUE(prefs.flush());
    std::filesystem::remove_all(dir / "data");

    prefs.setInt("brUlaza", 3);
    EXPECT_TRUE(log->contains("the store " + file.string() + " has disappeared"));
    ASSERT_TRUE(prefs.flush());
    Preferences again(file, nullptr);
    EXPECT_EQ(again.getInt("sound", 1), 0);
    EXPECT_EQ(again.getString("jezik"), "local_fr");
    EXPECT_EQ(again.getInt("brUlaza"), 3);
}
