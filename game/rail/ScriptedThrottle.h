#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/SplineBasedLocomotive.h"

// One entry of a throttle schedule: from `time` seconds on, the throttle is `throttle`.
struct ThrottleStep {
    float time = 0.0f;
    float throttle = 0.0f;
};

RAILDUTY_RECORD(ThrottleStep, FIELD(time), FIELD(throttle));

// A driver for demonstrations and checks: writes a throttle schedule to a locomotive every frame,
// as the driving display does with its slider; logs the speed every `logInterval` seconds when
// content asks for it.
class ScriptedThrottle final : public engine::Behaviour {
    RAILDUTY_REFLECT(ScriptedThrottle);

public:
    engine::Ref<SplineBasedLocomotive> locomotive;
    std::vector<ThrottleStep> steps;  // in time order
    bool startEngine = true;
    float logInterval = 0.0f;  // seconds; 0 (the default) logs nothing

    // Drops the schedule: the throttle stays at 0 from now on (with automatic brakes, a full brake).
    void CutThrottle();

    float Throttle() const { return throttle_; }

protected:
    void Start() override;
    void Update() override;

private:
    float elapsed_ = 0.0f;
    float nextLog_ = 0.0f;
    float throttle_ = 0.0f;
    bool cut_ = false;
};

RAILDUTY_BEHAVIOUR(ScriptedThrottle, FIELD(locomotive), FIELD(steps), FIELD(startEngine), FIELD(logInterval),
                   OPERATION(CutThrottle));
