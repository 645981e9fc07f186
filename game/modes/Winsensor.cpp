/*
 * Lowers the speed limit when the locomotive enters, then asks Game_Controller to complete the
 * level while a locomotive or coach collider stays inside, stopping once GameWin is true.
 */
#include "game/modes/Winsensor.h"

#include "game/cab/SignalSystem.h"
#include "game/modes/Game_Controller.h"
#include "game/modes/sensor_tags.h"

void Winsensor::OnTriggerEnter(engine::Collider* other) {
    if (!modes::IsLocomotive(other)) return;
    if (SignalSystem* signals = SignalSystem::instance.Get()) signals->ChangeSpeedLimit(kGoalSpeedLimit);
}

void Winsensor::OnTriggerStay(engine::Collider* other) {
    if (!modes::IsTrainOrCoach(other)) return;
    Game_Controller* controller = Game_Controller::instance.Get();
    if (controller && !controller->GameWin) controller->LevelCompleted();
}
