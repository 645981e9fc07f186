#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/core/behaviour.h"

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
    engine::Transform* transform_ = nullptr;  // the object's own, which lives as long as this wheel
    float speed_ = 0.0f;
    float brake_ = 0.0f;
    float turnedDegrees_ = 0.0f;
    // The turn of the last frame: at a steady speed and frame time the same one applies again.
    float lastStepDegrees_ = 0.0f;
    glm::quat lastStep_{1.0f, 0.0f, 0.0f, 0.0f};
};
