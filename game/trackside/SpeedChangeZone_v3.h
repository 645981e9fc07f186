#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// A trigger volume that gives a locomotive a new top speed; the locomotive eases toward it at its
// own rates.
class SpeedChangeZone_v3 final : public engine::Behaviour {
    RAILDUTY_REFLECT(SpeedChangeZone_v3);

public:
    float TargetSpeed() const { return _targetSpeed; }
    void SetTargetSpeed(float value);

protected:
    void OnTriggerEnter(engine::Collider* other) override;

private:
    float _targetSpeed = 65.0f;  // in the locomotive's own unit
};

RAILDUTY_BEHAVIOUR(SpeedChangeZone_v3, FIELD(_targetSpeed));
