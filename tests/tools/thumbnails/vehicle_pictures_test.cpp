// The committed pictures of the vehicle pickers are what railduty-thumbnails draws from the vehicle
// templates today. The tool draws with software GL and gives the same bytes run after run here;
// another GL driver may round a few edge pixels differently, so pictures are compared pixel by
// pixel with a small allowance rather than byte for byte.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kChannelSlack = 16;          // a pixel differs when a channel is further off than this
constexpr double kDifferingShare = 0.005;  // pixels allowed to differ, of the picture

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

Picture Load(const fs::path& png) {
    Picture picture;
    int channels = 0;
    picture.pixels.reset(stbi_load(png.c_str(), &picture.width, &picture.height, &channels, 3));
    return picture;
}

std::set<std::string> PngsIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
    return names;
}

TEST(VehiclePictures, AreWhatTheToolDrawsFromTheTemplates) {
    const test_support::TempDir out("thumbnails");
    const test_support::ProgramResult run =
        test_support::RunProgram({RAILDUTY_THUMBNAILS_EXE, "--content", "content", "--out", out.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const fs::path committed = "content/sprites/vehicles";
    const std::set<std::string> drawn = PngsIn(out.path());
    // One picture per vehicle template, and none left over from a removed one.
    std::set<std::string> templates;
    for (const auto& entry : fs::directory_iterator("content/templates/vehicles/custom"))
        if (entry.path().extension() == ".json") templates.insert(entry.path().stem().string() + ".png");
    EXPECT_EQ(drawn, templates);
    EXPECT_EQ(PngsIn(committed), drawn) << "run build/tools/thumbnails/railduty-thumbnails and commit the pictures";

    for (const std::string& name : drawn) {
        const Picture fresh = Load(out.path() / name), kept = Load(committed / name);
        ASSERT_TRUE(fresh.pixels && kept.pixels) << name;
        ASSERT_EQ(fresh.width, kept.width) << name;
        ASSERT_EQ(fresh.height, kept.height) << name;
        const std::size_t count = static_cast<std::size_t>(fresh.width) * fresh.height;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < count; ++i) {
            int worst = 0;
            for (std::size_t c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(fresh.pixels.get()[i * 3 + c] - kept.pixels.get()[i * 3 + c]));
            differing += worst > kChannelSlack ? 1 : 0;
        }
        EXPECT_LE(static_cast<double>(differing) / static_cast<double>(count), kDifferingShare)
            << committed / name << ": " << differing << " of " << count
            << " pixels differ from the template's picture; run build/tools/thumbnails/railduty-thumbnails";
    }
}

}  // namespace
