#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "platform/analytics/analytics.h"

// Starts the analytics service at launch: checks (and where it can, fixes) its dependencies and
// keeps the service's application object once they are all there. The check runs once per launch:
// the copies that later scenes bring along (and that remove themselves) share the first one's result
// rather than checking, and logging a failure, again.
class AnalyticsBoot final : public engine::Behaviour {
    RAILDUTY_REFLECT(AnalyticsBoot);

public:
    // The service's default application object once its dependencies are resolved; none before,
    // and none when they could not be. Safe to call while the check is still running.
    std::shared_ptr<platform::analytics::App> app() const;

protected:
    void Start() override;

private:
    // The check completes on a worker thread, whose handler stores the application object here
    // while the main thread may read it. The slot is shared with that handler, so a check that
    // ends after this behaviour is gone still writes into live memory.
    struct AppSlot {
        mutable std::mutex mutex;
        std::shared_ptr<platform::analytics::App> app;
    };
    std::shared_ptr<AppSlot> app_ = std::make_shared<AppSlot>();
    // The slot of the launch's check, shared by every copy started in that launch.
    static std::shared_ptr<AppSlot> SlotOfThisLaunch(bool& checkNow);
};

RAILDUTY_BEHAVIOUR(AnalyticsBoot);
