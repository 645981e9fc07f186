#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Something that finishes later: a scene load, an asset load, a web request. Its state is read and
// changed on the main thread only; a worker finishes it by posting Complete() to the main thread.
// A waiting routine can `co_await` a std::shared_ptr to one and resumes in the first routine step
// after it is done.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }

    // Runs `callback` once the operation is done, at once if it already is.
    void OnCompleted(std::function<void()> callback);

    void SetProgress(float value) { progress_ = value; }
    // Marks the operation done and runs its completion callbacks in the order they were added.
    void Complete();

private:
    bool done_ = false;
    float progress_ = 0.0f;
    std::vector<std::function<void()>> completed_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
