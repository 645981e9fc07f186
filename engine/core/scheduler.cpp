/*
 * Runs the coroutines and timed calls of behaviours. Starting a routine runs it at once up to its
 * first wait, which the awaiter stores in the RoutineTask together with the handle to resume.
 * Step, called repeatedly, then makes the due timed calls, polls the stored waits and resumes the
 * routines that are ready. Routines that await one another share one task, whose leaf moves to the
 * inner routine and back out when that ends. Ending a task or call sets a flag, and the list entry
 * is erased later in Step, so a call or routine may stop itself while it runs.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// --- Routine ---------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held so far is destroyed first; Cancel relies on this when it assigns an empty
        // Routine to end a suspended task.
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) {
    auto& child = handle_.promise();
    child.task = awaiting.promise().task;
    child.continuation = awaiting;
    // Later resumes go straight to the innermost routine; the awaiting ones stay suspended until
    // it ends.
    if (child.task) child.task->leaf = handle_;
    return handle_;  // run the awaited routine now, inside the awaiting one's step
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    auto& promise = finished.promise();
    // A task cancelled during this step, by a stop or an exception, must not carry on in the
    // routine that awaited this one.
    const bool cancelled = promise.task && promise.task->cancelled;
    if (promise.continuation && !cancelled) {
        if (promise.task) promise.task->leaf = Handle::from_address(promise.continuation.address());
        return promise.continuation;
    }
    // With no continuation this is the outermost routine, so its end is the end of the task.
    if (promise.task && !promise.continuation) promise.task->finished = true;
    // Nothing is left to run here, so control returns to the resume call in Scheduler::Resume.
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Debug::LogError("routine ended by an exception");
    }
    // The whole task ends: an awaiting routine would resume on a half-done step otherwise.
    if (task) task->cancelled = true;
}

void Routine::WaitAwaiter::await_suspend(Handle waiting) {
    RoutineTask* task = waiting.promise().task;
    if (!task) return;
    task->leaf = waiting;
    task->wait = std::move(condition);
    // Ready asks for a frame count above this one, so a wait for the next frame that begins in
    // frame 10 ends in frame 11 at the earliest.
    task->suspendedFrame = Time::frameCount();
}

Routine::WaitAwaiter seconds(double scaledSeconds) {
    // The deadline is fixed when this is called: at time 2.0, seconds(0.5) waits until 2.5.
    return {{WaitCondition::Kind::ScaledTime, Time::timeAsDouble() + scaledSeconds, {}, {}}};
}

Routine::WaitAwaiter secondsRealtime(double realSeconds) {
    return {{WaitCondition::Kind::RealTime, Time::realtimeSinceStartup() + realSeconds, {}, {}}};
}

Routine::WaitAwaiter until(std::function<bool()> ready) {
    return {{WaitCondition::Kind::Predicate, 0.0, std::move(ready), {}}};
}

// --- Scheduler -------------------------------------------------------------------------------

namespace {
// Frame times such as 1/60 do not add up exactly; a wait of 0.5 s must end on the 30th frame.
constexpr double kClockSlack = 1e-7;
}  // namespace

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
    // Coroutine frames may hold Refs and shared operations; destroy them before the runtime.
    tasks_.clear();
    timedCalls_.clear();
}

Coroutine Scheduler::Start(Component* owner, Routine routine) {
    if (!routine.handle()) return {};
    auto task = std::make_unique<RoutineTask>();
    task->id = nextRoutineId_++;
    task->owner = owner->id();
    task->ownerObject = owner->gameObject()->id();
    task->leaf = routine.handle();
    task->root = std::move(routine);
    // The awaiters find the task through the promise, so this must be set before the first Resume.
    // Moving the Routine left the coroutine frame where it was, so the handle is still good.
    task->root.handle().promise().task = task.get();
    // The task lives on the heap, so this reference holds when tasks_ grows, even if the first
    // step starts further routines.
    RoutineTask& started = *task;
    tasks_.push_back(std::move(task));
    const Coroutine token{started.id};
    Resume(started);
    return token;
}

void Scheduler::Resume(RoutineTask& task) {
    // Resumes nest when a routine starts another: current_ goes from the outer task to the inner
    // one and back.
    RoutineTask* outer = current_;
    current_ = &task;
    task.running = true;
    task.leaf.resume();
    task.running = false;
    current_ = outer;
}

void Scheduler::Cancel(RoutineTask& task) {
    task.cancelled = true;
    // A routine that stops itself (or deactivates its own object) is still on the stack: its frame
    // is destroyed by the next Prune, after it has suspended.
    if (!task.running) task.root = Routine();
}

void Scheduler::Stop(Coroutine routine) {
    for (auto& task : tasks_)
        if (task->id == routine.id) Cancel(*task);
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& task : tasks_)
        if (task->owner == owner->id()) Cancel(*task);
}

void Scheduler::StopAllOnObject(const GameObject* object) {
    for (auto& task : tasks_)
        if (task->ownerObject == object->id()) Cancel(*task);
}

std::size_t Scheduler::runningRoutines() const {
    return static_cast<std::size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished && !t->cancelled; }));
}

int Scheduler::Invoke(Component* owner, std::function<void()> call, double delay, double repeatRate) {
    const int id = nextCallId_++;
    // At time 10, a delay of 2 and a rate of 3 give calls due at 12, 15 and 18.
    timedCalls_.push_back({id, owner->id(), std::move(call), Time::timeAsDouble() + delay, repeatRate});
    return id;
}

void Scheduler::CancelInvokes(const Component* owner) {
    // Entries are flagged rather than erased, because this may be called from a timed call while
    // Step is going through them.
    for (auto& call : timedCalls_)
        if (call.owner == owner->id()) call.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* owner) const {
    return std::any_of(timedCalls_.begin(), timedCalls_.end(),
                       [&](const TimedCall& c) { return !c.cancelled && c.owner == owner->id(); });
}

bool Scheduler::Ready(const RoutineTask& task) const {
    const auto& w = task.wait;
    switch (w.kind) {
        case WaitCondition::Kind::NextFrame: return Time::frameCount() > task.suspendedFrame;
        case WaitCondition::Kind::ScaledTime: return Time::timeAsDouble() + kClockSlack >= w.until;
        case WaitCondition::Kind::RealTime: return Time::realtimeSinceStartup() + kClockSlack >= w.until;
        // An empty predicate counts as ready, so the routine goes on at the next step instead of
        // waiting forever.
        case WaitCondition::Kind::Predicate: return !w.ready || w.ready();
        case WaitCondition::Kind::Operation: return !w.operation || w.operation->isDone();
    }
    return true;
}

void Scheduler::Step() {
    // Timed calls first, earliest due first; a call added now waits at least until the next step.
    const double now = Time::timeAsDouble() + kClockSlack;
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < timedCalls_.size(); ++i)
        if (!timedCalls_[i].cancelled && timedCalls_[i].due <= now) due.push_back(i);
    // Calls due at the same time keep the order in which they were added.
    std::stable_sort(due.begin(), due.end(),
                     [&](std::size_t a, std::size_t b) { return timedCalls_[a].due < timedCalls_[b].due; });
    std::vector<int> dueIds;
    for (std::size_t i : due) dueIds.push_back(timedCalls_[i].id);
    for (int id : dueIds) {
        auto it = std::find_if(timedCalls_.begin(), timedCalls_.end(), [&](const TimedCall& c) { return c.id == id; });
        // An earlier call in this same step may have cancelled this one.
        if (it == timedCalls_.end() || it->cancelled) continue;
        if (!Object::Find(it->owner)) {
            it->cancelled = true;
            continue;
        }
        auto call = it->call;  // the call may add timed calls and so move the vector
        // Updated before the call runs, so a CancelInvoke inside it also ends the repetition. The
        // next time counts from the due time, not from now, so late frames cause no drift. At most
        // one call is made per step: due at 1.0 with a rate of 0.1, a step at 1.35 calls once and
        // leaves 1.1, and later steps catch up.
        if (it->repeatRate > 0)
            it->due += it->repeatRate;
        else
            it->cancelled = true;
        call();
    }
    timedCalls_.erase(
        std::remove_if(timedCalls_.begin(), timedCalls_.end(), [](const TimedCall& c) { return c.cancelled; }),
        timedCalls_.end());

    // Routines started during this walk already ran their first step and are not walked.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A resumed routine may start others and make tasks_ reallocate; the reference stays good
        // because the vector holds pointers.
        RoutineTask& task = *tasks_[i];
        if (task.finished || task.cancelled) continue;
        if (!Object::Find(task.owner)) {
            Cancel(task);
            continue;
        }
        if (Ready(task)) Resume(task);
    }
    Prune();
}

void Scheduler::Prune() {
    std::vector<std::unique_ptr<RoutineTask>> keep;
    std::vector<std::unique_ptr<RoutineTask>> done;
    for (auto& task : tasks_) {
        // A task still on the stack is kept even if cancelled, since its frame is in use; its flag
        // lets a later Prune remove it.
        if (task->running)
            keep.push_back(std::move(task));
        else if (task->finished || task->cancelled)
            done.push_back(std::move(task));
        else
            keep.push_back(std::move(task));
    }
    tasks_ = std::move(keep);
    // Destroying a frame may release the last reference to something that starts new routines;
    // the list is already consistent when that happens.
    done.clear();
}

// --- Behaviour -------------------------------------------------------------------------------

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                        (gameObject() ? gameObject()->name : std::string("?")) + "' is inactive!");
        // The routine is dropped without having run its first step.
        return {};
    }
    return Lifecycle::Current().scheduler().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(Coroutine routine) { Lifecycle::Current().scheduler().Stop(routine); }
// When one of those routines makes this call itself, its code goes on to the next wait before it
// ends.
void Behaviour::StopAllCoroutines() { Lifecycle::Current().scheduler().StopAll(this); }

void Behaviour::Invoke(std::function<void()> call, float delay) {
    Lifecycle::Current().scheduler().Invoke(this, std::move(call), delay, 0.0);
}

// A repeatRate of zero or less makes a single call, as Invoke does.
void Behaviour::InvokeRepeating(std::function<void()> call, float delay, float repeatRate) {
    Lifecycle::Current().scheduler().Invoke(this, std::move(call), delay, repeatRate);
}

void Behaviour::CancelInvoke() { Lifecycle::Current().scheduler().CancelInvokes(this); }
bool Behaviour::IsInvoking() const { return Lifecycle::Current().scheduler().IsInvoking(this); }

}  // namespace engine
