#pragma once
#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// Runs its Action each time its object becomes active: mission steps that show an object get its
// follow-up steps for free.
class Onenable_invoke final : public engine::Behaviour {
public:
    engine::ConfiguredEvent Action;

protected:
    void OnEnable() override { Action.Invoke(); }
};

RAILDUTY_BEHAVIOUR(Onenable_invoke, FIELD(Action));
