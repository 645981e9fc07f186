#pragma once
#include <string>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/ILocomotive.h"

// On a locomotive: which tags mark passengers, handed before the first frame to the passenger
// volume of the locomotive and of every connected wagon. They share this list rather than a copy,
// so a change here reaches the whole train.
class PassengerTags final : public engine::Behaviour {
    RAILDUTY_REFLECT(PassengerTags);

public:
    bool kinematicWhileMoving = false;
    std::vector<std::string> passengerTags;

protected:
    void Start() override;

private:
    engine::Ref<ILocomotive> _locomotive;
};

RAILDUTY_BEHAVIOUR(PassengerTags, FIELD(kinematicWhileMoving), FIELD(passengerTags));
