#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/trackside/trackside_enums.h"

// A trigger volume that negates a locomotive's throttle, always or only for one sign of it.
class ReverseDirectionZone final : public engine::Behaviour {
    RAILDUTY_REFLECT(ReverseDirectionZone);

public:
    ReverseDirectionMode _reverseDirectionMode = ReverseDirectionMode::Always;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(ReverseDirectionZone, FIELD(_reverseDirectionMode));
