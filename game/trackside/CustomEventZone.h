#pragma once
#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// A trigger volume that runs whatever its scene wires to it when a locomotive enters.
class CustomEventZone final : public engine::Behaviour {
    RAILDUTY_REFLECT(CustomEventZone);

public:
    engine::ConfiguredEvent _customEvents;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(CustomEventZone, FIELD(_customEvents));
