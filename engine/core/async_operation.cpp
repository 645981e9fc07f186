/*
 * Holds callbacks until an operation completes, then runs each once.
 */
#include "engine/core/async_operation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (done_) {
        callback();
        return;
    }
    completed_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    // The loop uses this local list, so it touches no member while callbacks run.
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& callback : callbacks) callback();
}

}  // namespace engine
