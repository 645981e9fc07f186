#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stores/progress_store.h"

namespace platform {

struct StoreResult {
    bool ok = true;
    std::string message;  // why not, when !ok
};

// The data directory of the progress store: `explicitDir` when given and not empty, else
// $RAILDUTY_DATA_DIR when set and not empty, else $XDG_DATA_HOME/railduty
// (default ~/.local/share/railduty).
struct DataDir {
    std::filesystem::path dir;
    std::string message;  // empty on success
};
DataDir ResolveDataDir(const std::optional<std::filesystem::path>& explicitDir = std::nullopt);

// The process-wide stores. The app opens them once at start; tests open a temporary directory.
//
// Used before any Open, they open the default data directory (ResolveDataDir()) at the first read
// or write, unless the process has chosen FirstUse::Aborts. When a store cannot be opened (the directory is held by another process, cannot be
// created, or holds a file of a newer format), the error is logged once and the session plays on
// with stores kept in memory only: the game never stops for its progress, and a file it cannot
// use is never touched.
class Stores {
public:
    // What a read or write does when no store is open. The test suite chooses Aborts, so that a test
    // that forgets to open a folder of its own fails loudly instead of using the player's progress.
    enum class FirstUse { OpensDefault, Aborts };
    static void SetFirstUse(FirstUse firstUse);
    static FirstUse GetFirstUse();

    static StoreResult Open(const std::filesystem::path& dir, ProgressStore::Options options = {});
    static StoreResult OpenDefault(ProgressStore::Options options = {});
    // Lets go of the file and its lock. The next use is a first use again.
    static void Close();

    static bool IsOpen();                 // a store, on file or in memory, is in use
    static std::filesystem::path File();  // the file in use; empty when in memory or closed

    // The store in use, opened first if need be. Never null.
    static ProgressStore& Current();
};

// Integers by key. A read of a key that was never written gives the caller's default, which is
// not stored.
class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static bool SetInt(std::string_view key, int value);  // durable once it returns true
    static bool HasKey(std::string_view key);
};

// Arrays of integers by key. A load of a key that was never saved gives the caller's default
// array, which is not stored; a save stores a copy.
class SaveStore {
public:
    static std::vector<int> Load(std::string_view key, std::vector<int> defaultArray);
    static bool Save(std::string_view key, const std::vector<int>& array);  // durable once it returns true
    static bool HasKey(std::string_view key);
};

}  // namespace platform
