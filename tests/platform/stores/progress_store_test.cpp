/*
 * Exercises ProgressStore on real SQLite files in temporary directories: what survives a
 * reopening, what becomes of a file it cannot use, and how two users of one directory contend for
 * it. Most tests get their store from OpenOrFail, close it by ending its scope, and then look at
 * the file from outside with RawExec, RawScalar or ReadBytes. A live store holds its directory, so
 * a test has to let go of one store before it opens the next on the same path; the contention
 * tests keep the first one alive on purpose.
 */
#include "platform/stores/progress_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

using platform::ProgressStore;
using namespace std::chrono_literals;

// A failed open marks the test as failed, with the store's own message, but the helper still
// returns, then with a null pointer. A test that must stop there asserts on the result.
std::unique_ptr<ProgressStore> OpenOrFail(const std::filesystem::path& dir, ProgressStore::Options options = {}) {
    ProgressStore::Opened opened = ProgressStore::Open(dir, options);
    EXPECT_TRUE(opened.store) << opened.message;
    // The move has to be written out: `opened.store` is a member of a local, not a local itself,
    // so a plain return would try to copy the unique_ptr.
    return std::move(opened.store);
}

// Runs SQL on a file with a plain connection, as another program would.
void RawExec(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which the cases that build a foreign database from
    // nothing depend on. ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // `error` is still null after a success; sqlite3_free accepts that.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Gives the first column of the first row as text, so a stored integer 42 comes back as "42". SQL
// that fails to prepare or yields no row gives an empty string, which then fails the caller's
// comparison.
std::string RawScalar(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The text has been copied into `value` by now, because SQLite's pointer to it dies with the
    // statement. The statement goes before the connection, which cannot close fully while one is
    // open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// The kept database files (without their -wal and -shm companions).
std::vector<std::string> AsideStores(const TempDir& dir, const std::string& reason) {
    std::vector<std::string> names;
    for (const auto& name : dir.EntriesStartingWith("progress.db." + reason + "-")) {
        // Both companion suffixes are four characters long, so the last four decide: a name ending
        // in "-wal" is skipped. The size check keeps `size() - 4` from wrapping round on a shorter
        // name.
        const std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
        if (tail != "-wal" && tail != "-shm") names.push_back(name);
    }
    return names;
}

// The inner scope destroys the first store, so the second half can only see what reached the file.
TEST(ProgressStore, KeepsIntegersAndArraysAcrossReopening) {
    TempDir dir;
    {
        auto store = OpenOrFail(dir.path());
        EXPECT_FALSE(store->GetInt("gems"));
        EXPECT_FALSE(store->LoadArray("traindata"));
        EXPECT_TRUE(store->SetInt("gems", 10));
        EXPECT_TRUE(store->SetInt("gems", 20));  // replaces
        EXPECT_TRUE(store->SetInt("low", INT_MIN));
        EXPECT_TRUE(store->SetInt("high", INT_MAX));
        EXPECT_TRUE(store->SaveArray("traindata", std::vector<std::int32_t>{1, 0, -7, INT_MIN, INT_MAX}));
        EXPECT_TRUE(store->SaveArray("empty", std::vector<std::int32_t>{}));
        EXPECT_TRUE(store->SaveArray("cr", std::vector<std::int32_t>{1, 0, 0}));
        EXPECT_TRUE(store->SaveArray("cr", std::vector<std::int32_t>{1, 1}));  // replaces, shorter
        // The two stores are apart: an integer and an array may share a key.
        EXPECT_TRUE(store->SetInt("cr", 3));
    }
    auto store = OpenOrFail(dir.path());
    EXPECT_EQ(store->GetInt("gems"), 20);
    EXPECT_EQ(store->GetInt("low"), INT_MIN);
    EXPECT_EQ(store->GetInt("high"), INT_MAX);
    EXPECT_EQ(store->GetInt("cr"), 3);
    EXPECT_EQ(store->LoadArray("traindata"), (std::vector<std::int32_t>{1, 0, -7, INT_MIN, INT_MAX}));
    // ASSERT rather than EXPECT, since the next line dereferences the result.
    ASSERT_TRUE(store->LoadArray("empty"));  // saved empty is not the same as never saved
    EXPECT_TRUE(store->LoadArray("empty")->empty());
    EXPECT_EQ(store->LoadArray("cr"), (std::vector<std::int32_t>{1, 1}));
    // Four integers: gems, low, high and cr. The arrays are traindata, empty and cr. A key written
    // twice counts once.
    EXPECT_EQ(store->AllInts().size(), 4u);
    EXPECT_EQ(store->AllArrays().size(), 3u);
}

TEST(ProgressStore, KeysAreExactStrings) {
    TempDir dir;
    auto store = OpenOrFail(dir.path());
    // Holds both kinds of quote and a whole SQL statement. It works as a key only if it reaches
    // SQLite as data; pasted into the SQL text it would break the statement or drop the table that
    // the next calls use.
    const std::string awkward = "a'b\"; DROP TABLE prefs; --";
    EXPECT_TRUE(store->SetInt(awkward, 1));
    EXPECT_TRUE(store->SetInt("Gems", 2));
    EXPECT_EQ(store->GetInt(awkward), 1);
    EXPECT_FALSE(store->GetInt("gems"));  // case matters
    EXPECT_EQ(store->GetInt("Gems"), 2);
}

TEST(ProgressStore, FileIsInWriteAheadLogMode) {
    TempDir dir;
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store->SetInt("cash", 1));
    EXPECT_EQ(store->file(), dir.path() / "progress.db");
    // The mode is recorded in the database file itself, so a separate plain connection reports it
    // too.
    EXPECT_EQ(RawScalar(store->file(), "PRAGMA journal_mode"), "wal");
}

TEST(ProgressStore, CreatesItsDirectory) {
    TempDir dir;
    // Neither level exists yet, so opening has to create the parent as well.
    auto store = OpenOrFail(dir.path() / "nested" / "railduty");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "nested" / "railduty" / "progress.db"));
}

// Each case is a file that must not be used, nor lost.
TEST(ProgressStore, UnusableFileIsKeptAsideAndPlayStartsAfresh) {
    // `make` gets a path where no file exists yet and must leave one there. It is a plain function
    // pointer, so its lambdas can capture nothing and each case builds all it needs by itself.
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& file);
    };
    const Case cases[] = {
        {"text, not a database", [](const std::filesystem::path& f) { WriteBytes(f, std::string(5000, 'x')); }},
        // SQLite would take it for a new database; progress that was there is gone.
        {"a store cut to nothing", [](const std::filesystem::path& f) { WriteBytes(f, ""); }},
        {"another program's database",
         [](const std::filesystem::path& f) {
             RawExec(f, "CREATE TABLE notes(text); INSERT INTO notes VALUES('hi');");
         }},
        {"another program's database in WAL mode",
         [](const std::filesystem::path& f) {
             // Closing the last connection folds the log back into the database and deletes it.
             // This case therefore leaves a single file whose header still says WAL; a log left
             // behind has its own test below.
             RawExec(f, "PRAGMA journal_mode=WAL; CREATE TABLE notes(text); INSERT INTO notes VALUES('hi');");
         }},
        {"our id without our tables",
         [](const std::filesystem::path& f) {
             // The id matches here, but the only table is a foreign one, so a check of the id
             // alone would accept the file.
             RawExec(f, "PRAGMA application_id=1380209753; CREATE TABLE other(x);");
         }},
        {"our tables with a trigger added",
         [](const std::filesystem::path& f) {
             {
                 TempDir source;
                 {
                     auto store = ProgressStore::Open(source.path()).store;
                     // The store must be closed before the file is copied: in WAL mode a fresh
                     // write may still sit in progress.db-wal, and closing folds it into the main
                     // file. `source` outlives the copy, since its destructor deletes the
                     // directory.
                     store->SetInt("cash", 5);
                 }
                 std::filesystem::copy_file(source.path() / "progress.db", f);
             }
             // With this trigger each insert into prefs would empty the table, so a store that
             // accepted the file would lose values while saving them.
             RawExec(f, "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
         }},
        {"a store cut short",
         [](const std::filesystem::path& f) {
             {
                 TempDir source;
                 {
                     auto store = ProgressStore::Open(source.path()).store;
                     // Twenty arrays of a thousand numbers give the file enough bulk for the cut
                     // below to take away real content.
                     const std::vector<std::int32_t> many(1000, 1);
                     for (int i = 0; i < 20; ++i) store->SaveArray("key" + std::to_string(i), many);
                 }
                 std::filesystem::copy_file(source.path() / "progress.db", f);
             }
             // The front half survives, with SQLite's header in it, so the file still looks like a
             // database at its start.
             std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir / "progress.db");
        // Read before the store opens, because opening moves this file away and puts a new one in
        // its place.
        const std::string original = ReadBytes(dir / "progress.db");

        // Installed before the open, which is when the unusable file is reported.
        engine::LogRecorder log;
        auto store = OpenOrFail(dir.path());
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->GetInt("cash")) << "play starts from the defaults";
        EXPECT_TRUE(store->SetInt("cash", 7));

        const auto asideMain = AsideStores(dir, "damaged");
        ASSERT_EQ(asideMain.size(), 1u);
        EXPECT_EQ(ReadBytes(dir / asideMain[0]), original) << "kept byte for byte";
        ASSERT_EQ(log.Errors().size(), 1u);
        // The one error has to name the kept file, so that whoever reads the log can find the old
        // progress.
        EXPECT_NE(log.Errors()[0].find(asideMain[0]), std::string::npos) << log.Errors()[0];

        // Reopening the new store is quiet: it is reported once, not at every start.
        store.reset();
        // A separate recorder, so that the error from the first open is not counted against the
        // reopening.
        engine::LogRecorder again;
        store = OpenOrFail(dir.path());
        EXPECT_EQ(store->GetInt("cash"), 7);
        EXPECT_TRUE(again.Errors().empty());
    }
}

TEST(ProgressStore, ForeignWriteAheadLogGoesAsideWithItsDatabase) {
    TempDir dir;
    // The other program leaves its log behind unfolded, as after a crash.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &other), SQLITE_OK);
    // By default the last connection to close folds the log into the database and deletes it, and
    // there would be no -wal file left to test with.
    sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(other, "PRAGMA journal_mode=WAL; CREATE TABLE notes(text); INSERT INTO notes VALUES('kept');", nullptr,
                 nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(std::filesystem::exists(dir / "progress.db-wal"));
    const std::string log = ReadBytes(dir / "progress.db-wal");

    engine::LogRecorder recorder;
    auto store = OpenOrFail(dir.path());
    ASSERT_TRUE(store);
    const auto aside = AsideStores(dir, "damaged");
    ASSERT_EQ(aside.size(), 1u);
    // The log has to take the database's new name plus "-wal", because that is where SQLite looks
    // for it. The bytes are compared before the query below, since opening and closing the pair
    // can fold the log away.
    EXPECT_EQ(ReadBytes(dir / (aside[0] + "-wal")), log);
    // The kept pair still opens as the other program left it.
    EXPECT_EQ(RawScalar(dir / aside[0], "SELECT text FROM notes"), "kept");
}

TEST(ProgressStore, FileOfANewerFormatIsLeftAlone) {
    TempDir dir;
    {
        auto store = OpenOrFail(dir.path());
        store->SetInt("cash", 99);
    }
    // The file stays a good store in everything but this number, so the refusal can only come from
    // the version.
    RawExec(dir / "progress.db", "PRAGMA user_version=2;");
    const std::string before = ReadBytes(dir / "progress.db");

    ProgressStore::Opened opened = ProgressStore::Open(dir.path());
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.message.find("newer version"), std::string::npos) << opened.message;
    EXPECT_EQ(ReadBytes(dir / "progress.db"), before);
    // The trailing dot in the prefix picks out files that were moved aside, such as
    // "progress.db.damaged-...", and not "progress.db-wal".
    EXPECT_TRUE(dir.EntriesStartingWith("progress.db.").empty());
}

// A second process on the same directory: it waits a little, then says why it cannot go on.
TEST(ProgressStore, SecondProcessWaitsThenReportsTheDirectoryInUse) {
    TempDir dir;
    auto holder = OpenOrFail(dir.path());
    ASSERT_TRUE(holder->SetInt("cash", 1));

    // The child reports through a pipe, because a failed EXPECT there would be recorded only in
    // the child's copy of the test.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        const auto start = std::chrono::steady_clock::now();
        ProgressStore::Opened opened = ProgressStore::Open(dir.path(), {.lockWait = 150ms});
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        // One line carries both results, as the message, a bar and the milliseconds waited.
        const std::string line = (opened.store ? "opened" : opened.message) + "|" + std::to_string(waited.count());
        [[maybe_unused]] ssize_t n = write(report[1], line.data(), line.size());
        // _exit runs no destructors. The child has its own copies of `dir` and `holder`, and
        // destroying `dir` would delete the directory the parent is still using.
        _exit(0);
    }
    // The read loop ends only when every write end is closed; with this one open it would wait
    // forever after the child is gone.
    close(report[1]);
    std::string line;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    waitpid(child, nullptr, 0);

    // Split at the last bar, so a bar within the message does no harm: "a|b|153" gives "a|b" and
    // 153.
    const std::string message = line.substr(0, line.rfind('|'));
    const int waitedMs = std::stoi(line.substr(line.rfind('|') + 1));
    // This process is the holder, so its own pid is the one the child must have been told.
    EXPECT_NE(message.find("in use by another process (pid " + std::to_string(getpid()) + ")"), std::string::npos)
        << message;
    // Only a lower bound: a busy machine may take longer, but giving up sooner would mean the wait
    // was cut short.
    EXPECT_GE(waitedMs, 150);
    EXPECT_EQ(holder->GetInt("cash"), 1);
    EXPECT_TRUE(holder->SetInt("cash", 2)) << "the holder is undisturbed";
}

TEST(ProgressStore, WaiterGetsTheDirectoryOnceTheHolderLetsGo) {
    TempDir dir;
    auto holder = OpenOrFail(dir.path());
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        holder.reset();
    });
    // The wait is fifty times the holder's 100 ms, so a slow machine still gets through.
    ProgressStore::Opened opened = ProgressStore::Open(dir.path(), {.lockWait = 5000ms});
    // Joined before the check and before `holder` goes out of scope, as the thread uses it by
    // reference.
    release.join();
    EXPECT_TRUE(opened.store) << opened.message;
}

TEST(ProgressStore, MoveAsideKeepsTheStoreUnderANewName) {
    TempDir dir;
    // An empty message means success, so a directory without a store has to answer with some text.
    EXPECT_FALSE(ProgressStore::MoveAside(dir.path(), "reset").message.empty()) << "nothing to move";
    {
        auto store = OpenOrFail(dir.path());
        store->SetInt("cash", 42);
    }
    const ProgressStore::MovedAside moved = ProgressStore::MoveAside(dir.path(), "reset");
    ASSERT_TRUE(moved.message.empty()) << moved.message;
    EXPECT_FALSE(std::filesystem::exists(dir / "progress.db"));
    EXPECT_EQ(moved.file.parent_path(), dir.path());
    // rfind from position 0 can match only at the start, so 0 means that the name begins with this
    // prefix.
    EXPECT_EQ(moved.file.filename().string().rfind("progress.db.reset-", 0), 0u);
    EXPECT_EQ(RawScalar(moved.file, "SELECT value FROM prefs WHERE key = 'cash'"), "42");

    // A second reset in the same second does not overwrite the first one's file.
    {
        auto store = OpenOrFail(dir.path());
        store->SetInt("cash", 43);
    }
    const ProgressStore::MovedAside second = ProgressStore::MoveAside(dir.path(), "reset");
    ASSERT_TRUE(second.message.empty()) << second.message;
    EXPECT_NE(second.file, moved.file);
    EXPECT_EQ(RawScalar(moved.file, "SELECT value FROM prefs WHERE key = 'cash'"), "42");
    EXPECT_EQ(RawScalar(second.file, "SELECT value FROM prefs WHERE key = 'cash'"), "43");
}

TEST(ProgressStore, MoveAsideRefusesWhileTheGameHoldsTheStore) {
    TempDir dir;
    auto holder = OpenOrFail(dir.path());
    // `holder` lives in this same process, so the lock has to keep out a second user here as well
    // as in another process.
    const ProgressStore::MovedAside moved = ProgressStore::MoveAside(dir.path(), "reset", {.lockWait = 50ms});
    EXPECT_NE(moved.message.find("in use"), std::string::npos) << moved.message;
    EXPECT_TRUE(std::filesystem::exists(dir / "progress.db"));
}

}  // namespace
