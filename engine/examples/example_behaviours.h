#pragma once
#include <string>

#include <glm/vec3.hpp>

#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

namespace engine::examples {

// Moves its object at a constant velocity (metres a second, world space).
class Mover final : public Behaviour {
public:
    glm::vec3 velocity{0.0f};

protected:
    void Update() override;
};

// Logs colliders entering and leaving its trigger volume.
class TriggerLogger final : public Behaviour {
public:
    std::string label = "trigger";

protected:
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
};

// A waiting routine: logs `message` after `delay` seconds of game time, `repeat` times, then runs
// its configured `onDone` step list. An empty `message` makes it a silent timer.
class TimedLog final : public Behaviour {
public:
    std::string message = "tick";
    float delay = 1.0f;
    int repeat = 1;
    ConfiguredEvent onDone;

protected:
    void Start() override;

private:
    Routine Run();
};

}  // namespace engine::examples

RAILDUTY_BEHAVIOUR(engine::examples::Mover, FIELD(velocity));
RAILDUTY_BEHAVIOUR(engine::examples::TriggerLogger, FIELD(label));
RAILDUTY_BEHAVIOUR(engine::examples::TimedLog, FIELD(message), FIELD(delay), FIELD(repeat), FIELD(onDone));
