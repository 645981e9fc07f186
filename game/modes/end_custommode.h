#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// The end of a custom-mode trip's line: every locomotive or coach collider that runs into it fails
// the journey, whatever state the journey is in.
class end_custommode final : public engine::Behaviour {
protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(end_custommode);
