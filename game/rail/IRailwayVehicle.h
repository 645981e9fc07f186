#pragma once
#include <vector>

#include "engine/core/object.h"

namespace engine {
class AudioSource;
class GameObject;
class Light;
class Rigidbody;
}  // namespace engine

// The wheel behaviour a vehicle spins (TrainWheel.h).
class TrainWheel;

enum class TrainType { PhysicsBased = 0, SplineBased = 1 };

// The side sensors of the physics-driven family; the spline-driven vehicles report none.
struct Sensors {
    engine::Ref<engine::GameObject> leftSensor;
    engine::Ref<engine::GameObject> rightSensor;
};

// What every railway vehicle (locomotive or wagon) offers, in the order the game addresses it.
// Getters return what the vehicle holds now (nullptr or empty when it has none).
class IRailwayVehicle {
public:
    virtual ~IRailwayVehicle() = default;

    virtual engine::Rigidbody* JointAnchor() const = 0;
    virtual void SetJointAnchor(engine::Rigidbody* value) = 0;
    virtual engine::Rigidbody* FrontJoint() const = 0;
    virtual void SetFrontJoint(engine::Rigidbody* value) = 0;
    virtual engine::Rigidbody* BackJoint() const = 0;
    virtual void SetBackJoint(engine::Rigidbody* value) = 0;
    virtual const std::vector<engine::Ref<TrainWheel>>& Wheels() const = 0;
    virtual void SetWheels(std::vector<engine::Ref<TrainWheel>> value) = 0;
    virtual engine::AudioSource* WheelsSFX() const = 0;
    virtual void SetWheelsSFX(engine::AudioSource* value) = 0;
    virtual engine::AudioSource* BrakesSFX() const = 0;
    virtual void SetBrakesSFX(engine::AudioSource* value) = 0;
    virtual engine::AudioSource* WagonConnectionSFX() const = 0;
    virtual void SetWagonConnectionSFX(engine::AudioSource* value) = 0;
    virtual ::Sensors Sensors() const = 0;
    virtual void SetSensors(const ::Sensors& value) = 0;
    virtual const std::vector<engine::Ref<engine::Light>>& ExternalLights() const = 0;
    virtual void SetExternalLights(std::vector<engine::Ref<engine::Light>> value) = 0;
    virtual const std::vector<engine::Ref<engine::Light>>& InternalLights() const = 0;
    virtual void SetInternalLights(std::vector<engine::Ref<engine::Light>> value) = 0;

    virtual engine::GameObject* GetSceneObject() const = 0;
    virtual ::TrainType TrainType() const = 0;
    virtual int LocalDirection() const = 0;
    virtual float CouplersDistance() const = 0;

    virtual void ToggleLights() = 0;
    virtual void ToggleInternalLights() = 0;
};
