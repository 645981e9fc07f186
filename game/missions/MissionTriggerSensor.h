#pragma once
#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"

// The type of a checkpoint handler: it is told the number of the checkpoint reached.
using MissionCheckpoint = engine::Delegate<int>;

// A volume on the track that runs its Action each time a locomotive enters it (coaches and wagons
// are ignored), and that can report its checkpoint number to the active mission scripts. Scenes
// usually wire Action to this sensor's own TriggerCheckpoint.
class MissionTriggerSensor final : public engine::Behaviour {
public:
    // Every mission script listens while it is active; nobody when no mission runs.
    static engine::Event<int> _missioncheckpoint;

    int checkpointId = 0;
    engine::ConfiguredEvent Action;

    void TriggerCheckpoint();

protected:
    void OnTriggerEnter(engine::Collider* other) override;
};

RAILDUTY_BEHAVIOUR(MissionTriggerSensor, FIELD(checkpointId), FIELD(Action), OPERATION(TriggerCheckpoint));
