#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/stores/stores.h"

namespace platform {

// For tests: opens the process-wide stores in a new temporary directory and, on destruction,
// closes them and removes the directory. Keeps tests away from the user's real progress.
class ScopedTestStores {
public:
    ScopedTestStores() {
        std::string pattern = (std::filesystem::temp_directory_path() / "railduty-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        result_ = Stores::Open(dir_);
    }
    ~ScopedTestStores() {
        Stores::Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScopedTestStores(const ScopedTestStores&) = delete;
    ScopedTestStores& operator=(const ScopedTestStores&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    const StoreResult& result() const { return result_; }
    // Closes and opens the same directory again, as a restart of the game would.
    StoreResult Reopen() {
        Stores::Close();
        return result_ = Stores::Open(dir_);
    }

private:
    std::filesystem::path dir_;
    StoreResult result_;
};

}  // namespace platform
