/*
 * Start fetches the slot shared by the whole launch, and the first caller of that launch also
 * begins the dependency check, whose handler fills the slot that app() reads under the same mutex.
 */
#include "game/ads/AnalyticsBoot.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace analytics = platform::analytics;

std::shared_ptr<analytics::App> AnalyticsBoot::app() const {
    std::lock_guard lock(app_->mutex);
    return app_->app;
}

std::shared_ptr<AnalyticsBoot::AppSlot> AnalyticsBoot::SlotOfThisLaunch(bool& checkNow) {
    static std::uint64_t checkedLaunch = 0;
    static std::shared_ptr<AppSlot> checkedSlot;
    const std::uint64_t launch = engine::Runtime::Current().launch();
    // The remembered number starts at 0, so launch numbers must differ from 0 for the first call
    // to create a slot.
    checkNow = launch != checkedLaunch;
    if (checkNow) {
        checkedLaunch = launch;
        checkedSlot = std::make_shared<AppSlot>();
    }
    return checkedSlot;
}

void AnalyticsBoot::Start() {
    bool checkNow = false;
    app_ = SlotOfThisLaunch(checkNow);
    if (!checkNow) return;
    // Runs on the check's worker: it touches nothing but the slot and the (thread-safe) log.
    analytics::ResolveDependenciesAsync([slot = app_](analytics::DependencyStatus status) {
        if (status.IsAvailable()) {
            auto app = analytics::App::DefaultInstance();
            // The instance is fetched before locking, so app() waits only for the pointer move.
            std::lock_guard lock(slot->mutex);
            slot->app = std::move(app);
        } else {
            engine::Debug::LogError(fmt::format("Could not resolve all analytics dependencies: {0}", status.Name()));
        }
    });
}
