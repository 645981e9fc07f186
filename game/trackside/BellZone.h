#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/trackside/trackside_enums.h"

// A trigger volume that starts a locomotive's bell (at the start of a station or a town) or stops
// it (at the end); a bell already in the wanted state is left alone.
class BellZone final : public engine::Behaviour {
    RAILDUTY_REFLECT(BellZone);

public:
    ZoneTriggerType _triggerType = ZoneTriggerType::Activate;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(BellZone, FIELD(_triggerType));
