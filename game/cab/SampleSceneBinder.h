#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// Stands in for a mode controller in a hand-made scene: before the first frame it binds the train
// standing in the scene to the driving display and gives the train's camera rig its follow
// targets, as the mode controllers do for the trains they compose. Scenes with a mode controller
// do not need it.
class SampleSceneBinder final : public engine::Behaviour {
    RAILDUTY_REFLECT(SampleSceneBinder);

public:
    engine::Ref<engine::GameObject> train;  // the train's root object
    // A hand on the throttle lever for unattended runs: the lever is put there at the start and
    // pulled back when the train reaches the end of its route. 0 leaves the lever to the player.
    float throttle = 0.0f;

protected:
    void Start() override;
};

RAILDUTY_BEHAVIOUR(SampleSceneBinder, FIELD(train), FIELD(throttle));
