#pragma once
#include "game/rail/TrainEnums.h"

// Where a train braking from now on comes to a stop, compared with where it has to stop. The
// driver's aid in the cab and the level-checking autopilot read the same prediction, so what one
// shows is what the other drives by.
struct StopPrediction {
    // Metres run from now until the speed is down to the target speed.
    float stoppingDistance = 0.0f;
    // Distance to the goal minus the stopping distance: how many metres later braking may start.
    // Negative: braking at this rate from now on ends past the goal.
    float spare = 0.0f;

    bool MustBrake() const { return spare <= 0.0f; }
};

// `speed` and `targetSpeed` in the locomotive's own unit (signed speeds count by their size),
// `brakingRate` in that unit per second, `distanceToGoal` in metres along the route (negative once
// past it). The braking is taken as constant, which is what the speed model does at a fixed
// brake. A train that cannot brake (rate 0) never stops: its stopping distance is infinite.
StopPrediction PredictStop(float speed, float brakingRate, SpeedUnits unit, float distanceToGoal,
                           float targetSpeed = 0.0f);
