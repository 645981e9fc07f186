#pragma once
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"

// A wheel set of a railway vehicle. The vehicle hands it the train's speed and brake every frame;
// a visual wheel turns about its local x axis as if it rolled along the rail. Wheels driven by
// physics (visualWheels off) only keep what they are given.
class TrainWheel final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrainWheel);

public:
    bool visualWheels = true;
    float radius = 0.5f;  // metres

    // Called by the vehicle once a frame: speed in metres per second, brake 0 to 1. Turning here
    // rather than in an Update of its own keeps a long train to one call per vehicle and frame.
    void UpdateWheel(float brake, float speed);
    // The same with the frame time read once by the caller for all its wheels.
    void UpdateWheel(float brake, float speed, float deltaTime);

    // The turn one frame gives a wheel of a given radius, shared by the wheels of one vehicle:
    // most have the same radius, and the angle and its rotation are then worked out once.
    struct FrameTurn {
        float radius = std::nanf("");  // no radius compares equal to this: the first wheel works it out
        float stepDegrees = 0.0f;
        bool rotationReady = false;
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    // UpdateWheel(brake, speed, deltaTime) with the step taken from (or worked out into) `turn`.
    void UpdateWheel(float brake, float speed, float deltaTime, FrameTurn& turn) {
        speed_ = speed;
        brake_ = brake;
        if (!visualWheels) return;
        if (radius != turn.radius) {
            turn.radius = radius;
            turn.stepDegrees = StepDegrees(speed, radius, deltaTime);
            turn.rotationReady = false;
        }
        const float step = turn.stepDegrees;
        if (step == 0.0f) return;
        if (step != lastStepDegrees_) {
            if (!turn.rotationReady) {
                turn.rotation = StepRotation(step);
                turn.rotationReady = true;
            }
            lastStepDegrees_ = step;
            lastStep_ = turn.rotation;
        }
        Turn(step);
    }

    float speed() const { return speed_; }
    float brake() const { return brake_; }
    // Degrees turned since the wheel was made, for the front end and tests.
    float turnedDegrees() const { return turnedDegrees_; }
    // Asks the memory system for this wheel's transform ahead of UpdateWheel: a train's wheels
    // are scattered objects, and fetching them one after the other is most of their cost.
    void PrefetchTransform() const {
        if (transform_) __builtin_prefetch(transform_, 1);
    }

protected:
    void Awake() override;

private:
    // Degrees turned in one frame; a wheel without a radius turns by the speed itself rather than
    // dividing by zero.
    static float StepDegrees(float speed, float radius, float deltaTime) {
        constexpr float kDegreesPerRadian = 57.2958f;
        const float angularSpeed = radius != 0.0f ? speed / radius * kDegreesPerRadian : speed * kDegreesPerRadian;
        return angularSpeed * deltaTime;
    }
    static glm::quat StepRotation(float stepDegrees) {
        return glm::angleAxis(glm::radians(stepDegrees), glm::vec3(1.0f, 0.0f, 0.0f));
    }
    // Applies lastStep_, which is the rotation of `step` degrees.
    void Turn(float step) {
        if (!transform_) transform_ = transform();
        const glm::quat turned = transform_->localRotation * lastStep_;
        // A product of unit rotations drifts from unit length by rounding only: one Newton step of
        // 1 / sqrt from 1 takes it back, without a square root for every wheel of every train.
        const float lengthSquared = glm::dot(turned, turned);
        transform_->localRotation =
            std::abs(lengthSquared - 1.0f) < 1e-3f ? turned * (1.5f - 0.5f * lengthSquared) : glm::normalize(turned);
        turnedDegrees_ += step;
    }

    engine::Transform* transform_ = nullptr;  // the object's own, which lives as long as this wheel
    float speed_ = 0.0f;
    float brake_ = 0.0f;
    float turnedDegrees_ = 0.0f;
    // The turn of the last frame: at a steady speed and frame time the same one applies again.
    float lastStepDegrees_ = 0.0f;
    glm::quat lastStep_{1.0f, 0.0f, 0.0f, 0.0f};
};

RAILDUTY_BEHAVIOUR(TrainWheel, FIELD(visualWheels), FIELD(radius));
