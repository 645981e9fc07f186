/*
 * Keeps one process-wide ProgressStore behind a single mutex and routes the static preference and
 * save calls to it. The public methods take accessMutex and then call the unnamed-namespace
 * helpers, which expect it to be held already; the mutex is not recursive, so a helper must not
 * call back into a public method. A read or write that finds no store open either opens the
 * default directory or aborts, by the first-use policy. A failed open puts a memory store in
 * place, so callers still get a working store and learn of the failure from the StoreResult.
 */
#include "platform/stores/stores.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "engine/core/log.h"
#include "platform/os/base_dirs.h"

// SaveStore::Save views an int array as std::int32_t without converting it, which holds only while
// the two have the same size.
static_assert(sizeof(int) == sizeof(std::int32_t), "the stores keep 32-bit integers");

namespace platform {
namespace {

// Guards current and firstUse. PlayerPrefs and SaveStore hold it through the whole database call,
// so a Close on another thread cannot destroy the store midway.
std::mutex accessMutex;
std::unique_ptr<ProgressStore> current;
Stores::FirstUse firstUse = Stores::FirstUse::OpensDefault;

// Returns ok == false although current is usable afterwards: the result says that progress will
// not last, not that calls will fail.
StoreResult UseMemoryBecause(const std::string& message) {
    engine::Debug::LogError("Progress store unavailable: " + message +
                            ". Progress of this session is kept in memory only.");
    current = ProgressStore::OpenInMemory();
    // Only an out-of-memory SQLite fails to open a memory database; nothing sensible goes on then.
    if (!current) std::abort();
    return {false, message};
}

StoreResult OpenLocked(const std::filesystem::path& dir, ProgressStore::Options options) {
    // The old store goes first, so its file and lock are released before a new one is opened,
    // perhaps on the same directory.
    current.reset();
    ProgressStore::Opened opened = ProgressStore::Open(dir, options);
    if (!opened.store) return UseMemoryBecause(opened.message);
    current = std::move(opened.store);
    return {};
}

StoreResult OpenDefaultLocked(ProgressStore::Options options) {
    DataDir dataDir = ResolveDataDir();
    if (!dataDir.message.empty()) {
        // This path skips OpenLocked, so the previous store is closed here.
        current.reset();
        return UseMemoryBecause(dataDir.message);
    }
    return OpenLocked(dataDir.dir, options);
}

ProgressStore& CurrentLocked() {
    if (!current) {
        if (firstUse == Stores::FirstUse::Aborts) {
            // Straight to stderr: a log sink a test installed would swallow the reason for the abort.
            std::fputs("Progress store used before Stores::Open, and this process opens no default directory\n",
                       stderr);
            std::abort();
        }
        // The result can be dropped: a failure has been logged by now and has left a memory store
        // in current, so the dereference below holds.
        OpenDefaultLocked({});
    }
    return *current;
}

}  // namespace

DataDir ResolveDataDir(const std::optional<std::filesystem::path>& explicitDir) {
    // An empty path counts as not given. The explicit directory and the variable are used as they
    // stand; only the home directory gets "railduty" appended.
    if (explicitDir && !explicitDir->empty()) return {*explicitDir, {}};
    if (const char* env = std::getenv("RAILDUTY_DATA_DIR"); env && *env) return {env, {}};
    DirResult home = UserDataHome();
    if (!home.ok()) return {{}, "no data directory: " + home.message};
    return {home.dir / "railduty", {}};
}

void Stores::SetFirstUse(FirstUse policy) {
    std::lock_guard lock(accessMutex);
    firstUse = policy;
}

Stores::FirstUse Stores::GetFirstUse() {
    std::lock_guard lock(accessMutex);
    return firstUse;
}

StoreResult Stores::Open(const std::filesystem::path& dir, ProgressStore::Options options) {
    std::lock_guard lock(accessMutex);
    return OpenLocked(dir, options);
}

StoreResult Stores::OpenDefault(ProgressStore::Options options) {
    std::lock_guard lock(accessMutex);
    return OpenDefaultLocked(options);
}

void Stores::Close() {
    std::lock_guard lock(accessMutex);
    current.reset();
}

bool Stores::IsOpen() {
    std::lock_guard lock(accessMutex);
    return current != nullptr;
}

std::filesystem::path Stores::File() {
    std::lock_guard lock(accessMutex);
    return current ? current->file() : std::filesystem::path();
}

// The reference outlives the lock taken here, so it is valid only until the next Open, OpenDefault
// or Close destroys the store.
ProgressStore& Stores::Current() {
    std::lock_guard lock(accessMutex);
    return CurrentLocked();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    std::lock_guard lock(accessMutex);
    return CurrentLocked().GetInt(key).value_or(defaultValue);
}

bool PlayerPrefs::SetInt(std::string_view key, int value) {
    std::lock_guard lock(accessMutex);
    return CurrentLocked().SetInt(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    std::lock_guard lock(accessMutex);
    return CurrentLocked().HasInt(key);
}

std::vector<int> SaveStore::Load(std::string_view key, std::vector<int> defaultArray) {
    std::lock_guard lock(accessMutex);
    std::optional<std::vector<std::int32_t>> stored = CurrentLocked().LoadArray(key);
    // Tests the optional, not the size: a stored array that comes back empty is returned empty,
    // not replaced by the default.
    if (!stored) return defaultArray;
    return std::vector<int>(stored->begin(), stored->end());
}

bool SaveStore::Save(std::string_view key, const std::vector<int>& array) {
    std::lock_guard lock(accessMutex);
    return CurrentLocked().SaveArray(key, std::span<const std::int32_t>(array.data(), array.size()));
}

bool SaveStore::HasKey(std::string_view key) {
    std::lock_guard lock(accessMutex);
    return CurrentLocked().HasArray(key);
}

}  // namespace platform
