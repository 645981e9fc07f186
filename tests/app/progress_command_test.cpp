/*
 * Runs the `progress` command inside the test process through RunProgress and checks its exit code
 * and the text it writes to two string streams. Commands run through the fixture's Run in one test
 * share a data directory, so a value stored by one is read back by the next. Each test gets a
 * fresh fixture, and with it an empty temporary folder, which is why a missing progress.db proves
 * that nothing was written. Run empties both streams first, so out() and err() hold the text of
 * the last command only.
 */
#include "app/progress_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ProgressCommand : public ::testing::Test {
protected:
    // Runs `railduty progress ARGS --data-dir DIR`.
    int Run(std::vector<std::string> args) {
        // `args` is a copy, so the added option never reaches the case tables that call this.
        args.push_back("--data-dir");
        args.push_back(dir_.string());
        out_.str("");
        err_.str("");
        return RunProgress(args, out_, err_);
    }
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

    // Must stay above dir_: members are initialised in declaration order, and dir_ takes its path
    // from this one.
    test_support::TempDir temp_{"command"};
    fs::path dir_ = temp_.path();
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(ProgressCommand, ShowListsEveryKeyAndMarksDefaultsWithoutCreatingAStore) {
    ASSERT_EQ(Run({"show"}), 0) << err();
    // The spaces around the key make the match a whole name: "level" is not found in the line of
    // "leveldata".
    for (const char* key : {"cash", "gems", "gamemode", "zone", "level", "train", "customlocomotive", "customcoach",
                            "customindex", "traindata", "coachdata", "leveldata", "cr", "nr", "SR_routesequence"})
        EXPECT_NE(out().find(std::string("  ") + key + " "), std::string::npos) << key << "\n" << out();
    EXPECT_NE(out().find("[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1] (default)"), std::string::npos) << out();
    // Showing defaults must work from an empty folder and leave it empty.
    EXPECT_FALSE(fs::exists(dir_ / "progress.db"));

    ASSERT_EQ(Run({"set", "gems", "25"}), 0) << err();
    ASSERT_EQ(Run({"show"}), 0) << err();
    // The line break right after the value shows that no "(default)" mark follows it.
    EXPECT_NE(out().find("25\n"), std::string::npos) << out();
    EXPECT_EQ(out().find("25 (default)"), std::string::npos);
    EXPECT_NE(out().find("0 (default)"), std::string::npos) << "cash is still the default";
}

TEST_F(ProgressCommand, SetThenGetIntegersAndArrays) {
    struct Case {
        std::vector<std::string> args;
        const char* printed;
    };
    const Case cases[] = {
        {{"set", "gems", "25"}, "25"},
        {{"set", "zone", "+2"}, "2"},
        {{"set", "traindata", "1,1,0,0,0,0,0,0,1"}, "[1, 1, 0, 0, 0, 0, 0, 0, 1]"},
        {{"set", "SR_routesequence", "[3, 0]"}, "[3, 0]"},
        // What the game never writes goes in with --force, for testers.
        {{"set", "cash", "-3", "--force"}, "-3"},
        {{"set", "SR_routesequence", "[]", "--force"}, "[]"},
        {{"set", "cr", "-2147483648, 2147483647", "--force"}, "[-2147483648, 2147483647]"},
    };
    // Set and get are separate commands, so the value must survive in the store between them.
    // Printing normalises the input: "+2" comes back as "2", and "1,1,0" style lists gain brackets
    // and spaces.
    for (const auto& c : cases) {
        ASSERT_EQ(Run(c.args), 0) << c.args[1] << ": " << err();
        ASSERT_EQ(Run({"get", c.args[1]}), 0) << err();
        EXPECT_EQ(out(), std::string(c.printed) + "\n") << c.args[1];
    }
    ASSERT_EQ(Run({"get", "level"}), 0);
    EXPECT_EQ(out(), "0\n") << "never written: its default";
}

TEST_F(ProgressCommand, BadKeysAndValuesAreErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* errorPart;
    };
    const Case cases[] = {
        {{"get", "diamonds"}, "unknown key \"diamonds\""},
        {{"set", "diamonds", "1"}, "unknown key \"diamonds\""},
        {{"get", "Gems"}, "unknown key \"Gems\""},
        {{"set", "gems", "lots"}, "not a 32-bit integer"},
        {{"set", "gems", "2147483648"}, "not a 32-bit integer"},
        {{"set", "gems", "1.5"}, "not a 32-bit integer"},
        {{"set", "gems", ""}, "not a 32-bit integer"},
        {{"set", "traindata", "1,,0"}, "not a list of 32-bit integers"},
        {{"set", "traindata", "1;0"}, "not a list of 32-bit integers"},
        // Values the game can never write, with what it allows.
        {{"set", "cash", "-5"}, "\"cash\" is 0 or more in the game (--force stores it anyway"},
        {{"set", "gamemode", "3"}, "\"gamemode\" is from 0 to 2"},
        {{"set", "customcoach", "12"}, "\"customcoach\" is from 0 to 11"},
        {{"set", "traindata", "[]"}, "\"traindata\" is a list of 9 flags, each 0 (locked) or 1 (open)"},
        {{"set", "leveldata", "1,0,0"}, "a list of 18 flags"},
        {{"set", "coachdata", "1,0,0,0,0,0,0,0,0,0,0,2"}, "a list of 12 flags"},
        {{"set", "SR_routesequence", "[]"}, "one or more trip numbers"},
        {{"set", "SR_routesequence", "2,-1"}, "one or more trip numbers"},
    };
    // The integer cases probe the edge of the type: 2147483648 is one more than a 32-bit integer
    // can hold. No case passes --force, so the game's own limits apply to the rest.
    for (const auto& c : cases) {
        EXPECT_NE(Run(c.args), 0) << c.args[0] << " " << c.args[1];
        EXPECT_NE(err().find(c.errorPart), std::string::npos) << err();
    }
    EXPECT_FALSE(fs::exists(dir_ / "progress.db")) << "nothing was written";
    // Called directly because Run would add --data-dir, and the argument list would not be empty.
    EXPECT_NE(RunProgress({}, out_, err_), 0) << "a subcommand is required";
}

TEST_F(ProgressCommand, ResetNeedsYesAndKeepsTheOldStore) {
    ASSERT_EQ(Run({"set", "cash", "5000"}), 0);
    EXPECT_NE(Run({"reset"}), 0);
    EXPECT_NE(err().find("--yes"), std::string::npos);
    // The refused reset must have left the stored cash untouched.
    ASSERT_EQ(Run({"get", "cash"}), 0);
    EXPECT_EQ(out(), "5000\n");

    ASSERT_EQ(Run({"reset", "--yes"}), 0) << err();
    ASSERT_EQ(Run({"get", "cash"}), 0);
    EXPECT_EQ(out(), "0\n");
    int kept = 0;
    // Counts files whose name starts with the prefix; rfind with position 0 tries only the start.
    // The old store is kept under such a name.
    for (const auto& entry : fs::directory_iterator(dir_))
        kept += entry.path().filename().string().rfind("progress.db.reset-", 0) == 0;
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(Run({"reset", "--yes"}), 0) << "nothing left to reset is fine";
}

TEST_F(ProgressCommand, WithoutDataDirUsesTheGamesDirectory) {
    // Written through the environment variable, then read through --data-dir after the variable is
    // gone, so both ways must lead to the same store.
    setenv("RAILDUTY_DATA_DIR", dir_.c_str(), 1);
    std::ostringstream out, err;
    EXPECT_EQ(RunProgress({"set", "gems", "7"}, out, err), 0) << err.str();
    unsetenv("RAILDUTY_DATA_DIR");
    ASSERT_EQ(Run({"get", "gems"}), 0);
    // The local stream `out` hides the fixture's method, hence `this->`.
    EXPECT_EQ(this->out(), "7\n");
}

}  // namespace
