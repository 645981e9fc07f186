#include "game/rail/TrainParticles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

TrainParticles::TrainParticles(VFX vfx) : vfx_(std::move(vfx)) {
    sparksTransforms_.reserve(vfx_.brakingSparksParticles.size());
    for (const auto& sparks : vfx_.brakingSparksParticles) {
        sparksTransforms_.push_back(sparks ? sparks->transform() : nullptr);
    }
}

void TrainParticles::UpdateVFX(float currentSpeed, float acceleration, float brake, bool enginesOn, bool smokeEnabled,
                               bool brakingParticlesEnabled, int localDirection) {
    if (smokeEnabled) {
        if (engine::ParticleSystem* smoke = vfx_.smokeParticles.Get()) {
            if (smoke->isPlaying()) {
                const float rate = vfx_.minSmokeEmission + std::min(std::abs(acceleration), 1.0f) *
                                                               (vfx_.maxSmokeEmission - vfx_.minSmokeEmission);
                if (smoke->emissionRate != rate) smoke->emissionRate = rate;
            }
            if (enginesOn && !smoke->isPlaying()) {
                smoke->Play();
            } else if (!enginesOn && smoke->isPlaying()) {
                smoke->Stop();
            }
        }
    }

    if (!brakingParticlesEnabled || vfx_.brakingSparksParticles.empty()) return;
    const bool sparking = std::abs(currentSpeed) > 1.0f && brake > 0.5f;
    for (std::size_t i = 0; i < vfx_.brakingSparksParticles.size(); ++i) {
        engine::ParticleSystem* sparks = vfx_.brakingSparksParticles[i].Get();
        if (!sparks) continue;
        if (!sparking) {
            if (sparks->isPlaying()) sparks->Stop();
            continue;
        }
        if (!sparks->isPlaying()) sparks->Play();
        if (sparks->isPlaying()) {
            engine::Transform* t = i < sparksTransforms_.size() ? sparksTransforms_[i].Get() : nullptr;
            if (!t) continue;
            // At rest (direction 0) the sparks keep whichever way they last pointed.
            if (localDirection >= 1) {
                t->localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            } else if (localDirection < 0) {
                t->localRotation = _reversedRotation;
            }
        }
    }
}
