/*
 * Sets a locomotive's smoke rate and switches its smoke and brake sparks on and off. Prepare()
 * must run after the spark list is filled or changed, because the update turns the sparks through
 * the transforms gathered there. Smoke and sparks are handled independently, each behind its own
 * enabling flag.
 */
#include "game/rail/TrainParticles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

TrainParticles::TrainParticles(VFX systems) : vfx(std::move(systems)) { Prepare(); }

void TrainParticles::Prepare() {
    // Only the signs are dropped, so -2 becomes 2; the two limits are not put in order.
    vfx.minSmokeEmission = std::abs(vfx.minSmokeEmission);
    vfx.maxSmokeEmission = std::abs(vfx.maxSmokeEmission);
    sparksTransforms_.clear();
    sparksTransforms_.reserve(vfx.brakingSparksParticles.size());
    for (const auto& sparks : vfx.brakingSparksParticles) {
        // An empty entry is kept as null so that index i means the same system in both lists.
        sparksTransforms_.push_back(sparks ? sparks->transform() : nullptr);
    }
}

void TrainParticles::UpdateVFX(float currentSpeed, float acceleration, float brake, bool enginesOn, bool smokeEnabled,
                               bool brakingParticlesEnabled, int localDirection) {
    if (smokeEnabled) {
        if (engine::ParticleSystem* smoke = vfx.smokeParticles.Get()) {
            if (smoke->isPlaying()) {
                // With the default limits a throttle of 0.5 in either direction gives 2 + 0.5 * 58
                // = 31. The rate is set only while smoke plays, so smoke started below gets its
                // rate on the next call.
                const float rate = vfx.minSmokeEmission + std::min(std::abs(acceleration), 1.0f) *
                                                              (vfx.maxSmokeEmission - vfx.minSmokeEmission);
                if (smoke->emissionRate != rate) smoke->emissionRate = rate;
            }
            if (enginesOn && !smoke->isPlaying()) {
                smoke->Play();
            } else if (!enginesOn && smoke->isPlaying()) {
                smoke->Stop();
            }
        }
    }

    if (!brakingParticlesEnabled || vfx.brakingSparksParticles.empty()) return;
    // Both limits are strict: at exactly 1 m/s, or a brake of exactly 0.5, there are no sparks.
    const bool sparking = std::abs(currentSpeed) > 1.0f && brake > 0.5f;
    for (std::size_t i = 0; i < vfx.brakingSparksParticles.size(); ++i) {
        engine::ParticleSystem* sparks = vfx.brakingSparksParticles[i].Get();
        if (!sparks) continue;
        if (!sparking) {
            if (sparks->isPlaying()) sparks->Stop();
            continue;
        }
        if (!sparks->isPlaying()) sparks->Play();
        if (sparks->isPlaying()) {
            // The bounds test covers a spark list that has grown since Prepare(); such a system
            // plays but is not turned.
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
