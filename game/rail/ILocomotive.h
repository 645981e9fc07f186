/*
 * Lets callers drive a locomotive without knowing its concrete class: paired getters and setters
 * for the controls and attached effects, readouts without setters, and commands for toggles,
 * wagons and the route. It holds no state and gives no default behaviour, so a concrete locomotive
 * has to override each pure method, and a method added here must be added to each such class.
 */
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "game/rail/Route.h"

namespace engine {
// Declarations are enough here because the interface names these types only through pointers and
// Ref; code that uses their members includes their own headers.
class Animator;
class AudioSource;
class GameObject;
class ParticleSystem;
}  // namespace engine

class ITrainDoorsController;
class Spline;

// A separate type from SplineFollowerSpeedUnit, which also has ms and kn. Scoped enumerations do
// not convert into one another, so a value that crosses over must be mapped case by case.
enum class SpeedUnits { kph = 0, mph = 1 };

// What the game asks of a locomotive: the cab controls, the speed readouts, its wagons and its
// route. The coupling events are static members of the spline-driven locomotive, not of this
// interface.
class ILocomotive {
public:
    // Lets an implementation be deleted correctly through an ILocomotive pointer.
    virtual ~ILocomotive() = default;

    virtual bool EnginesOn() const = 0;
    virtual void SetEnginesOn(bool value) = 0;
    virtual float Acceleration() const = 0;
    virtual void SetAcceleration(float value) = 0;
    virtual float AccelerationRate() const = 0;
    virtual void SetAccelerationRate(float value) = 0;
    virtual float BrakingDecelerationRate() const = 0;
    virtual void SetBrakingDecelerationRate(float value) = 0;
    virtual float InertiaDecelerationRate() const = 0;
    virtual void SetInertiaDecelerationRate(float value) = 0;
    virtual bool AutomaticBrakes() const = 0;
    virtual void SetAutomaticBrakes(bool value) = 0;
    virtual float Brake() const = 0;
    virtual void SetBrake(float value) = 0;
    virtual bool EmergencyBrakes() const = 0;
    virtual void SetEmergencyBrakes(bool value) = 0;
    virtual float MaxSpeed() const = 0;
    virtual void SetMaxSpeed(float value) = 0;
    virtual SpeedUnits SpeedUnit() const = 0;
    virtual void SetSpeedUnit(SpeedUnits value) = 0;
    virtual engine::AudioSource* EngineSFX() const = 0;
    virtual void SetEngineSFX(engine::AudioSource* value) = 0;
    virtual engine::AudioSource* HornSFX() const = 0;
    virtual void SetHornSFX(engine::AudioSource* value) = 0;
    virtual engine::AudioSource* BellSFX() const = 0;
    virtual void SetBellSFX(engine::AudioSource* value) = 0;
    virtual engine::ParticleSystem* SmokeParticles() const = 0;
    virtual void SetSmokeParticles(engine::ParticleSystem* value) = 0;
    // Returns a reference, so a caller must not hold it longer than the locomotive lives. The
    // setter takes its vector by value, which lets a caller move one in.
    virtual const std::vector<engine::Ref<engine::ParticleSystem>>& BrakingSparksParticles() const = 0;
    virtual void SetBrakingSparksParticles(std::vector<engine::Ref<engine::ParticleSystem>> value) = 0;
    virtual engine::Animator* BellAnimator() const = 0;
    virtual void SetBellAnimator(engine::Animator* value) = 0;

    virtual bool BellOn() const = 0;
    virtual float Speed_MPS() const = 0;
    virtual float Speed_KPH() const = 0;
    virtual float Speed_MPH() const = 0;
    // Not const, unlike the getters around it, so it cannot be called through a const ILocomotive.
    virtual ITrainDoorsController* DoorsController() = 0;
    virtual engine::GameObject* GetSceneObject() const = 0;
    // The caller receives its own vector, which does not follow later changes; ask again after
    // DecoupleFirstWagon, AddWagons or RemoveAllWagons.
    virtual std::vector<engine::GameObject*> ConnectedWagons() const = 0;

    virtual void ToggleLights() = 0;
    virtual void ToggleInternalLights() = 0;
    virtual void Honk() = 0;
    // An override must repeat this spelling exactly, or the class stays abstract.
    virtual void ToogleBell() = 0;
    virtual void ToggleEngine() = 0;
    virtual void ToggleEmergencyBrakes() = 0;
    virtual void UpdateDoorController() = 0;
    virtual void DecoupleFirstWagon() = 0;
    virtual void AddWagons(const std::vector<engine::GameObject*>& wagons) = 0;
    virtual void RemoveAllWagons() = 0;
    virtual void CalculateWagonsPositions() = 0;
    // Overriding just one of the two overloads leaves the other pure, and the class stays
    // abstract.
    virtual void CalculateWagonsPositions(const std::vector<engine::Ref<Spline>>& targetRails) = 0;
    // t: the start position as a share of the route's first piece (0 its start, 1 its end).
    virtual void AssignRoute(const Route& newRoute, float t) = 0;
};
