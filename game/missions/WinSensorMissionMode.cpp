/*
 * Asks the active mission to complete while a train part stays inside, until GameWin shows it is
 * decided.
 */
#include "game/missions/WinSensorMissionMode.h"

#include "game/missions/MissionMode.h"
#include "game/modes/sensor_tags.h"

void WinSensorMissionMode::OnTriggerStay(engine::Collider* other) {
    if (!modes::IsTrainOrCoach(other)) return;
    MissionMode* controller = MissionMode::instance.Get();
    if (controller && !controller->GameWin) controller->LevelCompleted();
}
