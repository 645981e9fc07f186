#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// The goal platform of a custom-mode trip. While any part of the train stands in its volume it
// asks the custom-mode controller to complete the trip (the controller decides whether the train
// has stopped); the locomotive entering it drops the limit to 20.
class RoundComplete_sensor final : public engine::Behaviour {
public:
    static constexpr int kGoalSpeedLimit = 20;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(RoundComplete_sensor);
