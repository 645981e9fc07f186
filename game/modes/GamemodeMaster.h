#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

// Every gameplay scene holds one: before the first frame it reads the stored play mode and
// activates exactly one of the three (inactive) mode-controller objects.
class GamemodeMaster final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> PassengerDuty;
    engine::Ref<engine::GameObject> CustomMode;
    engine::Ref<engine::GameObject> MissionMode;

protected:
    void Start() override;
};

RAILDUTY_BEHAVIOUR(GamemodeMaster, FIELD(PassengerDuty), FIELD(CustomMode), FIELD(MissionMode));
