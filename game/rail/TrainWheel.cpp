/*
 * Turns a wheel by the angle rolled in one frame, reusing the last rotation while that angle stays
 * the same.
 */
#include "game/rail/TrainWheel.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

void TrainWheel::Awake() { transform_ = transform(); }

void TrainWheel::UpdateWheel(float brake, float speed) { UpdateWheel(brake, speed, engine::Time::deltaTime()); }

void TrainWheel::UpdateWheel(float brake, float speed, float deltaTime) {
    speed_ = speed;
    brake_ = brake;
    if (!visualWheels) return;
    const float step = StepDegrees(speed, radius, deltaTime);
    // A standing wheel leaves the stored step and its rotation as they were, still a matching
    // pair.
    if (step == 0.0f) return;
    if (step != lastStepDegrees_) {
        lastStepDegrees_ = step;
        lastStep_ = StepRotation(step);
    }
    Turn(step);
}
