/*
 * Stores progress as named 32-bit integers and named integer arrays in the two tables of one
 * SQLite file. Open takes a lock on the folder, creates the database if it is missing, judges what
 * it finds with Inspect and only then configures it and prepares the statements; an unusable file
 * is renamed aside and a second attempt starts a new one. OpenForReading uses the same judgement
 * but takes no lock and creates nothing. The getters and setters share one connection and four
 * prepared statements, so each holds the mutex from binding to reset. The store owns the
 * connection and the lock, and its destructor gives them up in that order.
 */
#include "platform/stores/progress_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "engine/core/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// 'RDTY' in the file header tells our files from any other SQLite database.
constexpr int kApplicationId = 0x52445459;
// Written to user_version by Initialise and compared by Inspect: a file that says 2 is TooNew for
// this value, while 1 goes on to the integrity and schema checks.
constexpr int kFormatVersion = 1;

// Compared with the stored schema text, so they must never be reworded for the same format.
constexpr const char* kCreatePrefs =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK(typeof(value) = "
    "'integer' AND value BETWEEN -2147483648 AND 2147483647)) WITHOUT ROWID";
// Each array element takes four bytes, so three values make a 12-byte blob. The length check keeps
// out a blob that DecodeArray could not divide into whole values.
constexpr const char* kCreateSaves =
    "CREATE TABLE saves(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL CHECK(typeof(value) = "
    "'blob' AND length(value) % 4 = 0)) WITHOUT ROWID";

// Closes the descriptor on every path out of Open unless handed over.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, and the second close could hit an unrelated
    // file that had been given the number since.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives the descriptor to the caller and leaves -1 behind, so the destructor then closes
    // nothing.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string ErrnoText(int error) { return std::strerror(error); }

// Best effort: a folder that cannot be opened is skipped without an error, since the rename or
// creation itself has already happened.
void SyncDirectory(const fs::path& dir) {
    // A rename or a new file is only durable once its directory entry is.
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

// Reads the process id that AcquireLock wrote into the lock file, without its newline. The text is
// empty when the read fails or the holder has not written it yet; it serves only the error
// message, never the decision about who holds the lock.
std::string ReadHolderPid(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string pid = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
    return pid;
}

// Either an open descriptor that holds the lock, or -1 and a message saying why there is none.
// Nothing here closes the descriptor, so the caller must wrap it in an Fd or pass it on.
struct Lock {
    int fd = -1;
    std::string message;
};

// An advisory lock on a file of its own, so that SQLite's locks stay untouched and a second
// process cannot rename or recreate the store under a running game.
Lock AcquireLock(const fs::path& dir, std::chrono::milliseconds wait) {
    const fs::path lockFile = dir / ProgressStore::kLockFileName;
    // The lock belongs to this open descriptor and ends when it is closed, also when the process
    // dies, so a leftover lock file blocks nobody. O_CLOEXEC keeps a program started from this
    // process from inheriting the descriptor and holding the lock on.
    Fd fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) return {-1, "cannot open " + lockFile.string() + ": " + ErrnoText(errno)};

    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The lock is tried without blocking so that the deadline can be kept. The first try comes
    // before the deadline is looked at, so a wait of zero still takes a free lock.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return {-1, "cannot lock " + lockFile.string() + ": " + ErrnoText(errno)};
        if (std::chrono::steady_clock::now() >= deadline) {
            const std::string holder = ReadHolderPid(fd.get());
            return {-1, "the progress store in " + dir.string() + " is in use by another process" +
                            (holder.empty() ? std::string() : " (pid " + holder + ")") + "; gave up after " +
                            std::to_string(wait.count()) + " ms"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The old id is cut off first because a shorter one would not cover it: "678" and a newline
    // written over "12345" and a newline would leave a stray 5 on a second line.
    if (::ftruncate(fd.get(), 0) == 0) {
        [[maybe_unused]] ssize_t written = ::pwrite(fd.get(), pid.data(), pid.size(), 0);
    }
    return {fd.release(), {}};
}

// Local time to the second, as eight digits, a dash and six digits. Two calls within one second
// give the same text, which is why RenameAside also tries numbered names.
std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// Renames the store and its companion files aside under one new name, so that the write-ahead log
// still belongs to its database if anyone opens the kept file later.
ProgressStore::MovedAside RenameAside(const fs::path& dir, std::string_view reason) {
    const fs::path file = dir / ProgressStore::kFileName;
    const std::string stem = file.string() + "." + std::string(reason) + "-" + Timestamp();
    // The first choice is the bare stem, then the stem with -2, -3 and so on. A name is also
    // passed over when only its -wal file exists, because SQLite would take that log as belonging
    // to the database put beside it.
    std::string aside = stem;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
        aside = stem + "-" + std::to_string(n);

    // The database goes first: if this fails, the companions have not been touched and the store
    // is still together under its old name. The caller must hold the lock and have closed its own
    // connection.
    if (::rename(file.c_str(), aside.c_str()) != 0)
        return {{}, "cannot rename " + file.string() + " to " + aside + ": " + ErrnoText(errno)};
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::string from = file.string() + companion;
        if (fs::exists(from, ec)) ::rename(from.c_str(), (aside + companion).c_str());
    }
    SyncDirectory(dir);
    return {aside, {}};
}

// Runs one or more statements and drops any rows. The error text is allocated by SQLite and must
// be freed with sqlite3_free, which accepts null; the connection's own message stands in when
// there is none.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Runs a statement that yields one value in its first column.
struct Scalar {
    int rc = SQLITE_OK;
    std::optional<long long> integer;
    std::string text;
};

// Fills both forms of the value, so the caller picks the one that fits: the answer "ok" gives the
// text "ok" and the integer 0. A row and the absence of a row both end with rc as SQLITE_OK;
// without a row, integer stays empty. Only the first row is read.
Scalar QueryScalar(sqlite3* db, const char* sql) {
    Scalar result;
    sqlite3_stmt* stmt = nullptr;
    result.rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (result.rc != SQLITE_OK) return result;
    result.rc = sqlite3_step(stmt);
    if (result.rc == SQLITE_ROW) {
        result.integer = sqlite3_column_int64(stmt, 0);
        if (const unsigned char* text = sqlite3_column_text(stmt, 0)) result.text = reinterpret_cast<const char*>(text);
        result.rc = SQLITE_OK;
    } else if (result.rc == SQLITE_DONE) {
        result.rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return result;
}

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff is 11, which is SQLITE_CORRUPT. Other failures, such as a busy or unreadable file, do not
// count as damage, so they never cause a store to be moved aside.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Decides what Open does next: Fresh is filled with tables, Ours is used, Unusable is moved aside,
// and TooNew and Error leave the file where it is.
enum class Verdict { Fresh, Ours, Unusable, TooNew, Error };

struct Inspection {
    Verdict verdict = Verdict::Error;
    std::string reason;
};

// Judges the database with queries alone and changes nothing in it. The order matters: the version
// is looked at before the schema, so that a newer format with other tables is reported as TooNew
// and not as Unusable, which would get it renamed.
Inspection Inspect(sqlite3* db) {
    const Scalar appId = QueryScalar(db, "PRAGMA application_id");
    if (IsDamage(appId.rc)) return {Verdict::Unusable, sqlite3_errstr(appId.rc)};
    if (appId.rc != SQLITE_OK) return {Verdict::Error, sqlite3_errmsg(db)};

    const Scalar objects = QueryScalar(db, "SELECT count(*) FROM sqlite_master");
    if (IsDamage(objects.rc)) return {Verdict::Unusable, sqlite3_errstr(objects.rc)};
    if (objects.rc != SQLITE_OK) return {Verdict::Error, sqlite3_errmsg(db)};

    // Both must be zero for a blank database. An id of 0 with three tables is someone else's
    // database, so it falls to the next line and is refused.
    if (appId.integer.value_or(0) == 0 && objects.integer.value_or(0) == 0) return {Verdict::Fresh, {}};
    if (appId.integer.value_or(0) != kApplicationId) return {Verdict::Unusable, "not a railduty progress store"};

    const Scalar version = QueryScalar(db, "PRAGMA user_version");
    if (version.integer.value_or(0) > kFormatVersion)
        return {Verdict::TooNew,
                "written by a newer version of railduty (format " + std::to_string(*version.integer) + ")"};

    const Scalar check = QueryScalar(db, "PRAGMA quick_check");
    if (IsDamage(check.rc)) return {Verdict::Unusable, sqlite3_errstr(check.rc)};
    if (check.rc != SQLITE_OK) return {Verdict::Error, sqlite3_errmsg(db)};
    if (check.text != "ok") return {Verdict::Unusable, "integrity check failed: " + check.text};

    // Exactly our two tables and nothing else: no triggers or views of someone else's making run
    // on our writes.
    sqlite3_stmt* stmt = nullptr;
    // SQLite keeps the text of a CREATE TABLE as it was given, so comparing it with the constants
    // also proves the columns and checks. The ifnull covers automatic indexes, which have no SQL
    // text and would otherwise yield a null pointer below.
    if (sqlite3_prepare_v2(db, "SELECT type, name, ifnull(sql, '') FROM sqlite_master", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return {Verdict::Error, sqlite3_errmsg(db)};
    int tablesFound = 0;
    std::string unexpected;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        if (type == "table" && ((name == "prefs" && sql == kCreatePrefs) || (name == "saves" && sql == kCreateSaves)))
            ++tablesFound;
        else if (unexpected.empty())
            unexpected = type + " " + name;
    }
    sqlite3_finalize(stmt);
    if (!unexpected.empty()) return {Verdict::Unusable, "unexpected schema object: " + unexpected};
    if (tablesFound != 2) return {Verdict::Unusable, "the store's tables are missing"};
    return {Verdict::Ours, {}};
}

// Run at each opening for writing, because the synchronous setting belongs to the connection and
// is not stored in the file. With FULL, a commit in the write-ahead log is synced before it is
// reported as done. A file system that refuses the log is only noted, and the store works on in
// the mode it has.
bool Configure(sqlite3* db, std::string& error) {
    // The journal_mode pragma answers with a row: it must be stepped, and what it says is the mode
    // actually in force.
    const Scalar mode = QueryScalar(db, "PRAGMA journal_mode=WAL");
    if (mode.rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    if (mode.text != "wal")
        engine::Debug::Log("Progress store: write-ahead log unavailable, using journal mode " + mode.text + ".");
    return Exec(db, "PRAGMA synchronous=FULL", error);
}

// The tables, the application id and the version are committed in one transaction, so an
// interruption leaves either all of them or none. Inspect relies on this: a file that has our id
// also has its tables.
bool Initialise(sqlite3* db, std::string& error) {
    const std::string script = std::string("BEGIN IMMEDIATE;") + kCreatePrefs + ";" + kCreateSaves +
                               ";PRAGMA application_id=" + std::to_string(kApplicationId) +
                               ";PRAGMA user_version=" + std::to_string(kFormatVersion) + ";COMMIT;";
    if (Exec(db, script.c_str(), error)) return true;
    std::string ignored;
    // Ends a transaction that a failing statement left open. Its own result goes to a separate
    // string so that the first error, the useful one, survives.
    Exec(db, "ROLLBACK", ignored);
    return false;
}

// Makes a new store under another name and renames it into place once its tables are committed,
// so that a store of ours is never found empty: an empty progress.db can only be one that was cut
// to nothing. The rollback journal is used while creating, so the committed file is whole by
// itself; the store switches to the write-ahead log when it is opened.
bool CreateInPlace(const fs::path& dir, const fs::path& file, std::string& error) {
    // The name is fixed, so two processes creating at once would destroy each other's work; the
    // caller must hold the lock.
    const fs::path creating = dir / "progress-new.db";
    std::error_code ignored;
    fs::remove(creating, ignored);  // left by a process killed while creating
    fs::remove(fs::path(creating.string() + "-journal"), ignored);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(creating.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite usually hands back a connection even when opening fails, and it has to be closed
        // all the same. Closing null does nothing.
        sqlite3_close_v2(db);
        return false;
    }
    const bool made = Exec(db, "PRAGMA synchronous=FULL", error) && Initialise(db, error);
    // Closed before the rename, so that no connection is still working under the old name when the
    // file takes its final one.
    sqlite3_close_v2(db);
    if (!made) return false;
    if (std::rename(creating.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + creating.string() + ": " + ErrnoText(errno);
        return false;
    }
    SyncDirectory(dir);
    return true;
}

// Reads four bytes per value, lowest first, whatever the byte order of the machine: 2C 01 00 00
// becomes 300 and FE FF FF FF becomes -2. An empty blob arrives as a null pointer with 0 bytes;
// the loop then never runs and the pointer is not read.
std::vector<std::int32_t> DecodeArray(const void* data, int bytes) {
    std::vector<std::int32_t> values(static_cast<std::size_t>(bytes / 4));
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < values.size(); ++i, p += 4) {
        const std::uint32_t u =
            std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        values[i] = static_cast<std::int32_t>(u);
    }
    return values;
}

// The inverse of DecodeArray: 300 is written as 2C 01 00 00. Going through the unsigned type keeps
// the bits of negative values, so -2 becomes FE FF FF FF. Changing the order would make stored
// arrays unreadable.
std::vector<unsigned char> EncodeArray(std::span<const std::int32_t> values) {
    std::vector<unsigned char> bytes;
    bytes.reserve(values.size() * 4);
    for (std::int32_t v : values) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(u >> shift));
    }
    return bytes;
}

}  // namespace

// Takes over both the connection and the lock descriptor; -1 stands for a store opened without a
// lock. The statements are not ready until Prepare has succeeded.
ProgressStore::ProgressStore(sqlite3* db, fs::path file, int lockFd)
    : db_(db), file_(std::move(file)), lockFd_(lockFd) {}

ProgressStore::~ProgressStore() {
    // Statements go first, since sqlite3_close_v2 puts off the real closing while any are left,
    // and the file would then still be open after the lock is released.
    for (sqlite3_stmt* stmt : {getInt_, setInt_, loadArray_, saveArray_}) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
    // Released only after SQLite has let go of the file.
    if (lockFd_ >= 0) ::close(lockFd_);
}

// Returns either a store or a message, never both. The folder is made absolute first, so a later
// change of the working directory does not affect the paths kept in the store.
ProgressStore::Opened ProgressStore::Open(const fs::path& requestedDir, Options options) {
    std::error_code ec;
    const fs::path dir = fs::absolute(requestedDir, ec);
    if (ec) return {nullptr, "cannot use data directory " + requestedDir.string() + ": " + ec.message()};
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir))
        return {nullptr, "cannot create data directory " + dir.string() + (ec ? ": " + ec.message() : std::string())};

    Lock lock = AcquireLock(dir, options.lockWait);
    if (lock.fd < 0) return {nullptr, lock.message};
    // Holds the lock through each early return below; it passes to the store only once the file
    // has been accepted.
    Fd lockFd(lock.fd);

    const fs::path file = dir / kFileName;
    // Remembered from before the first attempt, because afterwards a file made here looks the same
    // as one that was found. Only a file that was found may be moved aside.
    const bool existed = fs::exists(file, ec);
    // The second round is needed only after a damaged file was renamed: the name is then free, and
    // CreateInPlace fills it with a new store.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (std::string error; !fs::exists(file, ec) && !CreateInPlace(dir, file, error))
            return {nullptr, "cannot create a store at " + file.string() + ": " + error};
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            std::string message =
                "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            sqlite3_close_v2(db);
            return {nullptr, message};
        }
        // The folder lock does not keep out readers, which take none, so SQLite may still find the
        // database busy. It then retries for as long as the caller would wait for the lock.
        sqlite3_busy_timeout(db, static_cast<int>(options.lockWait.count()));
        // A file we may rename aside must keep its write-ahead log as it is: no checkpoint on close
        // until the file has been accepted.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        Inspection inspection = Inspect(db);
        // SQLite takes an empty file for a new database; a store cut to nothing lost its progress
        // and is kept aside like any other damaged store.
        if (inspection.verdict == Verdict::Fresh && existed && attempt == 0 && fs::file_size(file, ec) == 0)
            inspection = {Verdict::Unusable, "the file is empty"};
        std::string error;
        // A break leaves only the switch and reaches the shared close and error return below it,
        // while continue starts the next attempt.
        switch (inspection.verdict) {
            case Verdict::Fresh:
                if (!Configure(db, error) || !Initialise(db, error)) break;
                SyncDirectory(dir);
                [[fallthrough]];
            case Verdict::Ours: {
                // A Fresh store falls through to here already configured, so only one that was
                // found as Ours still needs it.
                if (inspection.verdict == Verdict::Ours && !Configure(db, error)) break;
                // The file is accepted and will not be renamed by this call, so closing may again
                // fold the log into the database.
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
                // From here the store owns the connection and the lock. If Prepare fails, its
                // destructor releases both, so there is no explicit close on that path.
                std::unique_ptr<ProgressStore> store(new ProgressStore(db, file, lockFd.release()));
                if (!store->Prepare(error)) return {nullptr, "cannot use " + file.string() + ": " + error};
                return {std::move(store), {}};
            }
            // Returns before Configure, so the newer file keeps its journal mode and contents.
            case Verdict::TooNew:
                sqlite3_close_v2(db);
                return {nullptr, file.string() + " was " + inspection.reason + "; it was left as it is"};
            case Verdict::Error: error = inspection.reason; break;
            case Verdict::Unusable: {
                sqlite3_close_v2(db);
                // Either the file was created by this call or one has already been moved aside.
                // Renaming again would only pile up kept files, so it gives up.
                if (!existed || attempt > 0)
                    return {nullptr, "cannot create a usable store at " + file.string() + ": " + inspection.reason};
                const MovedAside moved = RenameAside(dir, "damaged");
                if (!moved.message.empty())
                    return {nullptr, file.string() + " is unusable (" + inspection.reason + ") and " + moved.message};
                engine::Debug::LogError("Progress store " + file.string() + " could not be used (" + inspection.reason +
                                        "); it was kept as " + moved.file.string() +
                                        " and play goes on from a new store.");
                continue;
            }
        }
        sqlite3_close_v2(db);
        return {nullptr, "cannot use " + file.string() + ": " + error};
    }
    return {nullptr, "cannot open " + file.string()};
}

// Works beside a running game because it does not take the folder lock. Neither open mode includes
// SQLITE_OPEN_CREATE, so a missing store stays missing. Unlike Open, it never repairs, fills or
// renames anything it finds.
ProgressStore::Opened ProgressStore::OpenForReading(const fs::path& dir) {
    const fs::path file = dir / kFileName;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return {nullptr, "cannot read " + file.string() + ": not a file"};
    // Read-write where the folder allows it, so that closing folds the write-ahead log back as the
    // game does and leaves no -wal or -shm behind; read-only where it does not.
    std::string problem;
    // The read-only mode is tried only after an opening failure or an Error verdict. A blank or
    // damaged file would look the same a second time, so those verdicts end the loop.
    for (const int flags : {SQLITE_OPEN_READWRITE, SQLITE_OPEN_READONLY}) {
        sqlite3* db = nullptr;
        if (const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
            problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            continue;
        }
        sqlite3_busy_timeout(db, static_cast<int>(Options{}.lockWait.count()));
        Inspection inspection = Inspect(db);
        if (inspection.verdict == Verdict::Fresh && fs::file_size(file, ec) == 0)
            inspection = {Verdict::Unusable, "the file is empty"};
        switch (inspection.verdict) {
            case Verdict::Ours:
            case Verdict::TooNew: {  // a newer store is read as far as its tables are ours
                // The -1 tells the destructor that there is no lock to release.
                std::unique_ptr<ProgressStore> store(new ProgressStore(db, file, -1));
                if (!store->Prepare(problem)) return {nullptr, "cannot read " + file.string() + ": " + problem};
                return {std::move(store), {}};
            }
            case Verdict::Fresh: problem = "it holds no progress store"; break;
            case Verdict::Unusable: problem = inspection.reason; break;
            case Verdict::Error:  // perhaps only a read-only connection works here
                problem = inspection.reason;
                sqlite3_close_v2(db);
                continue;
        }
        sqlite3_close_v2(db);
        break;
    }
    return {nullptr, "cannot read " + file.string() + ": " + problem};
}

// Gives an empty store that vanishes when it is destroyed, or null on failure. Configure is left
// out because an in-memory database cannot use a write-ahead log.
std::unique_ptr<ProgressStore> ProgressStore::OpenInMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<ProgressStore> store(new ProgressStore(db, {}, -1));
    if (!Initialise(db, error) || !store->Prepare(error)) return nullptr;
    return store;
}

ProgressStore::MovedAside ProgressStore::MoveAside(const fs::path& requestedDir, std::string_view reason,
                                                   Options options) {
    std::error_code ec;
    const fs::path dir = fs::absolute(requestedDir, ec);
    // Checked before locking, because AcquireLock would otherwise create its lock file in a folder
    // that has no store.
    if (!fs::exists(dir / kFileName, ec)) return {{}, "no progress is stored in " + dir.string()};
    Lock lock = AcquireLock(dir, options.lockWait);
    if (lock.fd < 0) return {{}, lock.message};
    // Keeps the lock until the renames are done. A running game holds the same lock, so its store
    // cannot be moved from under it; the call then fails once lockWait has passed.
    Fd lockFd(lock.fd);
    return RenameAside(dir, reason);
}

// Compiles the four statements once for the life of the store; PERSISTENT tells SQLite that they
// will be kept for long. Both writes are upserts, so saving an existing key replaces its value in
// place. On failure, the statements already made are left for the destructor.
bool ProgressStore::Prepare(std::string& error) {
    struct Statement {
        sqlite3_stmt** slot;
        const char* sql;
    };
    const Statement statements[] = {
        {&getInt_, "SELECT value FROM prefs WHERE key = ?1"},
        {&setInt_,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&loadArray_, "SELECT value FROM saves WHERE key = ?1"},
        {&saveArray_,
         "INSERT INTO saves(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

// Call it with the mutex held: sqlite3_errmsg describes the latest call on the shared connection,
// and another thread's query would replace the text.
void ProgressStore::Report(int rc, std::string_view what, std::string_view key) {
    engine::Debug::LogError("Progress store: could not " + std::string(what) + " \"" + std::string(key) +
                            "\": " + sqlite3_errmsg(db_) + " (" + sqlite3_errstr(rc) + ")");
}

// An empty result means that the key is absent or that the read failed; only a failure is logged.
// The narrowing cast loses nothing, since the table's check limits values to the 32-bit range.
std::optional<std::int32_t> ProgressStore::GetInt(std::string_view key) {
    std::lock_guard lock(mutex_);
    sqlite3_reset(getInt_);
    // The length is passed because a string_view need not end in a zero byte, and SQLITE_TRANSIENT
    // makes SQLite copy the key, so nothing points to the caller's text after the return.
    sqlite3_bind_text(getInt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(getInt_);
    std::optional<std::int32_t> value;
    if (rc == SQLITE_ROW)
        value = static_cast<std::int32_t>(sqlite3_column_int64(getInt_, 0));
    else if (rc != SQLITE_DONE)
        Report(rc, "read", key);
    // Ends the read at once. A statement left on its row would keep a read transaction open and
    // hold back checkpoints of the write-ahead log.
    sqlite3_reset(getInt_);
    return value;
}

// No transaction is opened, so each call commits by itself, and true means that the commit has
// succeeded.
bool ProgressStore::SetInt(std::string_view key, std::int32_t value) {
    std::lock_guard lock(mutex_);
    sqlite3_reset(setInt_);
    sqlite3_bind_text(setInt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(setInt_, 2, value);
    const int rc = sqlite3_step(setInt_);
    sqlite3_reset(setInt_);
    if (rc == SQLITE_DONE) return true;
    Report(rc, "write", key);
    return false;
}

// A key saved with no values gives an empty vector, while a missing key or a failed read gives no
// vector at all.
std::optional<std::vector<std::int32_t>> ProgressStore::LoadArray(std::string_view key) {
    std::lock_guard lock(mutex_);
    sqlite3_reset(loadArray_);
    sqlite3_bind_text(loadArray_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(loadArray_);
    std::optional<std::vector<std::int32_t>> values;
    if (rc == SQLITE_ROW)
        values = DecodeArray(sqlite3_column_blob(loadArray_, 0), sqlite3_column_bytes(loadArray_, 0));
    else if (rc != SQLITE_DONE)
        Report(rc, "load", key);
    // Must follow the decoding: the blob pointer belongs to the statement and is no longer valid
    // after the reset.
    sqlite3_reset(loadArray_);
    return values;
}

bool ProgressStore::SaveArray(std::string_view key, std::span<const std::int32_t> values) {
    // Encoded before the mutex is taken, so a large array does not hold up other threads longer
    // than needed.
    const std::vector<unsigned char> bytes = EncodeArray(values);
    std::lock_guard lock(mutex_);
    sqlite3_reset(saveArray_);
    sqlite3_bind_text(saveArray_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // A null pointer would bind NULL, not an empty array.
    if (bytes.empty())
        sqlite3_bind_zeroblob(saveArray_, 2, 0);
    else
        sqlite3_bind_blob(saveArray_, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(saveArray_);
    sqlite3_reset(saveArray_);
    if (rc == SQLITE_DONE) return true;
    Report(rc, "save", key);
    return false;
}

std::vector<std::pair<std::string, std::int32_t>> ProgressStore::AllInts() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::int32_t>> all;
    // A statement of its own, used once and finalized here, so the four kept ones are not
    // disturbed.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs ORDER BY key", -1, &stmt, nullptr) != SQLITE_OK) {
        Report(sqlite3_errcode(db_), "list", "prefs");
        return all;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        all.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                         static_cast<std::int32_t>(sqlite3_column_int64(stmt, 1)));
    sqlite3_finalize(stmt);
    return all;
}

// Lists the arrays by key, as AllInts does for the integers. Each blob is decoded into its own
// vector before the next step, which makes the previous row's pointers invalid.
std::vector<std::pair<std::string, std::vector<std::int32_t>>> ProgressStore::AllArrays() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::vector<std::int32_t>>> all;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM saves ORDER BY key", -1, &stmt, nullptr) != SQLITE_OK) {
        Report(sqlite3_errcode(db_), "list", "saves");
        return all;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        all.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                         DecodeArray(sqlite3_column_blob(stmt, 1), sqlite3_column_bytes(stmt, 1)));
    sqlite3_finalize(stmt);
    return all;
}

}  // namespace platform
