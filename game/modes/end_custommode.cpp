/*
 * Reports the entry of a locomotive or coach collider to CustomMode as a failure; without a
 * controller instance, nothing happens.
 */
#include "game/modes/end_custommode.h"

#include "game/modes/CustomMode.h"
#include "game/modes/sensor_tags.h"

void end_custommode::OnTriggerEnter(engine::Collider* other) {
    if (!modes::IsTrainOrCoach(other)) return;
    if (CustomMode* controller = CustomMode::instance.Get()) controller->LevelFail();
}
