#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Component;
class GameObject;

// A started routine: its outermost coroutine, the innermost one now suspended, and what it waits for.
struct RoutineTask {
    std::uint64_t id = 0;
    Routine root;
    Routine::Handle leaf;
    WaitCondition wait;
    ObjectId owner;        // the behaviour
    ObjectId ownerObject;  // its scene object: deactivating that ends the routine
    int suspendedFrame = 0;
    bool running = false;
    bool cancelled = false;
    bool finished = false;
};

// Waiting routines and timed calls, both registered against their owner and ended with it.
class Scheduler {
public:
    ~Scheduler();

    Coroutine Start(Component* owner, Routine routine);
    void Stop(Coroutine routine);
    void StopAll(const Component* owner);
    void StopAllOnObject(const GameObject* object);  // deactivation
    std::size_t runningRoutines() const;

    int Invoke(Component* owner, std::function<void()> call, double delay, double repeatRate);
    void CancelInvokes(const Component* owner);
    bool IsInvoking(const Component* owner) const;

    // One step: due timed calls in due order, then every routine whose wait is over.
    void Step();
    void Clear();

    RoutineTask* current() const { return current_; }

private:
    struct TimedCall {
        int id;
        ObjectId owner;
        std::function<void()> call;
        double due;
        double repeatRate;  // <= 0: once
        bool cancelled = false;
    };

    void Resume(RoutineTask& task);
    bool Ready(const RoutineTask& task) const;
    void Cancel(RoutineTask& task);
    void Prune();

    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    std::vector<TimedCall> timedCalls_;
    RoutineTask* current_ = nullptr;
    std::uint64_t nextRoutineId_ = 1;
    int nextCallId_ = 1;
};

}  // namespace engine
