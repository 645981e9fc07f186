// Hostile input as a user or a script would hand it to `railduty run`: each case ends in a clear
// message naming the file or value and an exit status from 1 to 123, or in play that goes on.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/railduty_child.h"

namespace {

namespace fs = std::filesystem;
using railduty_child::TempDir;
using ::testing::HasSubstr;

// Runs the program as a child process whose runtime, config and data directories all lie in a
// temporary directory, so no case reads or changes the user's own settings or progress. The two
// display variables carry no value.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.path() / "runtime");
        fs::create_directories(dir_.path() / "config");
        // The "data" folder is not created above, since opening a progress store creates its
        // directory.
        env_ = {{"XDG_RUNTIME_DIR", (dir_.path() / "runtime").string()},
                {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
                {"RAILDUTY_DATA_DIR", (dir_.path() / "data").string()},
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt}};
    }
    railduty_child::Result Railduty(const std::vector<std::string>& args) { return railduty_child::Run(args, env_); }
    // Creates missing parent folders and returns the full path, ready for a command line. The
    // stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before a child can read it.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path file = dir_.path() / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    // Builds a chain of objects, each the only child of the one before: Nested(1) gives
    // {"objects": [{"name": "n", "children": []}]}. The brackets balance at any depth, so a
    // refusal comes from the depth and not from the syntax.
    static std::string Nested(int depth) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text + "]}";
    }

    TempDir dir_{"bad-input"};
    std::map<std::string, std::optional<std::string>> env_;
};

// Runs each file through the program and checks the wording, the exit status and that the file is
// named. The last case is a good scene, which shows that the refusals come from the files and not
// from the way the child is started.
TEST_F(BadInput, ABadSceneFileIsALoadErrorNamingTheFile) {
    const std::string fifo = (dir_.path() / "fifo.json").string();
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so the program has to refuse it by its type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string real = Write("real.json", R"({"objects": [{"name": "a"}]})");
    const fs::path link = dir_.path() / "zero.json";
    // Reading this device never reaches an end. The link has an ordinary .json name, so the name
    // alone does not give it away.
    fs::create_symlink("/dev/zero", link);
    struct Case {
        std::string name, file, says;
    };
    // 1e309 is valid JSON syntax but lies above the largest double, about 1.8e308.
    const Case cases[] = {
        {"number too big", Write("big.json", R"({"objects": [{"name": "a", "position": [1e309, 0, 0]}]})"),
         "malformed JSON"},
        {"children 20,000 deep", Write("deep.json", Nested(20000)), "more than 256 deep"},
        {"a FIFO", fifo, "neither a scene number nor a scene file"},
        {"a link to a device", link.string(), "neither a scene number nor a scene file"},
        {"an asset path out of the content folder",
         Write("escape.json", R"({"objects": [{"name": "a", "instance": {"asset": "../../../etc/passwd"}}]})"),
         "leaves the content folder"},
        {"a scene within the limits", real, "ran 2 frames"},
    };
    for (const Case& c : cases) {
        const auto run = Railduty({"run", c.file, "--frames", "2"});
        EXPECT_THAT(run.output, HasSubstr(c.says)) << c.name;
        if (c.file == real) {
            EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
            continue;
        }
        // The timeout tool and shells use statuses from 124 up for time-outs, commands that cannot
        // run and deaths by signal; a refusal must not look like one of those.
        EXPECT_GE(run.exitCode, 1) << c.name;
        EXPECT_LE(run.exitCode, 123) << c.name;
        EXPECT_THAT(run.output, HasSubstr(fs::path(c.file).filename().string())) << c.name;
    }
}

// Each refusal must state the allowed range and repeat the value, in an output short enough to
// read at a glance.
TEST_F(BadInput, AbsurdCommandLineValuesAreRefusedSayingWhatIsAllowed) {
    const std::string scene = Write("scene.json", R"({"objects": []})");
    struct Case {
        std::string option, value, allowed;
    };
    // nan fails every ordered comparison, so a check that only looks for values too low or too
    // high would let it through. 18446744073709551616 is 2^64, one more than an unsigned 64-bit
    // integer holds.
    const Case cases[] = {
        {"--dt", "nan", "above 0 and at most 1"},     {"--dt", "inf", "above 0 and at most 1"},
        {"--dt", "1e308", "above 0 and at most 1"},   {"--dt", "0", "above 0 and at most 1"},
        {"--dt", "abc", "above 0 and at most 1"},     {"--seed", "-1", "whole number from 0 to"},
        {"--seed", "1e30", "whole number from 0 to"}, {"--seed", "18446744073709551616", "whole number from 0 to"},
        {"--frames", "-3", "whole number from 0 to"}, {"--frames", "99999999999", "whole number from 0 to"},
    };
    for (const Case& c : cases) {
        const auto run = Railduty({"run", scene, c.option, c.value});
        EXPECT_GE(run.exitCode, 1) << c.option << " " << c.value;
        EXPECT_LE(run.exitCode, 123) << c.option << " " << c.value;
        EXPECT_THAT(run.output, HasSubstr(c.allowed)) << c.option << " " << c.value;
        // The value must come back in quotes exactly as typed: 1e308 as "1e308", not reformatted
        // as a number.
        EXPECT_THAT(run.output, HasSubstr("\"" + c.value + "\"")) << c.option << " " << c.value;
        EXPECT_LT(run.output.size(), 400u) << "a short message: " << run.output;
    }
}

// Puts three unusable things where the settings file belongs, under the XDG_CONFIG_HOME set by the
// fixture, and expects each to stop the run.
TEST_F(BadInput, ABadUserSettingsFileIsAnErrorNamingIt) {
    const std::string scene = Write("scene.json", R"({"objects": []})");
    const fs::path settings = dir_.path() / "config" / "railduty" / "settings.json";
    for (const std::string& problem : {std::string("directory"), std::string("1e309"), std::string("deep")}) {
        // Every round starts clean: the directory left by the first one would keep the next from
        // writing a file of that name.
        fs::remove_all(settings);
        fs::create_directories(settings.parent_path());
        // In turn: a directory in place of the file, a number too large for a double, and 5000
        // opening brackets that are never closed.
        if (problem == "directory")
            fs::create_directories(settings);
        else if (problem == "1e309")
            std::ofstream(settings) << R"({"adNetwork": {"fill": 1e309}})";
        else
            std::ofstream(settings) << std::string(5000, '[');
        const auto run = Railduty({"run", scene, "--frames", "1"});
        EXPECT_EQ(run.exitCode, 1) << problem << ": " << run.output;
        // The full path is expected, as the settings file is not named on the command line.
        EXPECT_THAT(run.output, HasSubstr(settings.string())) << problem;
    }
}

// A regular file given as the data directory cannot hold a store, so the run falls back to memory,
// still plays all 3 frames and exits with 0.
TEST_F(BadInput, PlayGoesOnInMemoryWhenTheProgressStoreCannotBeOpened) {
    const std::string scene = Write("scene.json", R"({"objects": []})");
    const std::string notAFolder = Write("a-file", "not a folder");
    const auto run = Railduty({"run", scene, "--frames", "3", "--data-dir", notAFolder});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // This wording comes from the message logged by UseMemoryBecause in stores.cpp, so the two
    // have to change together.
    EXPECT_THAT(run.output, HasSubstr("kept in memory only"));
    EXPECT_THAT(run.output, HasSubstr("ran 3 frames"));
}

}  // namespace
