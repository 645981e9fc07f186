// Scenery streaming through the real asset loader. Each segment file is a named pipe, so a load
// stays open until the test writes its template: that is how the tests choose the order in which
// loads finish.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/scene_manager.h"
#include "engine/core/bounded_file.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/runtime/runtime.h"
#include "game/modes/level_manager.h"
#include "platform/assets/asset_loader.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A content folder of segment pipes seg1.json, seg2.json, ...; every pipe not fed by the test is
// fed an empty document at the end, so that no loader thread is left waiting.
class SegmentPipes {
public:
    explicit SegmentPipes(int count) : root(folder_.path()) {
        engine::ContentLimits limits = engine::GetContentLimits();
        limits.readsPipes = true;  // content is refused unless it is a regular file, but for tests
        engine::SetContentLimits(limits);
        for (int i = 1; i <= count; ++i) {
            if (::mkfifo(Path(i).c_str(), 0600) != 0) std::abort();
            fed_.push_back(false);
        }
    }
    ~SegmentPipes() {
        for (std::size_t i = 0; i < fed_.size(); ++i)
            if (!fed_[i]) Write(static_cast<int>(i) + 1, "", std::chrono::seconds(2));
        platform::Assets::JoinWorkers();
        engine::ContentLimits limits = engine::GetContentLimits();
        limits.readsPipes = false;
        engine::SetContentLimits(limits);
    }

    static std::string Name(int i) { return "seg" + std::to_string(i) + ".json"; }
    std::string Path(int i) const { return (root / Name(i)).string(); }

    // Hands segment i its template, a box named "Segment i" at z = 10 i.
    void Feed(int i) {
        const nlohmann::json document = {
            {"root",
             {{"name", "Segment " + std::to_string(i)},
              {"position", {0, 0, 10 * i}},
              {"components", nlohmann::json::array({{{"type", "MeshRenderer"}, {"primitive", "Box"}}})}}}};
        ASSERT_TRUE(Write(i, document.dump(), std::chrono::seconds(10))) << "nobody is loading segment " << i;
    }
    void FeedBroken(int i) { ASSERT_TRUE(Write(i, "{\"root\": ", std::chrono::seconds(10))); }

private:
    test_support::TempDir folder_{"segments"};  // declared first: `root` is read from it

public:
    std::filesystem::path root;

private:
    // Waits for the loader to open the pipe, then writes the whole text and closes it.
    bool Write(int i, const std::string& text, std::chrono::seconds patience) {
        fed_[static_cast<std::size_t>(i - 1)] = true;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        int fd = -1;
        while ((fd = ::open(Path(i).c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return written;
    }

    std::vector<bool> fed_;
};

// A level root holding a level_manager over the given segments, and a loading screen that is up.
struct StreamingLevel {
    explicit StreamingLevel(const std::vector<std::string>& segmentNames) {
        loadingScreen = engine::GameObject::Create("Loading screen");
        root = engine::GameObject::Create("Level root");
        root->SetActive(false);
        streamer = root->AddComponent<level_manager>();
        for (const std::string& name : segmentNames) streamer->segments.push_back({name});
        streamer->loadingScreen = loadingScreen;
    }
    engine::GameObject* root = nullptr;
    engine::GameObject* loadingScreen = nullptr;
    level_manager* streamer = nullptr;
};

// The names of the placed segment copies, in the order they stand in the scene.
std::vector<std::string> Placed(const engine::Runtime& runtime) {
    std::vector<std::string> names;
    for (engine::GameObject* object : runtime.activeScene()->GetRootGameObjects())
        if (object->name.rfind("Segment ", 0) == 0) names.push_back(object->name);
    return names;
}

// Frames until `count` copies stand (or a generous while has passed).
void RunUntilPlaced(engine::Runtime& runtime, std::size_t count) {
    for (int i = 0; i < 5000 && Placed(runtime).size() < count; ++i) {
        runtime.Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A while of frames for anything that could still arrive.
void Settle(engine::Runtime& runtime) {
    for (int i = 0; i < 50; ++i) {
        runtime.Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(level_manager, SegmentsArePlacedInTheOrderTheyArriveAndTheFirstHidesTheLoadingScreen) {
    SegmentPipes pipes(3);
    engine::Runtime runtime;
    runtime.assets().SetContentRoot(pipes.root);
    StreamingLevel level({SegmentPipes::Name(1), SegmentPipes::Name(2), SegmentPipes::Name(3)});
    level.root->SetActive(true);
    runtime.Frame(kFrame);  // the streamer's start: all three loads are under way
    EXPECT_TRUE(level.loadingScreen->activeSelf());

    pipes.Feed(3);
    RunUntilPlaced(runtime, 1);
    EXPECT_EQ(Placed(runtime), (std::vector<std::string>{"Segment 3"}));
    EXPECT_FALSE(level.loadingScreen->activeSelf()) << "hidden with the first segment in place";

    pipes.Feed(1);
    RunUntilPlaced(runtime, 2);
    pipes.Feed(2);
    RunUntilPlaced(runtime, 3);
    EXPECT_EQ(Placed(runtime), (std::vector<std::string>{"Segment 3", "Segment 1", "Segment 2"}));
    // Each copy stands where its template says, outside the level root.
    engine::GameObject* second = engine::GameObject::Find("Segment 2");
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->transform()->position().z, 20.0f);
    EXPECT_EQ(second->transform()->parent(), nullptr);
    EXPECT_FALSE(level.loadingScreen->activeSelf());

    // The root going away and coming back streams nothing again.
    level.root->SetActive(false);
    level.root->SetActive(true);
    Settle(runtime);
    EXPECT_EQ(Placed(runtime).size(), 3u);
}

TEST(level_manager, WithoutASegmentThatArrivesTheLoadingScreenStaysUp) {
    struct Case {
        const char* what;
        int pipes;
        bool broken;  // the one segment's file is not a template
    };
    for (const Case& c : {Case{"no segments", 0, false}, Case{"a segment that fails to load", 1, true}}) {
        SegmentPipes pipes(c.pipes);
        engine::Runtime runtime;
        engine::LogRecorder log;
        runtime.assets().SetContentRoot(pipes.root);
        std::vector<std::string> names;
        for (int i = 1; i <= c.pipes; ++i) names.push_back(SegmentPipes::Name(i));
        StreamingLevel level(names);
        level.root->SetActive(true);
        runtime.Frame(kFrame);
        if (c.broken) pipes.FeedBroken(1);
        Settle(runtime);
        EXPECT_TRUE(Placed(runtime).empty()) << c.what;
        EXPECT_TRUE(level.loadingScreen->activeSelf()) << c.what;
        EXPECT_TRUE(log.Errors().empty()) << c.what << ": a missing segment is skipped without a word";
    }
}

// Loads still under way when their streamer goes (its object destroyed, or a Retry or another
// scene replacing the scene) place nothing when they arrive.
TEST(level_manager, ASegmentArrivingAfterItsStreamerIsGonePlacesNothing) {
    enum class Gone { Destroyed, SceneChanged };
    for (const Gone gone : {Gone::Destroyed, Gone::SceneChanged}) {
        SegmentPipes pipes(2);
        engine::Runtime runtime;
        runtime.assets().SetContentRoot(pipes.root);
        StreamingLevel level({SegmentPipes::Name(1), SegmentPipes::Name(2)});
        level.root->SetActive(true);
        runtime.Frame(kFrame);
        pipes.Feed(1);
        RunUntilPlaced(runtime, 1);
        ASSERT_EQ(Placed(runtime).size(), 1u);

        if (gone == Gone::Destroyed) {
            engine::Destroy(level.root);
        } else {
            std::ofstream(pipes.root / "next.json") << R"({"name": "Next", "objects": [{"name": "Ground"}]})";
            ASSERT_TRUE(runtime.sceneManager().LoadSceneFileNow((pipes.root / "next.json").string()).ok());
        }
        runtime.Frame(kFrame);
        pipes.Feed(2);
        Settle(runtime);
        const std::vector<std::string> expected =
            gone == Gone::Destroyed ? std::vector<std::string>{"Segment 1"} : std::vector<std::string>{};
        EXPECT_EQ(Placed(runtime), expected) << (gone == Gone::Destroyed ? "destroyed" : "scene changed");
    }
}

}  // namespace
