/*
 * Checks the calls the game itself makes, PlayerPrefs for integers and SaveStore for arrays, and
 * how the data directory is chosen. Neither takes a store as an argument: both work on the one
 * session that Stores has open for the process. Each test therefore opens a directory of its own
 * and closes it again, or the next test would inherit its values. Without an open session, the
 * FirstUse setting decides whether a call opens the default directory or stops the process.
 */
#include "platform/stores/stores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "engine/core/log.h"
#include "tests/support/scoped_test_stores.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::TempDir;

using namespace std::chrono_literals;
using platform::PlayerPrefs;
using platform::SaveStore;
using platform::Stores;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, because the pointer from getenv may not survive
        // the setenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        // Null removes the variable, while "" sets it to an empty value; the directory table tests
        // both.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // No old value means that the variable did not exist, so it is removed again rather than
        // left empty.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirectory, ExplicitThenVariableThenXdgThenHome) {
    struct Case {
        const char* explicitDir;
        const char* dataDirVariable;
        const char* xdgDataHome;
        const char* expected;
    };
    // The option and RAILDUTY_DATA_DIR name the directory itself, while the other two sources get
    // a subdirectory added: "/xdg" becomes "/xdg/railduty".
    const Case cases[] = {
        {"/given", "/from-env", "/xdg", "/given"},
        {nullptr, "/from-env", "/xdg", "/from-env"},
        {"", "/from-env", "/xdg", "/from-env"},  // an empty option is no option
        {nullptr, "", "/xdg", "/xdg/railduty"},  // nor is an empty variable
        {nullptr, nullptr, "/xdg", "/xdg/railduty"},
        {nullptr, nullptr, nullptr, "/home/player/.local/share/railduty"},
        {nullptr, nullptr, "relative/xdg", "/home/player/.local/share/railduty"},  // must be absolute
    };
    // Fixed for all rows, so that the fallback does not depend on the account running the tests.
    ScopedEnv home("HOME", "/home/player");
    for (const auto& c : cases) {
        ScopedEnv dataDir("RAILDUTY_DATA_DIR", c.dataDirVariable);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        // Null becomes "no option", but "" becomes an option holding an empty path, which the
        // third row needs.
        const auto explicitDir = c.explicitDir ? std::optional<std::filesystem::path>(c.explicitDir) : std::nullopt;
        const platform::DataDir resolved = platform::ResolveDataDir(explicitDir);
        EXPECT_TRUE(resolved.message.empty()) << resolved.message;
        EXPECT_EQ(resolved.dir, c.expected)
            << (c.explicitDir ? c.explicitDir : "-") << " " << (c.dataDirVariable ? c.dataDirVariable : "-") << " "
            << (c.xdgDataHome ? c.xdgDataHome : "-");
    }
}

TEST(Stores, ReadsGiveTheCallersDefaultAndStoreNothing) {
    test_support::ScopedTestStores stores;
    ASSERT_TRUE(stores.result().ok) << stores.result().message;

    EXPECT_EQ(PlayerPrefs::GetInt("gems", 10), 10);
    // Had the first read stored its default, this one would give 10.
    EXPECT_EQ(PlayerPrefs::GetInt("gems", 5), 5) << "each read brings its own default";
    EXPECT_FALSE(PlayerPrefs::HasKey("gems"));
    EXPECT_EQ(SaveStore::Load("traindata", {1, 0, 0}), (std::vector<int>{1, 0, 0}));
    EXPECT_FALSE(SaveStore::HasKey("traindata"));

    ASSERT_TRUE(PlayerPrefs::SetInt("gems", 0));
    EXPECT_EQ(PlayerPrefs::GetInt("gems", 10), 0) << "a stored 0 is not the default";
    EXPECT_TRUE(PlayerPrefs::HasKey("gems"));
}

TEST(Stores, SaveStoresACopyThatOutlivesTheSession) {
    test_support::ScopedTestStores stores;
    std::vector<int> array{1, 0, 0};
    ASSERT_TRUE(SaveStore::Save("cr", array));
    array[1] = 1;  // the caller's array is its own after the save
    EXPECT_EQ(SaveStore::Load("cr", {}), (std::vector<int>{1, 0, 0}));
    ASSERT_TRUE(PlayerPrefs::SetInt("cash", 1000));

    ASSERT_TRUE(stores.Reopen().ok);
    EXPECT_EQ(SaveStore::Load("cr", {}), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(PlayerPrefs::GetInt("cash", 0), 1000);
}

// The game's choice; test processes start with FirstUse::Aborts.
TEST(Stores, FirstUseWithoutOpenOpensTheDefaultDirectory) {
    // Restore puts back Aborts whatever was set before, so the test first makes sure that this was
    // the setting.
    ASSERT_EQ(Stores::GetFirstUse(), Stores::FirstUse::Aborts);
    Stores::SetFirstUse(Stores::FirstUse::OpensDefault);
    // A destructor does the restoring, so it happens even when an ASSERT below leaves the test
    // early.
    struct Restore {
        ~Restore() { Stores::SetFirstUse(Stores::FirstUse::Aborts); }
    } restore;
    TempDir dir;
    ScopedEnv dataDir("RAILDUTY_DATA_DIR", dir.path().c_str());
    Stores::Close();
    ASSERT_TRUE(PlayerPrefs::SetInt("zone", 2));
    EXPECT_EQ(Stores::File(), dir.path() / "progress.db");
    // Closing forces the next read to open the file again; 2 instead of the default 0 shows that
    // the value was on disk.
    Stores::Close();
    EXPECT_EQ(PlayerPrefs::GetInt("zone", 0), 2);
    // Closed while the directory still exists, since `dir` removes it at the end of the test.
    Stores::Close();
}

// A test that forgets to open a folder of its own must not quietly use one: every kind of access
// stops the process, with the reason on stderr even while a log recorder is installed.
TEST(StoresDeathTest, UseBeforeOpenAbortsWhenTheProcessForbidsTheDefault) {
    // In this style the child process runs the test binary afresh up to the dying statement
    // instead of only forking, which suits a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::function<void()> uses[] = {
        [] { PlayerPrefs::GetInt("cash", 0); }, [] { PlayerPrefs::SetInt("cash", 1); },
        [] { PlayerPrefs::HasKey("cash"); },    [] { SaveStore::Load("cr", {}); },
        [] { SaveStore::Save("cr", {1}); },     [] { SaveStore::HasKey("cr"); },
    };
    for (const auto& use : uses) {
        // Each use must meet a closed session, or it would simply work and the child would not
        // die.
        Stores::Close();
        EXPECT_DEATH(
            {
                engine::LogRecorder log;
                use();
            },
            "used before Stores::Open");
    }
    {
        test_support::ScopedTestStores stores;
        EXPECT_EQ(PlayerPrefs::GetInt("cash", 3), 3) << "an opened store is used as ever";
    }
    EXPECT_DEATH(PlayerPrefs::GetInt("cash", 0), "used before Stores::Open") << "closing forbids again";
}

TEST(Stores, UnopenableDirectoryMeansAMemorySessionAndAnUntouchedFile) {
    TempDir dir;
    // Opened past Stores, so the session below finds the directory held by somebody else.
    auto holder = platform::ProgressStore::Open(dir.path()).store;  // another game is running
    ASSERT_TRUE(holder);

    engine::LogRecorder log;
    const platform::StoreResult result = Stores::Open(dir.path(), {.lockWait = 50ms});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("in use"), std::string::npos) << result.message;
    ASSERT_EQ(log.Errors().size(), 1u);

    // Play goes on: this session's values are kept, in memory only.
    EXPECT_TRUE(PlayerPrefs::SetInt("cash", 5));
    EXPECT_EQ(PlayerPrefs::GetInt("cash", 0), 5);
    // An empty path is how a session without a file shows itself.
    EXPECT_TRUE(Stores::File().empty());
    EXPECT_EQ(log.Errors().size(), 1u) << "reported once, not at every use";
    Stores::Close();

    // The 5 stayed in the memory session and never reached the holder's file.
    EXPECT_FALSE(holder->GetInt("cash"));
}

}  // namespace
