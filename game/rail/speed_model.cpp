#include "game/rail/speed_model.h"

#include <algorithm>
#include <cmath>

namespace rail {

void StepSpeed(const SpeedSettings& settings, SpeedState& state, float deltaTime) {
    // A raised top speed is climbed at the acceleration rate, a lowered one left at the braking
    // rate, so a speed limit never snaps the train down.
    if (state.currentMaxSpeed < settings.maxSpeed) {
        state.currentMaxSpeed =
            Approach(state.currentMaxSpeed, settings.maxSpeed, deltaTime * settings.accelerationRate);
    }
    if (state.currentMaxSpeed > settings.maxSpeed) {
        state.currentMaxSpeed =
            Approach(state.currentMaxSpeed, settings.maxSpeed, deltaTime * settings.brakingDecelerationRate);
    }

    if (settings.automaticBrakes) state.brake = 1.0f - std::abs(state.acceleration);
    if (!settings.enginesOn && settings.automaticBrakes) state.brake = 1.0f;
    if (settings.emergencyBrakes) {
        state.acceleration = 0.0f;
        state.brake = 1.0f;
    }

    const float accelerationForce = std::abs(state.acceleration * settings.accelerationRate);
    const float brakingForce = std::abs(state.brake * settings.brakingDecelerationRate);

    float rate;
    if (state.acceleration != 0.0f && settings.enginesOn) {
        rate = std::abs(accelerationForce - brakingForce);
    } else {
        rate = std::abs(settings.inertiaDecelerationRate);
        if (state.brake != 0.0f && brakingForce > rate) rate = brakingForce;
    }

    const float step = deltaTime * rate;
    float target;
    if (state.acceleration == 0.0f || !settings.enginesOn || brakingForce > accelerationForce) {
        target = Approach(state.currentSpeed, 0.0f, step);
    } else {
        const float top = state.currentMaxSpeed;
        if (state.acceleration > 0.0f) {
            target = std::min(Approach(state.currentSpeed, top * std::min(state.acceleration, 1.0f), step), top);
        } else {
            target = std::max(Approach(state.currentSpeed, -top * std::min(-state.acceleration, 1.0f), step), -top);
        }
    }
    state.targetSpeed = target;

    // Already faster than the target (a lowered limit, a released throttle): the target is taken
    // at once, as it was itself approached from the current speed at the frame's rate.
    if (std::abs(state.currentSpeed) >= std::abs(target)) {
        state.currentSpeed = target;
    } else {
        state.currentSpeed = Approach(state.currentSpeed, target, step);
    }
}

}  // namespace rail
