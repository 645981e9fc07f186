/*
 * Puts AnalyticsBoot through a dependency check that ends on a worker thread. The tests set the
 * dependencies the platform reports, add the behaviour to an object, run a frame to start the
 * check, and read the outcome from app() and the recorded log. That configuration is shared
 * between tests, so it has to be set before the frame that starts a check and put back afterwards.
 * The final outcome is read only once the worker is done, by polling or by waiting for it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/ads/AnalyticsBoot.h"
#include "platform/analytics/analytics.h"

namespace {

namespace analytics = platform::analytics;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AnalyticsBootTest : public ::testing::Test {
protected:
    // Waiting comes first so that no check is still running when the shared configuration is
    // reset. The runtime member outlives this call, so it still exists while the worker finishes.
    void TearDown() override {
        analytics::WaitForPendingChecks();
        analytics::Configure({});
    }
    engine::Runtime runtime;
};

TEST_F(AnalyticsBootTest, StoresTheAppObjectFromTheCheckWorker) {
    engine::LogRecorder log;
    auto* boot = engine::GameObject::Create("Analytics")->AddComponent<AnalyticsBoot>();
    EXPECT_FALSE(boot->app()) << "nothing before the first frame";
    runtime.Frame(1.0 / 60);

    // Reads on this thread while the worker writes: the slot must be safe for both.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!boot->app() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // The loop above ends with an app or at its deadline, so a check that delivers nothing fails
    // here instead of hanging the run.
    EXPECT_EQ(boot->app(), analytics::App::DefaultInstance());
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(AnalyticsBootTest, MissingDependenciesAreLoggedAndLeaveNoApp) {
    struct Case {
        const char* what;
        std::vector<analytics::Dependency> dependencies;
        bool available;
        const char* error;
    };
    // In a dependency the first flag says it is present, the second that a missing one can be
    // fixed. Only those with both flags false are named, in list order: clock is present, so the
    // third error lists event-store and uploader.
    const Case cases[] = {
        {"all there", {{"event-store", true, false}}, true, nullptr},
        {"missing but fixable", {{"event-store", false, true}}, true, nullptr},
        {"two missing",
         {{"event-store", false, false}, {"clock", true, false}, {"uploader", false, false}},
         false,
         "Could not resolve all analytics dependencies: event-store, uploader"},
    };
    for (const auto& c : cases) {
        analytics::Configure({c.dependencies});
        // A launch checks only once, so with one shared runtime the later rows would see the first
        // row's result.
        engine::Runtime launch;  // each case is a launch of its own
        engine::LogRecorder log;
        auto* boot = engine::GameObject::Create("Analytics")->AddComponent<AnalyticsBoot>();
        launch.Frame(1.0 / 60);
        analytics::WaitForPendingChecks();
        EXPECT_EQ(boot->app() != nullptr, c.available) << c.what;
        if (c.error) {
            EXPECT_THAT(log.Errors(), ElementsAre(c.error)) << c.what;
        } else {
            EXPECT_THAT(log.Lines(), IsEmpty()) << c.what;
        }
    }
}

// Every scene that carries the ads object brings a copy of this behaviour, which removes itself at
// the end of its first frame; none of them checks again, and all read the launch's result.
TEST_F(AnalyticsBootTest, TheCheckRunsOncePerLaunch) {
    // An unfixable dependency costs one error per check, so the number of errors below counts the
    // checks.
    analytics::Configure({{{"event-store", false, false}}});
    engine::LogRecorder log;
    engine::GameObject::Create("Analytics")->AddComponent<AnalyticsBoot>();
    runtime.Frame(1.0 / 60);
    for (int visit = 0; visit < 3; ++visit) {
        engine::GameObject* copy = engine::GameObject::Create("Analytics copy");
        copy->AddComponent<AnalyticsBoot>();
        runtime.Frame(1.0 / 60);
        engine::Destroy(copy);
        runtime.Frame(1.0 / 60);
    }
    analytics::WaitForPendingChecks();
    EXPECT_EQ(log.Errors().size(), 1u);

    {
        // The recorder lives outside this block, so the counts add up: one error from the
        // fixture's launch and one from this one make two.
        engine::Runtime nextLaunch;
        engine::GameObject::Create("Analytics")->AddComponent<AnalyticsBoot>();
        nextLaunch.Frame(1.0 / 60);
        analytics::WaitForPendingChecks();
    }
    EXPECT_EQ(log.Errors().size(), 2u) << "a new launch checks again";

    analytics::Configure({});
    engine::Runtime working;
    auto* first = engine::GameObject::Create("Analytics")->AddComponent<AnalyticsBoot>();
    working.Frame(1.0 / 60);
    auto* copy = engine::GameObject::Create("Analytics copy")->AddComponent<AnalyticsBoot>();
    working.Frame(1.0 / 60);
    analytics::WaitForPendingChecks();
    // Must stop the test here: two null pointers would compare equal on the next line.
    ASSERT_TRUE(first->app());
    EXPECT_EQ(copy->app(), first->app()) << "a copy reads the launch's application object";
}

TEST_F(AnalyticsBootTest, ACheckEndingAfterTheBehaviourIsGoneStillCompletes) {
    analytics::Configure({{{"event-store", false, false}}});
    engine::LogRecorder log;
    auto* go = engine::GameObject::Create("Analytics");
    go->AddComponent<AnalyticsBoot>();
    runtime.Frame(1.0 / 60);
    // Removes the behaviour without waiting for the worker, so the check has to be able to report
    // its error without it.
    engine::DestroyImmediate(go);
    runtime.Frame(1.0 / 60);  // frees the behaviour
    analytics::WaitForPendingChecks();
    EXPECT_THAT(log.Errors(), ElementsAre("Could not resolve all analytics dependencies: event-store"));
}

}  // namespace
