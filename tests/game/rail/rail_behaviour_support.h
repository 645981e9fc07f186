/*
 * Supplies rail tests with track of known geometry and with doubles that count or record calls.
 * The builders create a game object, add a Spline and set its control points directly, so a test
 * can work out expected positions by hand. The two classes meet the rail code from opposite ends:
 * one is a follower whose protected hooks raise public counters, the other a locomotive that takes
 * routes and stores what it was handed.
 */
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/Route.h"
#include "game/rail/Spline.h"
#include "game/rail/SplineFollower.h"

namespace rail_behaviour_test {

// A one-curve straight piece from `from` to `to` (handles at the thirds), on its own object at the
// origin, so that local and world coordinates agree.
inline Spline* MakeStraightPiece(const std::string& name, const glm::vec3& from, const glm::vec3& to) {
    auto* object = engine::GameObject::Create(name);
    auto* piece = object->AddComponent<Spline>();
    // Evenly spaced handles make the parameter equal to the share of the length: from z = 0 to 12
    // the points are 0, 4, 8 and 12, and t = 0.25 lies at 3. Equal ends give four coinciding
    // points, a piece of no length.
    piece->SetControlPoints({from, from + (to - from) / 3.0f, from + (to - from) * (2.0f / 3.0f), to});
    return piece;
}

// Straight pieces laid end to end along +Z from z = 0: a position on them is its z coordinate.
inline std::vector<engine::Ref<Spline>> MakeStraightChain(const std::vector<float>& lengths) {
    std::vector<engine::Ref<Spline>> pieces;
    float z = 0.0f;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        pieces.emplace_back(MakeStraightPiece("piece" + std::to_string(i), glm::vec3(0.0f, 0.0f, z),
                                              glm::vec3(0.0f, 0.0f, z + lengths[i])));
        // The sum that ended this piece starts the next, so neighbours share their joint: lengths
        // 12 and 9 give pieces 0 to 12 and 12 to 21. An empty list gives an empty chain.
        z += lengths[i];
    }
    return pieces;
}

// A quarter circle of `radius` about the origin in the ground plane, from (radius, 0, 0) to
// (0, 0, radius), as one cubic with the usual 0.5523 handle length.
inline Spline* MakeQuarterCircle(const std::string& name, float radius) {
    auto* object = engine::GameObject::Create(name);
    auto* piece = object->AddComponent<Spline>();
    // For a radius of 100 the handles are about 55.23 long and the curve's middle falls at x = z =
    // 70.71, again 100 from the origin. Elsewhere the cubic only approximates the circle, so
    // compare with a tolerance.
    const float h = 0.5522847f * radius;
    piece->SetControlPoints(
        {glm::vec3(radius, 0, 0), glm::vec3(radius, 0, h), glm::vec3(h, 0, radius), glm::vec3(0, 0, radius)});
    return piece;
}

// A follower that counts its end hooks.
class HookFollower final : public SplineFollower {
public:
    int splineChanges = 0, stops = 0, loops = 0, turns = 0;

protected:
    // The hooks do not call the base versions, and nothing here resets the counters, so compare
    // with an earlier value when a follower runs on.
    void SplineChange() override { ++splineChanges; }
    void OnStopAtTheEnd() override { ++stops; }
    void OnLoop() override { ++loops; }
    void OnBackAndForward() override { ++turns; }
};

// A locomotive that records the routes it is given and does nothing else.
class RecordingLocomotive final : public ILocomotive {
public:
    struct Assignment {
        // Copied out of the route, so the record outlives a temporary Route.
        std::string route;
        // The number of pieces, as Route::Length() counts them, not a distance.
        int pieces = 0;
        float t = 0.0f;
    };
    std::vector<Assignment> assignments;

    void AssignRoute(const Route& newRoute, float t) override {
        // Appended in call order, so a refused route shows as an empty list and a repeated one as
        // two entries.
        assignments.push_back({newRoute.Name(), newRoute.Length(), t});
    }

    // From here on setters drop their argument and getters return fixed values: MaxSpeed() is 0
    // even after SetMaxSpeed(80).
    bool EnginesOn() const override { return false; }
    void SetEnginesOn(bool) override {}
    float Acceleration() const override { return 0; }
    void SetAcceleration(float) override {}
    float AccelerationRate() const override { return 0; }
    void SetAccelerationRate(float) override {}
    float BrakingDecelerationRate() const override { return 0; }
    void SetBrakingDecelerationRate(float) override {}
    float InertiaDecelerationRate() const override { return 0; }
    void SetInertiaDecelerationRate(float) override {}
    bool AutomaticBrakes() const override { return false; }
    void SetAutomaticBrakes(bool) override {}
    float Brake() const override { return 0; }
    void SetBrake(float) override {}
    bool EmergencyBrakes() const override { return false; }
    void SetEmergencyBrakes(bool) override {}
    float MaxSpeed() const override { return 0; }
    void SetMaxSpeed(float) override {}
    SpeedUnits SpeedUnit() const override { return SpeedUnits::kph; }
    void SetSpeedUnit(SpeedUnits) override {}
    engine::AudioSource* EngineSFX() const override { return nullptr; }
    void SetEngineSFX(engine::AudioSource*) override {}
    engine::AudioSource* HornSFX() const override { return nullptr; }
    void SetHornSFX(engine::AudioSource*) override {}
    engine::AudioSource* BellSFX() const override { return nullptr; }
    void SetBellSFX(engine::AudioSource*) override {}
    engine::ParticleSystem* SmokeParticles() const override { return nullptr; }
    void SetSmokeParticles(engine::ParticleSystem*) override {}
    const std::vector<engine::Ref<engine::ParticleSystem>>& BrakingSparksParticles() const override { return sparks_; }
    void SetBrakingSparksParticles(std::vector<engine::Ref<engine::ParticleSystem>>) override {}
    engine::Animator* BellAnimator() const override { return nullptr; }
    void SetBellAnimator(engine::Animator*) override {}
    bool BellOn() const override { return false; }
    float Speed_MPS() const override { return 0; }
    float Speed_KPH() const override { return 0; }
    float Speed_MPH() const override { return 0; }
    ITrainDoorsController* DoorsController() override { return nullptr; }
    engine::GameObject* GetSceneObject() const override { return nullptr; }
    std::vector<engine::GameObject*> ConnectedWagons() const override { return {}; }
    void ToggleLights() override {}
    void ToggleInternalLights() override {}
    void Honk() override {}
    void ToogleBell() override {}
    void ToggleEngine() override {}
    void ToggleEmergencyBrakes() override {}
    void UpdateDoorController() override {}
    void DecoupleFirstWagon() override {}
    void AddWagons(const std::vector<engine::GameObject*>&) override {}
    void RemoveAllWagons() override {}
    void CalculateWagonsPositions() override {}
    void CalculateWagonsPositions(const std::vector<engine::Ref<Spline>>&) override {}

private:
    // Stays empty; BrakingSparksParticles() returns a reference, which needs an object that lives
    // as long as the locomotive.
    std::vector<engine::Ref<engine::ParticleSystem>> sparks_;
};

}  // namespace rail_behaviour_test
