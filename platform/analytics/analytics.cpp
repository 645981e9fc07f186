/*
 * Checks the configured dependencies on worker threads and reports the result through a shared
 * Check object. ResolveDependenciesAsync starts a thread that runs ResolveDependencies, then the
 * caller's handler, then Check::Finish, which releases anyone blocked in Wait. The configuration
 * is shared by all checks and guarded by configMutex. Threads are kept in one Workers object until
 * WaitForPendingChecks or its destructor joins them.
 */
#include "platform/analytics/analytics.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/core/log.h"

namespace platform::analytics {
namespace {

// The worker and the caller share this object through a shared_ptr, so either may let go first. An
// empty status_ means the check is still running.
class Check final : public DependencyCheck {
public:
    bool IsCompleted() const override {
        std::lock_guard lock(mutex_);
        return status_.has_value();
    }
    void Wait() const override {
        std::unique_lock lock(mutex_);
        // The predicate covers both a check that finished before the call and a spurious wakeup.
        completed_.wait(lock, [this] { return status_.has_value(); });
    }
    std::optional<DependencyStatus> Status() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    void Finish(DependencyStatus status) {
        {
            std::lock_guard lock(mutex_);
            status_ = std::move(status);
        }
        completed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable completed_;
    std::optional<DependencyStatus> status_;
};

std::mutex configMutex;
AnalyticsConfig config;

// The workers are joined, not detached: a check still running at exit would call its handler
// into objects already gone.
class Workers {
public:
    ~Workers() { JoinAll(); }
    void Add(std::thread worker) {
        std::lock_guard lock(mutex_);
        threads_.push_back(std::move(worker));
    }
    // Swaps the list out so that the lock is not held while joining; a handler that starts another
    // check can still call Add. Must not run on a worker, which would then join itself.
    void JoinAll() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (auto& thread : threads)
            if (thread.joinable()) thread.join();
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

Workers& TheWorkers() {
    static Workers workers;
    return workers;
}

// Runs on the worker: fixes what can be fixed, in the shared configuration, so that the next
// check finds it in place.
DependencyStatus ResolveDependencies() {
    std::lock_guard lock(configMutex);
    std::vector<std::string> missing;
    for (auto& dependency : config.dependencies) {
        if (!dependency.available && dependency.fixable) dependency.available = true;
        if (!dependency.available) missing.push_back(dependency.name);
    }
    return missing.empty() ? DependencyStatus::Available() : DependencyStatus::Missing(std::move(missing));
}

}  // namespace

std::string DependencyStatus::Name() const {
    if (missing_.empty()) return "Available";
    std::string name;
    for (const auto& dependency : missing_) {
        if (!name.empty()) name += ", ";
        name += dependency;
    }
    return name;
}

std::shared_ptr<App> App::DefaultInstance() {
    static const std::shared_ptr<App> instance = std::make_shared<App>("default");
    return instance;
}

void Configure(AnalyticsConfig newConfig) {
    std::lock_guard lock(configMutex);
    config = std::move(newConfig);
}

AnalyticsConfig Config() {
    std::lock_guard lock(configMutex);
    return config;
}

std::shared_ptr<const DependencyCheck> ResolveDependenciesAsync(
    std::function<void(DependencyStatus status)> onCompleted) {
    // The handler must not Wait() on its own check, because Finish runs only after the handler
    // returns.
    auto check = std::make_shared<Check>();
    TheWorkers().Add(std::thread([check, onCompleted = std::move(onCompleted)] {
        DependencyStatus status = ResolveDependencies();
        if (onCompleted) {
            // An exception leaving a thread function ends the process, and Finish would never run.
            try {
                onCompleted(status);
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("analytics: dependency check handler failed: ") + e.what());
            } catch (...) {
                engine::Debug::LogError("analytics: dependency check handler failed");
            }
        }
        // Completed only after the handler, so that a Wait() also waits for what it stores.
        check->Finish(std::move(status));
    }));
    return check;
}

void WaitForPendingChecks() { TheWorkers().JoinAll(); }

}  // namespace platform::analytics
