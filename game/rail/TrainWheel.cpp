#include "game/rail/TrainWheel.h"

#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace {
constexpr float kDegreesPerRadian = 57.2958f;
}

void TrainWheel::Awake() { transform_ = transform(); }

void TrainWheel::UpdateWheel(float brake, float speed) { UpdateWheel(brake, speed, engine::Time::deltaTime()); }

void TrainWheel::UpdateWheel(float brake, float speed, float deltaTime) {
    speed_ = speed;
    brake_ = brake;
    if (!visualWheels) return;
    // Degrees a second; a wheel without a radius turns by the speed itself rather than dividing
    // by zero.
    const float angularSpeed = radius != 0.0f ? speed / radius * kDegreesPerRadian : speed * kDegreesPerRadian;
    const float step = angularSpeed * deltaTime;
    if (step == 0.0f) return;
    if (step != lastStepDegrees_) {
        lastStepDegrees_ = step;
        lastStep_ = glm::angleAxis(glm::radians(step), glm::vec3(1.0f, 0.0f, 0.0f));
    }
    if (!transform_) transform_ = transform();
    const glm::quat turned = transform_->localRotation * lastStep_;
    // A product of unit rotations drifts from unit length by rounding only: one Newton step of
    // 1 / sqrt from 1 takes it back, without a square root for every wheel of every train.
    const float lengthSquared = glm::dot(turned, turned);
    transform_->localRotation = std::abs(lengthSquared - 1.0f) < 1e-3f ? turned * (1.5f - 0.5f * lengthSquared)
                                                                        : glm::normalize(turned);
    turnedDegrees_ += step;
}

RAILDUTY_BEHAVIOUR(TrainWheel, FIELD(visualWheels), FIELD(radius));
