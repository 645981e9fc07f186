// `railduty` as a person or a script runs it: a child process with its own environment.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "tests/app/front_end_support.h"

// Starts the game executable as a child process and judges it by its exit status, its printed text
// and the PNG it leaves behind. Each test makes its own TempDir, builds an environment with
// Headless and passes both to RunRailduty, which blocks until the child has ended. The child
// inherits the working directory, so the relative fixture paths resolve only when the tests run
// from the folder that holds tests/fixtures.
extern char** environ;

namespace desktop {
namespace {

using namespace desktop::testing;

struct ChildResult {
    // Stays -1 when the child could not be started or was ended by a signal; a real exit status is
    // 0 to 255, so the two cannot be confused.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the game with `args`; `env` sets (or, with no value, removes) variables of this process's
// environment for the child.
ChildResult RunRailduty(const std::vector<std::string>& args,
                        const std::map<std::string, std::optional<std::string>>& env) {
    // Inherited entries named in env are left out here and added back below only if they have a
    // value. With DISPLAY mapped to nullopt, "DISPLAY=:0" is cut at the '=' to "DISPLAY", found in
    // env and dropped; a replaced variable therefore appears once, not twice.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (!env.contains(name)) environment.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (value) environment.push_back(name + "=" + *value);

    // posix_spawn does not search PATH, so RAILDUTY_EXE has to be a path that resolves from the
    // working directory.
    std::vector<std::string> argv = {RAILDUTY_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    // The result points into the strings' own buffers, so neither vector may change between this
    // call and the spawn. The closing nullptr is how the child finds the end of each array.
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (auto& s : strings) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(environment);

    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in the order they are added: the write end must be copied
    // onto stdout and stderr before the original descriptor is closed.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end before reading; while it stays open, read never
    // reports end of file and the loop below would hang.
    close(pipeFds[1]);
    ChildResult result;
    if (spawned != 0) {
        close(pipeFds[0]);
        // Records the failure without throwing or ending the test, so the caller goes on with
        // exitCode -1 and empty output.
        ADD_FAILURE() << "cannot start " << argv[0];
        return result;
    }
    char buffer[4096];
    // The pipe is drained before waitpid. A child that prints more than the pipe holds blocks
    // until someone reads, so waiting first could leave both processes stuck.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A machine with neither a display nor a sound card: nothing tells the game where to draw.
std::map<std::string, std::optional<std::string>> Headless(const TempDir& runtimeDir) {
    // The SDL driver variables are removed as well, so a value set in the developer's shell or by
    // UseHeadlessDrivers does not reach the child.
    return {{"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"SDL_VIDEODRIVER", std::nullopt},
            {"SDL_AUDIODRIVER", std::nullopt},
            {"XDG_RUNTIME_DIR", runtimeDir.path().string()}};
}

TEST(RaildutyCommand, ScreenshotWorksWithNoDisplayAtAll) {
    TempDir dir("cli-shot");
    const std::string png = (dir.path() / "out.png").string();
    const ChildResult run = RunRailduty({"--scene", "tests/fixtures/app/cli_scene.json", "--frames", "5",
                                         "--screenshot", png, "--data-dir", (dir.path() / "data").string()},
                                        Headless(dir));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << "not a PNG: " << png;
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // The box straight ahead of the camera fills the middle of the picture.
    const unsigned char* centre = pixels + (static_cast<std::size_t>(height / 2) * width + width / 2) * 3;
    // stbi_load was asked for 3 channels, so the middle pixel starts at byte (360 * 1280 + 640) *
    // 3 = 1384320. IsLocoRed compares ratios, which lets shaded red through: (120, 30, 20) passes
    // as 120 > 70, 120 > 60 and 120 > 40.
    EXPECT_TRUE(IsLocoRed({centre[0], centre[1], centre[2]}))
        << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
    stbi_image_free(pixels);
}

// The game's own track pieces, drawn: the rail kit's spline in front of the camera.
TEST(RaildutyCommand, ScreenshotOfTheTrackSceneShowsRailsAndSleepers) {
    TempDir dir("cli-track");
    const std::string png = (dir.path() / "track.png").string();
    const ChildResult run = RunRailduty({"--scene", "tests/fixtures/app/track_scene.json", "--frames", "2",
                                         "--screenshot", png, "--data-dir", (dir.path() / "data").string()},
                                        Headless(dir));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    int rail = 0;
    int sleeper = 0;
    // Counts over a 280 x 130 window, 36400 pixels. No pixel counts twice: brown needs red more
    // than 35 above blue, while grey allows a spread below 18.
    for (int y = 440; y < 570; ++y) {
        for (int x = 500; x < 780; ++x) {
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
            const Rgb c{p[0], p[1], p[2]};
            rail += IsRailGrey(c) ? 1 : 0;
            sleeper += IsSleeperBrown(c) ? 1 : 0;
        }
    }
    stbi_image_free(pixels);
    EXPECT_GT(rail, 200);
    EXPECT_GT(sleeper, 2000);
}

TEST(RaildutyCommand, WithoutADisplayTheWindowedGameSaysSoInOneLine) {
    TempDir dir("cli-nodisplay");
    const ChildResult run = RunRailduty(
        {"--scene", "tests/fixtures/app/cli_scene.json", "--data-dir", (dir.path() / "data").string()}, Headless(dir));
    EXPECT_EQ(run.exitCode, 1);
    // Exactly one newline means one complete line, so an extra log line fails the test too.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("railduty run SCENE_FILE"), std::string::npos) << run.output;
}

// Play under a driver nobody sees would run for ever; a picture onto a full disk is no success.
TEST(RaildutyCommand, UnseenPlayAndAFailedScreenshotEndInStatusOne) {
    TempDir dir("cli-unseen");
    auto env = Headless(dir);
    // Replaces the nullopt from Headless, so this child gets a driver that works but shows
    // nothing.
    env["SDL_VIDEODRIVER"] = "offscreen";
    const std::string data = (dir.path() / "data").string();
    const ChildResult unseen = RunRailduty({"--scene", "tests/fixtures/app/cli_scene.json", "--data-dir", data}, env);
    EXPECT_EQ(unseen.exitCode, 1) << unseen.output;
    EXPECT_NE(unseen.output.find("no display"), std::string::npos) << unseen.output;

    // On Linux /dev/full opens normally and fails each write with "no space left", so the error
    // arises only while the picture is being written.
    const ChildResult full = RunRailduty({"--scene", "tests/fixtures/app/cli_scene.json", "--frames", "1",
                                          "--screenshot", "/dev/full", "--data-dir", data},
                                         Headless(dir));
    EXPECT_EQ(full.exitCode, 1) << full.output;
    EXPECT_NE(full.output.find("cannot write /dev/full"), std::string::npos) << full.output;
    EXPECT_EQ(full.output.find("wrote"), std::string::npos) << full.output;
}

// 0 frames means "until the window is closed", which a picture never is: no silent 60 instead.
TEST(RaildutyCommand, AScreenshotOfZeroFramesIsRefused) {
    TempDir dir("cli-zero");
    const fs::path png = dir.path() / "out.png";
    const ChildResult run = RunRailduty({"--scene", "tests/fixtures/app/cli_scene.json", "--frames", "0",
                                         "--screenshot", png.string(), "--data-dir", (dir.path() / "data").string()},
                                        Headless(dir));
    // The lower bound rules out success and also the -1 that stands for a child ended by a signal,
    // so a crash does not count as a refusal.
    EXPECT_GE(run.exitCode, 1);
    EXPECT_LE(run.exitCode, 123);
    EXPECT_NE(run.output.find("at least 1 frame"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(png));
}

TEST(RaildutyCommand, BadSceneContentFailsNamingTheFile) {
    TempDir dir("cli-bad");
    const std::string scene = (dir.path() / "broken.json").string();
    // The JSON itself is well formed; only the component type is unknown, so the failure comes
    // from the scene's content and not from parsing.
    std::ofstream(scene) << R"({"name": "broken", "objects": [{"id": "a", "components": [{"type": "NoSuchThing"}]}]})";
    const ChildResult run =
        RunRailduty({"--scene", scene, "--frames", "1", "--screenshot", (dir.path() / "out.png").string(), "--data-dir",
                     (dir.path() / "data").string()},
                    Headless(dir));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("broken.json"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir.path() / "out.png"));
}

}  // namespace
}  // namespace desktop
