#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/async_operation.h"

namespace engine {

struct RoutineTask;

// What a suspended routine waits for. Checked once a frame, after Update.
struct WaitCondition {
    enum class Kind { NextFrame, ScaledTime, RealTime, Predicate, Operation };
    Kind kind = Kind::NextFrame;
    double until = 0.0;           // ScaledTime / RealTime: resume once the clock reaches it
    std::function<bool()> ready;  // Predicate
    AsyncOperationPtr operation;  // Operation
};

// A waiting routine: a C++20 coroutine started on a behaviour (Behaviour::StartCoroutine) or
// awaited by another routine. It starts lazily; StartCoroutine runs its first step at once, inside
// the call, as the game's trip change relies on.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    // Suspends the routine until its wait condition holds.
    struct WaitAwaiter {
        WaitCondition condition;
        bool await_ready() const { return false; }
        void await_suspend(Handle waiting);
        void await_resume() const {}
    };

    template <class Op>
    struct OperationAwaiter {
        std::shared_ptr<Op> operation;
        bool await_ready() const { return !operation || operation->isDone(); }
        void await_suspend(Handle waiting) {
            WaitAwaiter{{WaitCondition::Kind::Operation, 0.0, {}, operation}}.await_suspend(waiting);
        }
        std::shared_ptr<Op> await_resume() const { return operation; }
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;  // the routine that awaits this one

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        template <class Op, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, Op>>>
        OperationAwaiter<Op> await_transform(std::shared_ptr<Op> operation) {
            return {std::move(operation)};
        }
        template <class Awaitable>
        Awaitable&& await_transform(Awaitable&& awaitable) {
            return std::forward<Awaitable>(awaitable);
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    // Awaiting a routine runs it inside the awaiting one and resumes the awaiter when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting);
    void await_resume() const noexcept {}

    Handle handle() const { return handle_; }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// The awaitables of a routine.
inline Routine::WaitAwaiter nextFrame() { return {{WaitCondition::Kind::NextFrame, 0.0, {}, {}}}; }
Routine::WaitAwaiter seconds(double scaledSeconds);        // scaled game time
Routine::WaitAwaiter secondsRealtime(double realSeconds);  // unaffected by the time scale
Routine::WaitAwaiter until(std::function<bool()> ready);   // checked once a frame

// Identifies a started routine, for StopCoroutine.
struct Coroutine {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
