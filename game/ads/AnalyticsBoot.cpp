#include "game/ads/AnalyticsBoot.h"

#include <fmt/format.h>

#include "engine/core/log.h"

namespace analytics = platform::analytics;

std::shared_ptr<analytics::App> AnalyticsBoot::app() const {
    std::lock_guard lock(app_->mutex);
    return app_->app;
}

void AnalyticsBoot::Start() {
    // Runs on the check's worker: it touches nothing but the slot and the (thread-safe) log.
    analytics::ResolveDependenciesAsync([slot = app_](analytics::DependencyStatus status) {
        if (status.IsAvailable()) {
            auto app = analytics::App::DefaultInstance();
            std::lock_guard lock(slot->mutex);
            slot->app = std::move(app);
        } else {
            engine::Debug::LogError(fmt::format("Could not resolve all analytics dependencies: {0}", status.Name()));
        }
    });
}
