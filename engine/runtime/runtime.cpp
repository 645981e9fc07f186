/*
 * Owns the engine's services and runs the frame loop over the inherited lifecycle. Constructing a
 * runtime makes it the current one and destroying it brings back the one before, so nested
 * runtimes must end in reverse order of creation.
 */
#include "engine/runtime/runtime.h"

#include <atomic>
#include <cassert>

#include "engine/content/asset_database.h"
#include "engine/content/scene_manager.h"
#include "engine/core/main_thread.h"
#include "engine/core/scheduler.h"
#include "engine/physics/physics_scene.h"

namespace engine {
namespace {
Runtime* currentRuntime = nullptr;
}  // namespace

Runtime::Runtime(RuntimeOptions options) : previous_(currentRuntime) {
    static std::atomic<std::uint64_t> launches{0};
    // Counting up before the assignment makes the first launch 1, leaving 0 free to mean none.
    launch_ = ++launches;
    currentRuntime = this;
    physics_ = std::make_unique<PhysicsScene>();
    assets_ = std::make_unique<AssetDatabase>(std::move(options.contentRoot));
    sceneManager_ = std::make_unique<SceneManager>(*this, *assets_);
}

Runtime::~Runtime() {
    // Objects go first: their OnDisable and OnDestroy may still reach the services.
    DestroyEverything();
    // The scene manager was built on the asset database, so it goes first.
    sceneManager_.reset();
    assets_.reset();
    physics_.reset();
    currentRuntime = previous_;
}

Runtime& Runtime::Current() {
    assert(currentRuntime && "no engine::Runtime exists");
    return *currentRuntime;
}

bool Runtime::HasCurrent() { return currentRuntime != nullptr; }

void Runtime::AddFrameService(std::function<void(double)> service) { frameServices_.push_back(std::move(service)); }

void Runtime::RunFrames(int count, double unscaledDt) {
    for (int i = 0; i < count; ++i) Frame(unscaledDt);
}

// Fixed steps run zero or more times, as the clock has time for them. Destroyed objects are swept
// and a pending scene switch applied last, after the updates and services have finished.
void Runtime::Frame(double unscaledDt) {
    AdvanceClock(unscaledDt);
    RunPendingStarts();
    while (BeginFixedStep()) {
        RunFixedUpdates();
        physics_->Step();
        EndFixedStep();
    }
    RunUpdates();
    scheduler().Step();
    RunLateUpdates();
    MainThread::Drain();
    for (auto& service : frameServices_) service(unscaledDt);
    SweepDestroyed();
    sceneManager_->ApplyPendingSwitch();
}

}  // namespace engine
