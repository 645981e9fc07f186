#include "engine/core/main_thread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex queueMutex;
std::vector<std::function<void()>> queue;
}  // namespace

void MainThread::Post(std::function<void()> work) {
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(work));
}

int MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        batch.swap(queue);
    }
    // Work posted while this batch runs waits for the next drain, so a completion that starts
    // another load cannot spin the frame.
    for (auto& work : batch) work();
    return static_cast<int>(batch.size());
}

}  // namespace engine
