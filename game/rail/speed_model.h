#pragma once

// The locomotive's speed model without its scene object: throttle, brake, engine switch and rates
// in, eased top speed, target and current speed out. Every speed and rate is in the locomotive's
// own unit (km/h or mph, rates per second).
namespace rail {

// y when it lies within s of x, else x moved by s toward y.
inline float Approach(float x, float y, float s) {
    const float gap = y - x;
    if ((gap < 0.0f ? -gap : gap) <= s) return y;
    return gap > 0.0f ? x + s : x - s;
}

// The editor-set settings the model reads; rates and the top speed are kept as absolute values by
// the locomotive's setters.
struct SpeedSettings {
    bool enginesOn = false;
    bool automaticBrakes = true;
    bool emergencyBrakes = false;
    float maxSpeed = 70.0f;
    float accelerationRate = 5.0f;
    float brakingDecelerationRate = 5.0f;
    float inertiaDecelerationRate = 3.0f;
};

// What the model changes: the throttle and brake (overridden by automatic and emergency brakes)
// and the three speeds.
struct SpeedState {
    float acceleration = 0.0f;
    float brake = 0.0f;
    float currentMaxSpeed = 70.0f;
    float targetSpeed = 0.0f;
    float currentSpeed = 0.0f;
};

// One frame of `deltaTime` seconds, steps 1 to 8 of the frame (the follower's step comes after).
void StepSpeed(const SpeedSettings& settings, SpeedState& state, float deltaTime);

}  // namespace rail
