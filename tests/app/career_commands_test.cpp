// The career commands of the command line on a fixture zone: scene 3 of a content folder made of
// the shipped templates and data plus tests/fixtures/verify. Its level 0 can be won (boards of 50
// and 20 before a 100 m goal); on its level 1 the end of the line comes before the goal.
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <nlohmann/json.hpp>

#include "tests/app/railduty_child.h"

namespace {

namespace fs = std::filesystem;
using railduty_child::TempDir;
using ::testing::HasSubstr;

class CareerCommands : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path repository = fs::current_path();
        const fs::path content = dir_.path() / "content";
        fs::create_directories(content / "scenes");
        for (const char* shared : {"templates", "data", "settings.json"})
            fs::create_directory_symlink(repository / "content" / shared, content / shared);
        fs::create_directory_symlink(repository / "tests" / "fixtures" / "verify", content / "fixture");
        std::ofstream(content / "scenes" / "index.json") << R"({"scenes": {"3": "fixture/career_scene.json"}})";
        fs::create_directories(dir_.path() / "runtime");
        env_ = {{"RAILDUTY_CONTENT_DIR", content.string()},
                {"XDG_RUNTIME_DIR", (dir_.path() / "runtime").string()},
                {"DISPLAY", std::nullopt},
                {"WAYLAND_DISPLAY", std::nullopt}};
    }

    railduty_child::Result Railduty(const std::vector<std::string>& args) { return railduty_child::Run(args, env_); }
    fs::path File(const std::string& name) const { return dir_.path() / name; }

    TempDir dir_{"career-commands"};
    std::map<std::string, std::optional<std::string>> env_;
};

TEST_F(CareerCommands, VerifyDrivesEveryLevelWithBothTrainsAndReportsTheLostOnes) {
    const std::string report = File("report.json").string();
    const auto run = Railduty({"verify", "career", "--zone", "southern", "--report", report, "--jobs", "2"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("southern level 0, train 0: won in "));
    EXPECT_THAT(run.output, HasSubstr("southern level 0, train 1: won in "));
    EXPECT_THAT(run.output, HasSubstr("southern level 1, train 0: NOT WON: the fail panel opened"));
    EXPECT_THAT(run.output, HasSubstr("career: 2 of 4 runs won"));
    // Lines in level order, whatever order the runs finished in.
    EXPECT_LT(run.output.find("level 0, train 1"), run.output.find("level 1, train 0"));

    const nlohmann::json figures = nlohmann::json::parse(std::ifstream(report));
    ASSERT_EQ(figures["runs"].size(), 4u);
    EXPECT_EQ(figures["won"], 2);
    for (int train = 0; train < 2; ++train) {
        const nlohmann::json& won = figures["runs"][train];
        SCOPED_TRACE("train " + std::to_string(train));
        EXPECT_TRUE(won["won"].get<bool>());
        // The controller's own pick, not a stand-in: each profile was driven once.
        EXPECT_EQ(won["profile"], train == 0 ? "Short Train" : "Long Train");
        // From 0.6 of the 300 m first piece (180 m) to the middle of the goal (800 m).
        EXPECT_NEAR(won["metres"].get<double>(), 620.0, 5.0);
        EXPECT_GT(won["intoGoalMetres"].get<double>(), 0.0);
        EXPECT_LT(won["intoGoalMetres"].get<double>(), 100.0);
        EXPECT_LT(won["stopSpeedKph"].get<double>(), 5.0);
        EXPECT_LE(won["topSpeedKph"].get<double>(), 90.0) << "the locomotive's top speed";
        EXPECT_LE(won["mostOverLimit"].get<double>(), 0.5) << "the readout kept to the 50 and 20 boards";
        EXPECT_TRUE(won["errors"].empty());
        EXPECT_GT(won["seconds"].get<double>(), 20.0);
    }
    const nlohmann::json& lost = figures["runs"][2];
    EXPECT_FALSE(lost["won"].get<bool>());
    EXPECT_THAT(lost["reason"].get<std::string>(), HasSubstr("fail panel"));
    EXPECT_LT(lost["intoGoalMetres"].get<double>(), 0.0) << "it never reached the goal";
}

TEST_F(CareerCommands, VerifyOfOneWinnableLevelSucceeds) {
    const auto run = Railduty({"verify", "career", "--zone", "0", "--level", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("career: 2 of 2 runs won"));
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("level 1")));

    // The same level with too little game time to reach the goal (it takes about 50 s).
    const auto hurried = Railduty({"verify", "career", "--zone", "0", "--level", "0", "--time-limit", "20"});
    EXPECT_EQ(hurried.exitCode, 1);
    EXPECT_THAT(hurried.output, HasSubstr("train 0: NOT WON: not won within 20 s of game time: "));
    EXPECT_THAT(hurried.output, HasSubstr("m before the goal"));
    EXPECT_THAT(hurried.output, HasSubstr("career: 0 of 2 runs won"));
}

TEST_F(CareerCommands, VerifyRefusesWhatItCannotPlan) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"verify", "career", "--zone", "western"}, "not a zone: western"},
        {{"verify", "career", "--zone", "southern", "--level", "5"}, "levels 0 to 1, not 5"},
        // The fixture has no central scene 4.
        {{"verify", "career"}, "no scene 4"},
    };
    for (const Case& c : cases) {
        const auto run = Railduty(c.args);
        EXPECT_NE(run.exitCode, 0) << c.says;
        EXPECT_THAT(run.output, HasSubstr(c.says));
        EXPECT_THAT(run.output, ::testing::Not(HasSubstr("runs won")));
    }
}

TEST_F(CareerCommands, MapDrawsTheLevelFromAbove) {
    const std::string png = File("level0.png").string();
    const auto run = Railduty({"map", "3", "--level", "0", "--out", png, "--size", "600"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::max(width, height), 600);
    EXPECT_GE(width * 2, height) << "a straight level still leaves room beside the track";
    // Rows of the goal's edge colour and of the start marker: the track runs up the page, the goal
    // 800 m along it and the start at 180 m, so the goal is drawn above the start.
    auto rowsOf = [&](int r, int g, int b) {
        long sum = 0, count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
                if (p[0] == r && p[1] == g && p[2] == b) sum += y, ++count;
            }
        return std::pair<long, long>{count, count ? sum / count : -1};
    };
    const auto [goalPixels, goalRow] = rowsOf(27, 110, 44);
    const auto [startPixels, startRow] = rowsOf(25, 90, 200);
    const auto [boardPixels, boardRow] = rowsOf(239, 108, 0);
    stbi_image_free(pixels);
    EXPECT_GT(goalPixels, 50);
    EXPECT_GT(startPixels, 20);
    EXPECT_GT(boardPixels, 20);
    EXPECT_LT(goalRow, boardRow);
    EXPECT_LT(boardRow, startRow);

    const auto missing = Railduty({"map", "9", "--out", File("none.png").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.output, HasSubstr("the scene table has no scene 9 (it has 3)"));
    EXPECT_FALSE(fs::exists(File("none.png")));
}

TEST_F(CareerCommands, RunTakesAScenesBuildNumber) {
    const std::string data = File("data").string();
    ASSERT_EQ(Railduty({"progress", "set", "zone", "2", "--data-dir", data}).exitCode, 0);
    const auto three = Railduty({"run", "3", "--frames", "30", "--data-dir", data});
    EXPECT_EQ(three.exitCode, 0) << three.output;
    EXPECT_THAT(three.output, ::testing::Not(HasSubstr("error")));
    // The southern scene plays the southern zone, whatever zone was stored before.
    EXPECT_EQ(Railduty({"progress", "get", "zone", "--data-dir", data}).output, "0\n");

    const auto nine = Railduty({"run", "9", "--data-dir", data});
    EXPECT_EQ(nine.exitCode, 1);
    EXPECT_THAT(nine.output, HasSubstr("the scene table has no scene 9"));

    const auto neither = Railduty({"run", "no-such-scene.json", "--data-dir", data});
    EXPECT_NE(neither.exitCode, 0);
    EXPECT_THAT(neither.output, HasSubstr("neither a scene number nor a scene file"));
}

TEST_F(CareerCommands, TheGameOpensTheSouthernSceneUntilTheHomeMenuExists) {
#if !RAILDUTY_HAS_DESKTOP
    GTEST_SKIP() << "built without the desktop front end";
#endif
    const std::string data = File("data").string();
    ASSERT_EQ(Railduty({"progress", "set", "zone", "2", "--data-dir", data}).exitCode, 0);
    env_["SDL_VIDEODRIVER"] = "offscreen";
    env_["SDL_AUDIODRIVER"] = "dummy";
    const auto game = Railduty({"--frames", "2", "--screenshot", File("start.png").string(), "--data-dir", data});
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_TRUE(fs::exists(File("start.png")));
    // Scene 3 was opened by its number: the southern zone is the one stored now.
    EXPECT_EQ(Railduty({"progress", "get", "zone", "--data-dir", data}).output, "0\n");
}

}  // namespace
