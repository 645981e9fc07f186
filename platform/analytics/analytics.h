#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::analytics {

// Something the service needs before it can run. A missing one that is fixable is put right by
// the check (and stays so for later checks).
struct Dependency {
    std::string name;
    bool available = true;
    bool fixable = false;
};

struct AnalyticsConfig {
    std::vector<Dependency> dependencies = {{"event-store", true, false}};
};

// How a dependency check ended.
class DependencyStatus {
public:
    static DependencyStatus Available() { return DependencyStatus({}); }
    static DependencyStatus Missing(std::vector<std::string> names) { return DependencyStatus(std::move(names)); }

    bool IsAvailable() const { return missing_.empty(); }
    const std::vector<std::string>& MissingDependencies() const { return missing_; }
    // "Available", or the names of the missing dependencies, comma-separated.
    std::string Name() const;

private:
    explicit DependencyStatus(std::vector<std::string> missing) : missing_(std::move(missing)) {}
    std::vector<std::string> missing_;
};

// The service's application object. One default instance per process, safe to ask for from any
// thread.
class App {
public:
    static std::shared_ptr<App> DefaultInstance();
    const std::string& Name() const { return name_; }

    explicit App(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

// A running or finished check. Safe to read from any thread.
class DependencyCheck {
public:
    virtual ~DependencyCheck() = default;
    virtual bool IsCompleted() const = 0;
    // Blocks until the check and its completion handler are done.
    virtual void Wait() const = 0;
    // Set once completed.
    virtual std::optional<DependencyStatus> Status() const = 0;
};

// Replaces what the next checks find. Checks already running keep what they started with.
void Configure(AnalyticsConfig config);
AnalyticsConfig Config();

// Checks the dependencies and fixes what it can, on a worker thread. onCompleted runs on that
// worker, never on the caller's thread: it should only store what it needs (the default App) or
// log. An exception out of it is logged as an error, not let loose on the worker.
std::shared_ptr<const DependencyCheck> ResolveDependenciesAsync(
    std::function<void(DependencyStatus status)> onCompleted);

// Joins every check started so far (tests, and shutdown before the game's objects go).
void WaitForPendingChecks();

}  // namespace platform::analytics
