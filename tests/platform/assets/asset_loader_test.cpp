/*
 * Checks asynchronous asset loading: LoadAssetAsync() returns a handle at once, and the handle
 * completes only while the main thread runs frames. Each test builds a Runtime, points its asset
 * database at temporary JSON files, starts its loads and then pumps frames until the handles are
 * done. The content root has to be set before a load starts, because the load call is given only a
 * relative path.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/content/asset_database.h"
#include "engine/core/main_thread.h"
#include "engine/runtime/runtime.h"
#include "platform/assets/asset_loader.h"
#include "tests/support/temp_dir.h"

namespace {

std::filesystem::path Root() {
    // Static, so the directory outlives the single call and is shared by the tests. Each call
    // rewrites the files: one well formed, one cut off in the middle of a value, and one that is
    // valid JSON but names an unknown component type.
    static const test_support::TempDir dir("asset-loader");
    const std::filesystem::path& root = dir.path();
    std::filesystem::create_directories(root / "segments");
    std::ofstream(root / "segments/station.json") << R"({"root": {"name": "Station", "position": [0, 0, 40]}})";
    std::ofstream(root / "segments/broken.json") << R"({"root": {"name": )";
    std::ofstream(root / "segments/unknown.json") << R"({"root": {"name": "X", "components": [{"type": "Nope"}]}})";
    return root;
}

// Frames until the handle is done, giving the worker real time.
void RunUntilDone(engine::Runtime& runtime, const platform::AssetLoadHandle& handle) {
    // The bound keeps a load that never completes from hanging the test: 2000 passes of at least 1
    // ms are about two seconds or more. The loop may therefore end with the handle not done, so
    // callers assert the outcome themselves.
    for (int i = 0; i < 2000 && !handle.isDone(); ++i) {
        runtime.Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

TEST(AssetLoader, CompletesOnTheMainThreadBetweenFramesWithTheTemplate) {
    engine::Runtime runtime;
    runtime.assets().SetContentRoot(Root());
    auto handle = platform::Assets::LoadAssetAsync("segments/station.json");
    EXPECT_FALSE(handle->isDone()) << "nothing completes inside the call";
    std::thread::id completedOn;
    int calls = 0;
    // Registering after the load has started loses nothing, since completion needs a frame and
    // none has run yet.
    handle->Completed([&](platform::AssetLoadHandle& h) {
        completedOn = std::this_thread::get_id();
        ++calls;
        EXPECT_TRUE(h.succeeded());
    });
    // Without a frame nothing completes, however long the worker has had.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(handle->isDone());
    RunUntilDone(runtime, *handle);
    ASSERT_TRUE(handle->succeeded()) << handle->error();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    ASSERT_NE(handle->result(), nullptr);
    EXPECT_EQ(handle->result()->name, "Station");
    EXPECT_TRUE(handle->result()->isTemplate());
}

TEST(AssetLoader, AMissingOrBadFileIsAFailedLoadCarryingItsError) {
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const Case& c : {Case{"segments/none.json", "cannot read"}, Case{"segments/broken.json", "malformed JSON"},
                          Case{"segments/unknown.json", "unknown component type \"Nope\""}}) {
        // A fresh runtime for each case keeps an earlier failure out of the next one.
        engine::Runtime runtime;
        runtime.assets().SetContentRoot(Root());
        auto handle = platform::Assets::LoadAssetAsync(c.path);
        RunUntilDone(runtime, *handle);
        ASSERT_TRUE(handle->isDone()) << c.path;
        EXPECT_EQ(handle->status(), platform::AssetLoadHandle::Status::Failed) << c.path;
        EXPECT_EQ(handle->result(), nullptr) << c.path;
        EXPECT_NE(handle->error().find(c.expected), std::string::npos) << c.path << ": " << handle->error();
    }
}

TEST(AssetLoader, SeveralLoadsEachCompleteOnceAndShareTheStoredTemplate) {
    engine::Runtime runtime;
    runtime.assets().SetContentRoot(Root());
    auto first = platform::Assets::LoadAssetAsync("segments/station.json");
    auto second = platform::Assets::LoadAssetAsync("segments/station.json");
    std::vector<std::string> order;
    first->Completed([&](platform::AssetLoadHandle&) { order.push_back("first"); });
    second->Completed([&](platform::AssetLoadHandle&) { order.push_back("second"); });
    RunUntilDone(runtime, *first);
    // If the frames above already finished the second load, this returns at once.
    RunUntilDone(runtime, *second);
    EXPECT_EQ(order.size(), 2u);
    // Equal results mean that both handles refer to one template, not to two parsed copies.
    EXPECT_EQ(first->result(), second->result());
    platform::Assets::JoinWorkers();
}
