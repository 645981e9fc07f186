/*
 * Switches between two tiny scenes and checks when the change takes effect and what survives it.
 * Open loads the scene table and brings up scene 0; the tests then request a scene, directly or in
 * the background, and run frames by hand, since a request is carried out only as frames go by.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/runtime/runtime.h"
#include "tests/support/temp_dir.h"

using engine::GameObject;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Two one-object scenes in a temporary content root, build numbers 0 and 1.
std::filesystem::path WriteTable() {
    static const test_support::TempDir dir("scenes");
    const std::filesystem::path& root = dir.path();
    std::filesystem::create_directories(root / "scenes");
    // The paths start at the content root, not at the folder of the table.
    std::ofstream(root / "scenes/index.json") << R"({"scenes": {"0": "scenes/home.json", "1": "scenes/yard.json"}})";
    std::ofstream(root / "scenes/home.json") << R"({"objects": [{"name": "Home"}]})";
    std::ofstream(root / "scenes/yard.json") << R"({"objects": [{"name": "Yard"}]})";
    return root;
}

// A failed ASSERT ends only this helper, not the test that called it. The two frames carry out the
// requested switch before the test goes on.
void Open(engine::Runtime& runtime) {
    runtime.assets().SetContentRoot(WriteTable());
    ASSERT_TRUE(runtime.sceneManager().LoadTable().ok());
    runtime.sceneManager().LoadScene(0);
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
}

}  // namespace

TEST(Scenes, LoadSceneSwitchesAtTheEndOfTheFrameAndKeepsDontDestroyOnLoadObjects) {
    engine::Runtime runtime;
    Open(runtime);
    ASSERT_EQ(engine::SceneManagement::GetActiveSceneBuildIndex(), 0);
    auto* keeper = GameObject::Create("Keeper");
    engine::DontDestroyOnLoad(keeper);
    // A Ref turns false once its object is destroyed, where a raw pointer would dangle.
    engine::Ref<GameObject> home(GameObject::Find("Home"));

    engine::SceneManagement::LoadScene(1);
    EXPECT_TRUE(home);  // not yet
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    EXPECT_FALSE(home);
    EXPECT_EQ(engine::SceneManagement::GetActiveSceneBuildIndex(), 1);
    EXPECT_TRUE(GameObject::Find("Yard"));
    // The same pointer: the object was carried over, not made anew.
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
}

TEST(Scenes, AsyncLoadReportsProgressOverFramesThenCompletes) {
    engine::Runtime runtime;
    Open(runtime);
    auto op = engine::SceneManagement::LoadSceneAsync(1);
    // Set before the first frame runs, or the finished load could switch the scene by itself.
    op->allowSceneActivation = false;
    EXPECT_FALSE(op->isDone());
    // The file is parsed on a worker thread: give it real time, frame by frame.
    for (int i = 0; i < 2000 && op->progress() < 0.9f; ++i) {
        runtime.Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(engine::SceneManagement::GetActiveSceneBuildIndex(), 0);  // held until allowed
    op->allowSceneActivation = true;
    runtime.Frame(kFrame);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->error.empty());
    EXPECT_EQ(engine::SceneManagement::GetActiveSceneBuildIndex(), 1);
}

TEST(Scenes, AnUnknownBuildNumberIsAnErrorAndTheSceneStays) {
    engine::Runtime runtime;
    Open(runtime);
    // Starts after Open, so the two errors counted below are one for each request.
    engine::LogRecorder log;
    engine::SceneManagement::LoadScene(7);
    auto op = engine::SceneManagement::LoadSceneAsync(7);
    runtime.Frame(kFrame);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->error.empty());
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(engine::SceneManagement::GetActiveSceneBuildIndex(), 0);
}

TEST(Scenes, ASceneOpenedFromAFileReloadsItselfByItsOwnNumber) {
    engine::Runtime runtime;
    const auto root = WriteTable();
    // No content root is set and no table loaded here, so the number the scene reports must be
    // enough to find its file again.
    ASSERT_TRUE(runtime.sceneManager().LoadSceneFileNow((root / "scenes/yard.json").string()).ok());
    // The old and the new object are both called Yard; this reference tells them apart.
    engine::Ref<GameObject> before(GameObject::Find("Yard"));
    ASSERT_TRUE(before);
    engine::SceneManagement::LoadScene(engine::SceneManagement::GetActiveSceneBuildIndex());
    runtime.Frame(kFrame);
    runtime.Frame(kFrame);
    EXPECT_FALSE(before);
    EXPECT_TRUE(GameObject::Find("Yard"));
}
