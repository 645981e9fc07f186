#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

struct ProgressStoreOptions {
    // How long to wait for another process to let go of the directory.
    std::chrono::milliseconds lockWait{2000};
};

// The one file that holds both stores: integers by key (the preference store) and arrays of
// integers by key (the save store). Every write is its own transaction, committed to the
// write-ahead log with a full sync before the call returns, so a write that returned true survives
// the process being killed at any later moment. While open, the file's directory is locked against
// other processes. Thread-safe.
class ProgressStore {
public:
    static constexpr std::string_view kFileName = "progress.db";
    static constexpr std::string_view kLockFileName = "progress.lock";

    using Options = ProgressStoreOptions;

    struct Opened {
        std::unique_ptr<ProgressStore> store;  // null when the store could not be opened
        std::string message;                   // why not; empty on success
    };

    // Opens or creates `dir`/progress.db (and `dir` itself). A damaged file, or one that is not a
    // progress store, is renamed aside with a timestamp, reported once in the log, and a new
    // store is created in its place. A directory held by another process is an error after
    // `options.lockWait`; the file is then left alone.
    static Opened Open(const std::filesystem::path& dir, Options options = {});

    // Opens `dir`/progress.db only to read it: no lock file, nothing created, renamed or written,
    // so it works on a read-only folder and beside a running game. A file that is not a usable
    // store is an error naming it.
    static Opened OpenForReading(const std::filesystem::path& dir);

    // A store that lives only as long as this process: for play when no file can be opened.
    static std::unique_ptr<ProgressStore> OpenInMemory();

    // Renames the directory's store (with its write-ahead log) aside as
    // progress.db.<reason>-<timestamp>, under the directory's lock. Returns the new name, or the
    // error. No store in the directory is an error too.
    struct MovedAside {
        std::filesystem::path file;
        std::string message;
    };
    static MovedAside MoveAside(const std::filesystem::path& dir, std::string_view reason, Options options = {});

    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    std::optional<std::int32_t> GetInt(std::string_view key);  // nothing when never written
    bool SetInt(std::string_view key, std::int32_t value);
    bool HasInt(std::string_view key) { return GetInt(key).has_value(); }

    std::optional<std::vector<std::int32_t>> LoadArray(std::string_view key);  // nothing when never saved
    bool SaveArray(std::string_view key, std::span<const std::int32_t> values);
    bool HasArray(std::string_view key) { return LoadArray(key).has_value(); }

    // Everything stored, ordered by key.
    std::vector<std::pair<std::string, std::int32_t>> AllInts();
    std::vector<std::pair<std::string, std::vector<std::int32_t>>> AllArrays();

    // The file, or empty for an in-memory store.
    const std::filesystem::path& file() const { return file_; }

private:
    ProgressStore(sqlite3* db, std::filesystem::path file, int lockFd);
    bool Prepare(std::string& error);
    void Report(int rc, std::string_view what, std::string_view key);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    int lockFd_ = -1;
    sqlite3_stmt* getInt_ = nullptr;
    sqlite3_stmt* setInt_ = nullptr;
    sqlite3_stmt* loadArray_ = nullptr;
    sqlite3_stmt* saveArray_ = nullptr;
};

}  // namespace platform
