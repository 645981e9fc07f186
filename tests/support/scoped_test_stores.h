#pragma once
#include <filesystem>

#include "platform/stores/stores.h"
#include "tests/support/temp_dir.h"

namespace test_support {

// Opens the process-wide stores in a new temporary directory and, on destruction, closes them and
// removes the directory.
class ScopedTestStores {
public:
    ScopedTestStores() : result_(platform::Stores::Open(dir_.path())) {}
    ~ScopedTestStores() { platform::Stores::Close(); }
    ScopedTestStores(const ScopedTestStores&) = delete;
    ScopedTestStores& operator=(const ScopedTestStores&) = delete;

    const std::filesystem::path& dir() const { return dir_.path(); }
    const platform::StoreResult& result() const { return result_; }
    // Closes and opens the same directory again, as a restart of the game would.
    platform::StoreResult Reopen() {
        platform::Stores::Close();
        return result_ = platform::Stores::Open(dir_.path());
    }

private:
    TempDir dir_{"stores"};
    platform::StoreResult result_;
};

}  // namespace test_support
