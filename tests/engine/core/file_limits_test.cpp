// The readers and the writer of whole files, on what a hostile or broken system hands them.
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/bounded_file.h"
#include "engine/core/file_write.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// The limit is 1000 bytes throughout. Each case ends either with text and ok(), or with a problem
// and empty text, so a refused file never hands over part of its content.
TEST(ReadRegularFile, RefusesWhatIsNotASmallRegularFileWithoutReadingIt) {
    test_support::TempDir dir("bounded-read");
    std::ofstream(dir / "ok.json") << "{\"a\": 1}";
    std::ofstream(dir / "big.json") << std::string(2000, ' ');
    fs::create_directory(dir / "folder.json");
    // No one writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    // The device behind this link never reaches an end of file, so reading until the end would not
    // stop.
    fs::create_symlink("/dev/zero", dir / "zero.json");
    struct Case {
        std::string name;
        bool missing;
        std::string problem;  // empty: read
    };
    const Case cases[] = {
        {"ok.json", false, ""},
        {"none.json", true, "cannot open"},
        {"big.json", false, "2000 bytes, more than the limit of 1000"},
        {"folder.json", false, "is a directory"},
        {"fifo.json", false, "not a regular file"},  // opened without blocking, refused at once
        {"zero.json", false, "not a regular file"},
    };
    for (const Case& c : cases) {
        const engine::BoundedRead read = engine::ReadRegularFile(dir / c.name, 1000);
        // Only none.json counts as missing; a file that is there but refused is reported
        // differently, so callers can tell the two apart.
        EXPECT_EQ(read.missing, c.missing) << c.name;
        if (c.problem.empty()) {
            EXPECT_TRUE(read.ok()) << c.name << ": " << read.problem;
            EXPECT_EQ(read.text, "{\"a\": 1}");
        } else {
            EXPECT_THAT(read.problem, HasSubstr(c.problem)) << c.name;
            EXPECT_TRUE(read.text.empty()) << c.name;
        }
    }
}

// With a limit of 3, three brackets open at once pass and a fourth fails. Both kinds count
// together: {"a": [{"b": [1]}]} opens {, [, { and [, which makes 4.
TEST(CheckJsonNesting, CountsBracketsOutsideStringsOnly) {
    struct Case {
        std::string text;
        bool tooDeep;
    };
    const Case cases[] = {
        {"[[[]]]", false},
        {"[[[[]]]]", true},
        {R"([["[[[[[[", "\"[[[["]])", false},  // brackets and escaped quotes inside strings
        {"{\"a\": {\"b\": {\"c\": 1}}}", false},
        {"{\"a\": [{\"b\": [1]}]}", true},
        {"]]]][[[", false},  // stray closers do not lend depth to what follows
        {std::string(100000, '['), true},
    };
    // A non-empty result is the complaint, so it stands for too deep. The label is cut to 40
    // characters because one case is 100000 long.
    for (const Case& c : cases)
        EXPECT_EQ(!engine::CheckJsonNesting(c.text, 3).empty(), c.tooDeep) << c.text.substr(0, 40);
}

TEST(WriteWholeFile, ReportsAFullDiskAndLeavesNoCutOffFile) {
    test_support::TempDir dir("whole-write");
    const std::string ok = (dir / "ok.png").string();
    // An empty string means success.
    EXPECT_EQ(engine::WriteWholeFile(ok, "bytes"), "");
    EXPECT_EQ(fs::file_size(ok), 5u);

    // /dev/full takes the open and fails the write with "no space left on device".
    const std::string full = engine::WriteWholeFile("/dev/full", std::string(100000, 'x'));
    EXPECT_THAT(full, HasSubstr("cannot write /dev/full"));
    EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";

    // The parent folders do not exist, and the writer reports that instead of creating them.
    const std::string missing = engine::WriteWholeFile((dir / "no" / "such" / "x.png").string(), "bytes");
    EXPECT_THAT(missing, HasSubstr("x.png"));
}

}  // namespace
