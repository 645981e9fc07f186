#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// A trigger volume before a crossing or a tunnel: a locomotive entering it sounds its horn.
class HonkZone_v3 final : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(HonkZone_v3);
