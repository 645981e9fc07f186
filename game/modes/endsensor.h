#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// The end of the line past the goal, in passenger-duty levels and missions: every locomotive or
// coach collider that runs into it fails the level of whichever controller the scene runs, won
// or not.
class endsensor final : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(endsensor);
