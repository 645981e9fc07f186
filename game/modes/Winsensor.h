#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// The goal platform of a passenger-duty level. While any part of the train stands in its volume it
// asks the controller to complete the level (the controller decides whether the train has
// stopped); the locomotive entering it drops the limit to 20.
class Winsensor final : public engine::Behaviour {
public:
    static constexpr int kGoalSpeedLimit = 20;

protected:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(Winsensor);
