#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// A speed board's trigger volume on the track: the locomotive passing it announces the limit of
// the stretch ahead to the signal system. Coaches and anything else crossing it are ignored.
class SpeedLimitSensor final : public engine::Behaviour {
    RAILDUTY_REFLECT(SpeedLimitSensor);

public:
    int SpeedLimit = 0;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(SpeedLimitSensor, FIELD(SpeedLimit));
