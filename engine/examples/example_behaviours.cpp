/*
 * Three sample components: one moves its object every frame, one logs what crosses its trigger,
 * and one starts a coroutine that waits, logs and finally invokes a configured event.
 */
#include "engine/examples/example_behaviours.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/colliders.h"

namespace engine::examples {

void Mover::Update() { transform()->Translate(velocity * Time::deltaTime()); }

void TriggerLogger::OnTriggerEnter(Collider* other) {
    Debug::Log(fmt::format("{}: {} entered at t={:.2f}", label, other->gameObject()->name, Time::time()));
}

void TriggerLogger::OnTriggerExit(Collider* other) {
    Debug::Log(fmt::format("{}: {} left at t={:.2f}", label, other->gameObject()->name, Time::time()));
}

void TimedLog::Start() { StartCoroutine(Run()); }

Routine TimedLog::Run() {
    // With delay 2 and repeat 3, onDone comes after three waits, about 6 seconds; with repeat 0 it
    // comes without a wait.
    for (int i = 1; i <= repeat; ++i) {
        co_await seconds(delay);
        if (!message.empty()) Debug::Log(fmt::format("{} {} of {} at t={:.2f}", message, i, repeat, Time::time()));
    }
    onDone.Invoke();
}

}  // namespace engine::examples
