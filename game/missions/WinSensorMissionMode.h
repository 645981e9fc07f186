#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// The goal of a mission: while any part of the train stands in its volume it asks the mission
// controller to complete (the controller decides whether the driven locomotive has stopped).
class WinSensorMissionMode final : public engine::Behaviour {
protected:
    void OnTriggerStay(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(WinSensorMissionMode);
