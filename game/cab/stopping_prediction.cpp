/*
 * Converts both speeds and the braking rate to metres and seconds, then works out the distance
 * covered under constant deceleration.
 */
#include "game/cab/stopping_prediction.h"

#include <cmath>
#include <limits>

#include "game/rail/Speed.h"

namespace {

float ToMetresPerSecond(float value, SpeedUnits unit) {
    return unit == SpeedUnits::mph ? Speed::Convert_MPH_To_MPS(value) : Speed::Convert_KPH_To_MPS(value);
}

}  // namespace

StopPrediction PredictStop(float speed, float brakingRate, SpeedUnits unit, float distanceToGoal, float targetSpeed) {
    const float from = ToMetresPerSecond(std::abs(speed), unit);
    const float to = ToMetresPerSecond(std::abs(targetSpeed), unit);
    const float deceleration = ToMetresPerSecond(std::abs(brakingRate), unit);
    StopPrediction prediction;
    // Tested before the braking rate, so a train already slow enough needs 0 m even without
    // brakes.
    if (from <= to) {
        prediction.stoppingDistance = 0.0f;
    } else if (deceleration <= 0.0f) {
        prediction.stoppingDistance = std::numeric_limits<float>::infinity();
    } else {
        // From 20 m/s to 0 at 1 m/s²: 400 / 2 = 200 m.
        prediction.stoppingDistance = (from * from - to * to) / (2.0f * deceleration);
    }
    prediction.spare = distanceToGoal - prediction.stoppingDistance;
    return prediction;
}
