/*
 * Sets the goal speed limit when a locomotive collider enters and passes stay events from
 * locomotive or coach colliders on to CustomMode.
 */
#include "game/modes/RoundComplete_sensor.h"

#include "game/cab/SignalSystem.h"
#include "game/modes/CustomMode.h"
#include "game/modes/sensor_tags.h"

void RoundComplete_sensor::OnTriggerEnter(engine::Collider* other) {
    if (!modes::IsLocomotive(other)) return;
    if (SignalSystem* signals = SignalSystem::instance.Get()) signals->ChangeSpeedLimit(kGoalSpeedLimit);
}

void RoundComplete_sensor::OnTriggerStay(engine::Collider* other) {
    if (!modes::IsTrainOrCoach(other)) return;
    CustomMode* controller = CustomMode::instance.Get();
    // Stay events repeat, so GameWin ends the requests once it is set.
    if (controller && !controller->GameWin) controller->LevelCompleted();
}
