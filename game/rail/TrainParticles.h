#pragma once
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/media/media.h"

// The effect systems of a locomotive: chimney smoke and the sparks at the brake shoes.
struct VFX {
    engine::Ref<engine::ParticleSystem> smokeParticles;
    std::vector<engine::Ref<engine::ParticleSystem>> brakingSparksParticles;
    float minSmokeEmission = 2.0f;   // particles a second at zero throttle
    float maxSmokeEmission = 60.0f;  // at full throttle
};

// Drives the smoke from the throttle and engine state and the sparks from speed and brake. The
// locomotive's content fills `vfx` in place.
class TrainParticles {
public:
    TrainParticles() = default;
    explicit TrainParticles(VFX systems);

    // Takes the spark systems' transforms as they stand (the vehicle calls it as it starts and
    // when its spark list changes) and makes the emission range positive.
    void Prepare();

    // currentSpeed in metres per second; localDirection 1 forward, -1 backward, 0 at rest.
    void UpdateVFX(float currentSpeed, float acceleration, float brake, bool enginesOn, bool smokeEnabled,
                   bool brakingParticlesEnabled, int localDirection);

    VFX vfx;

private:
    std::vector<engine::Ref<engine::Transform>> sparksTransforms_;
    // Sparks fly back from the shoes: running backward they are turned round.
    glm::quat _reversedRotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0.0f, 1.0f, 0.0f));
};
