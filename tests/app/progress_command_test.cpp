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
        args.push_back("--data-dir");
        args.push_back(dir_.string());
        out_.str("");
        err_.str("");
        return RunProgress(args, out_, err_);
    }
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

    test_support::TempDir temp_{"command"};
    fs::path dir_ = temp_.path();
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(ProgressCommand, ShowListsEveryKeyAndMarksDefaultsWithoutCreatingAStore) {
    ASSERT_EQ(Run({"show"}), 0) << err();
    for (const char* key : {"cash", "gems", "gamemode", "zone", "level", "train", "customlocomotive", "customcoach",
                            "customindex", "traindata", "coachdata", "leveldata", "cr", "nr", "SR_routesequence"})
        EXPECT_NE(out().find(std::string("  ") + key + " "), std::string::npos) << key << "\n" << out();
    EXPECT_NE(out().find("[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1] (default)"), std::string::npos) << out();
    EXPECT_FALSE(fs::exists(dir_ / "progress.db"));

    ASSERT_EQ(Run({"set", "gems", "25"}), 0) << err();
    ASSERT_EQ(Run({"show"}), 0) << err();
    EXPECT_NE(out().find("25\n"), std::string::npos) << out();
    EXPECT_EQ(out().find("25 (default)"), std::string::npos);
    EXPECT_NE(out().find("0 (default)"), std::string::npos) << "cash is still the default";
}

TEST_F(ProgressCommand, SetThenGetIntegersAndArrays) {
    struct Case {
        const char* key;
        const char* value;
        const char* printed;
    };
    const Case cases[] = {
        {"gems", "25", "25"},
        {"cash", "-3", "-3"},
        {"zone", "+2", "2"},
        {"traindata", "1,1,0", "[1, 1, 0]"},
        {"coachdata", "[1, 0, 1]", "[1, 0, 1]"},
        {"SR_routesequence", "[]", "[]"},
        {"cr", "-2147483648, 2147483647", "[-2147483648, 2147483647]"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run({"set", c.key, c.value}), 0) << c.key << ": " << err();
        ASSERT_EQ(Run({"get", c.key}), 0) << err();
        EXPECT_EQ(out(), std::string(c.printed) + "\n") << c.key;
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
    };
    for (const auto& c : cases) {
        EXPECT_NE(Run(c.args), 0) << c.args[0] << " " << c.args[1];
        EXPECT_NE(err().find(c.errorPart), std::string::npos) << err();
    }
    EXPECT_FALSE(fs::exists(dir_ / "progress.db")) << "nothing was written";
    EXPECT_NE(RunProgress({}, out_, err_), 0) << "a subcommand is required";
}

TEST_F(ProgressCommand, ResetNeedsYesAndKeepsTheOldStore) {
    ASSERT_EQ(Run({"set", "cash", "5000"}), 0);
    EXPECT_NE(Run({"reset"}), 0);
    EXPECT_NE(err().find("--yes"), std::string::npos);
    ASSERT_EQ(Run({"get", "cash"}), 0);
    EXPECT_EQ(out(), "5000\n");

    ASSERT_EQ(Run({"reset", "--yes"}), 0) << err();
    ASSERT_EQ(Run({"get", "cash"}), 0);
    EXPECT_EQ(out(), "0\n");
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
        kept += entry.path().filename().string().rfind("progress.db.reset-", 0) == 0;
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(Run({"reset", "--yes"}), 0) << "nothing left to reset is fine";
}

TEST_F(ProgressCommand, WithoutDataDirUsesTheGamesDirectory) {
    setenv("RAILDUTY_DATA_DIR", dir_.c_str(), 1);
    std::ostringstream out, err;
    EXPECT_EQ(RunProgress({"set", "gems", "7"}, out, err), 0) << err.str();
    unsetenv("RAILDUTY_DATA_DIR");
    ASSERT_EQ(Run({"get", "gems"}), 0);
    EXPECT_EQ(this->out(), "7\n");
}

}  // namespace
