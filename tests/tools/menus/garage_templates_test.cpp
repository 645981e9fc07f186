// The committed garage screen and vehicle pickers are what their generator makes of the vehicle
// lists today: a vehicle added or renamed without running it would leave the garage's models, the
// pickers' items and custom mode's lists in different orders.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GarageTemplates, AreWhatTheirGeneratorWrites) {
    const test_support::TempDir out("garage-templates");
    const test_support::ProgramResult run =
        test_support::RunProgram({"python3", "tools/menus/garage_templates.py", "--out", out.path().string()});
    if (!run.started)
        GTEST_SKIP() << "python3 is missing: the garage templates cannot be compared with their generator";
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(out.path())) written.insert(entry.path().filename().string());
    EXPECT_EQ(written, (std::set<std::string>{"garage_panel.json", "vehicle_pickers.json"}));
    for (const std::string& name : written)
        EXPECT_TRUE(ReadText(out.path() / name) == ReadText(fs::path("content/templates/menus") / name))
            << "content/templates/menus/" << name << " is out of date: run tools/menus/garage_templates.py";
}

}  // namespace
