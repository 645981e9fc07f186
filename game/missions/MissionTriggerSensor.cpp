#include "game/missions/MissionTriggerSensor.h"

#include "engine/physics/colliders.h"

engine::Event<int> MissionTriggerSensor::_missioncheckpoint;

void MissionTriggerSensor::OnTriggerEnter(engine::Collider* other) {
    // No one-shot guard: a train entering again runs the steps again.
    if (other && other->CompareTag("Train")) Action.Invoke();
}

void MissionTriggerSensor::TriggerCheckpoint() { _missioncheckpoint.Invoke(checkpointId); }
