/*
 * Exercises the asynchronous dependency check: a configured list of dependencies goes in, a worker
 * thread resolves it, and both the handler and the returned check object report the resulting
 * status. Configure() sets shared state that the checks work from, so a test configures first,
 * then starts its checks, then waits before it reads what a handler wrote. The fixture drains the
 * checks and puts back an empty configuration after each test, so one test's dependencies do not
 * leak into the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "platform/analytics/analytics.h"

namespace platform::analytics {
namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Waiting comes before the reset so that no check still running sees the configuration
        // change under it.
        WaitForPendingChecks();
        Configure({});
    }
};

TEST_F(AnalyticsTest, CheckCompletesOffTheCallingThreadWithItsStatus) {
    struct Case {
        const char* what;
        std::vector<Dependency> dependencies;
        bool expectAvailable;
        std::string expectName;
    };
    // The two flags of a dependency are available and fixable. A missing but fixable one ends as
    // "Available", while two that cannot be fixed give both names, joined by a comma and a space
    // in list order.
    const Case cases[] = {
        {"all present", {{"event-store", true, false}, {"clock", true, false}}, true, "Available"},
        {"nothing needed", {}, true, "Available"},
        {"one missing", {{"event-store", false, false}, {"clock", true, false}}, false, "event-store"},
        {"missing but fixable", {{"event-store", false, true}}, true, "Available"},
        {"two missing", {{"event-store", false, false}, {"clock", false, false}}, false, "event-store, clock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Configure({c.dependencies});

        std::mutex mutex;
        std::optional<DependencyStatus> seen;
        std::thread::id handlerThread;
        auto check = ResolveDependenciesAsync([&](DependencyStatus status) {
            std::lock_guard lock(mutex);
            handlerThread = std::this_thread::get_id();
            seen = std::move(status);
        });
        check->Wait();

        ASSERT_TRUE(check->IsCompleted());
        std::lock_guard lock(mutex);
        ASSERT_TRUE(seen) << "Wait() returns only after the handler has run";
        EXPECT_NE(handlerThread, std::this_thread::get_id());
        EXPECT_EQ(seen->IsAvailable(), c.expectAvailable);
        EXPECT_EQ(seen->Name(), c.expectName);
        ASSERT_TRUE(check->Status());
        // The handler moved its own by-value status away, so this shows that the check keeps one
        // of its own.
        EXPECT_EQ(check->Status()->Name(), c.expectName);
    }
}

TEST_F(AnalyticsTest, AFixedDependencyStaysFixed) {
    Configure({{{"event-store", false, true}, {"clock", false, false}}});
    // With a null handler the outcome is read from the check alone.
    auto first = ResolveDependenciesAsync(nullptr);
    first->Wait();
    EXPECT_EQ(first->Status()->Name(), "clock");
    // A repair is written back to the configuration: event-store turns available, while clock
    // cannot be fixed and is the one name reported.
    const auto after = Config().dependencies;
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0].available);
    EXPECT_FALSE(after[1].available);
}

TEST_F(AnalyticsTest, HandlerStoresTheDefaultAppFromTheWorker) {
    // What the game's start-up does: keep the default app once everything is available.
    std::shared_ptr<App> stored;
    auto check = ResolveDependenciesAsync([&](DependencyStatus status) {
        if (status.IsAvailable()) stored = App::DefaultInstance();
    });
    // The worker assigns stored without a lock, so it may be read only after this wait.
    check->Wait();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored, App::DefaultInstance()) << "one default app per process";
    EXPECT_EQ(stored->Name(), "default");
}

TEST_F(AnalyticsTest, ManyChecksAtOnceEachCompleteOnce) {
    // Atomic because handlers of different checks may run at the same time.
    std::atomic<int> completions{0};
    std::vector<std::shared_ptr<const DependencyCheck>> checks;
    for (int i = 0; i < 8; ++i) checks.push_back(ResolveDependenciesAsync([&](DependencyStatus) { ++completions; }));
    WaitForPendingChecks();
    EXPECT_EQ(completions.load(), 8);
    for (const auto& check : checks) EXPECT_TRUE(check->IsCompleted());
}

TEST_F(AnalyticsTest, AThrowingHandlerIsLoggedNotFatal) {
    // The recorder has to exist before the check starts, or the worker's error could be logged
    // unseen.
    engine::LogRecorder log;
    auto check = ResolveDependenciesAsync([](DependencyStatus) { throw std::runtime_error("boom"); });
    check->Wait();
    EXPECT_TRUE(check->IsCompleted());
    EXPECT_TRUE(log.ContainsSubstring("boom"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
}  // namespace platform::analytics
