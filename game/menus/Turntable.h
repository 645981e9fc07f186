#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// Turns its object slowly about the vertical axis, like the turntable of a locomotive shed, so a
// vehicle on display shows every side without a touch. Scaled time: a paused menu stands still.
class Turntable final : public engine::Behaviour {
public:
    float degreesPerSecond = 12.0f;

protected:
    void Update() override;
};

RAILDUTY_BEHAVIOUR(Turntable, FIELD(degreesPerSecond));
