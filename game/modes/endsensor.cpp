/*
 * Turns the entry of a locomotive or coach collider into a level failure.
 */
#include "game/modes/endsensor.h"

#include "game/missions/MissionMode.h"
#include "game/modes/Game_Controller.h"
#include "game/modes/sensor_tags.h"

void endsensor::OnTriggerEnter(engine::Collider* other) {
    if (!modes::IsTrainOrCoach(other)) return;
    // The two instances are tested separately, so a controller the scene lacks is skipped.
    if (Game_Controller* career = Game_Controller::instance.Get()) career->LevelFail();
    if (MissionMode* mission = MissionMode::instance.Get()) mission->LevelFail();
}
