// The main of every test program. Before any test runs, the process gets a home, data, settings
// and cache folder of its own, so that nothing a test does (or a library it calls) can reach the
// player's progress or settings, and two test runs on one machine never share a file.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/stores/stores.h"
#include "tests/support/temp_dir.h"

namespace {

void SetFolder(const char* variable, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    ::setenv(variable, dir.c_str(), 1);
}

// A death test's child runs this main again; it inherits the folders of the test that started it
// and must not make folders of its own, which its death would leave behind.
bool IsDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test")) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool deathTestChild = IsDeathTestChild(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    platform::Stores::SetFirstUse(platform::Stores::FirstUse::Aborts);
    if (deathTestChild) return RUN_ALL_TESTS();

    const test_support::TempDir root("process");
    SetFolder("HOME", root / "home");
    SetFolder("XDG_DATA_HOME", root / "data");
    SetFolder("XDG_CONFIG_HOME", root / "config");
    SetFolder("XDG_CACHE_HOME", root / "cache");
    // Overrides of our own would point the stores elsewhere again.
    ::unsetenv("RAILDUTY_DATA_DIR");
    // A developer's session keeps its runtime folder (a visible window may need it); a machine
    // without one gets a private folder, which is what the variable must name.
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime == nullptr || ::stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode))
        ::setenv("XDG_RUNTIME_DIR", root.path().c_str(), 1);
    return RUN_ALL_TESTS();
}
